// Runs the fake Orvel service for trying the client by hand: seeds a small
// drive, prints the base URL to configure as OrvelBaseURL and serves until
// interrupted. The authorization page approves every sign-in at once.
//
//   fake_drive_service [--port N]    (N = 0 or none: any free port)

#include "tests/support/fake_service/fake_drive_service.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

using orvel::fake::FakeDrive;

std::uint16_t portFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            std::uint16_t port = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
                throw std::invalid_argument("--port takes a number from 0 (any free port) to 65535");
            }
            return port;
        }
        throw std::invalid_argument("usage: fake_drive_service [--port N]");
    }
    return 0;
}

void seed(FakeDrive& drive) {
    const auto documents = drive.addFolder("personal", "Документы");
    drive.addFile("personal", "Отчёт за квартал.txt", "Выручка выросла.\n", documents.id, "text/plain");
    drive.addFile("personal", "notes.md", "# Notes\n\n- try the client\n", std::nullopt, "text/markdown");
    const auto projects = drive.addFolder("shared", "Проекты");
    drive.addFile("shared", "План.csv", "задача,срок\nрелиз,пятница\n", projects.id, "text/csv");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Block the stop signals before the service starts its threads, so
        // only sigwait below receives them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        orvel::fake::FakeDriveService service({portFromArguments(argc, argv)});
        seed(service.drive());
        std::cout << service.baseURL() << std::endl;
        std::cerr << "A bearer token for trying the drive API with curl: " << service.auth().issueTokens().accessToken
                  << '\n';

        int received = 0;
        sigwait(&stopSignals, &received);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "fake_drive_service: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
