// Signs in against a service whose sign-in page approves at once (the fake
// service of build/tests/fake_drive_service), for trying the file-provider
// program by hand before the application can sign in on this machine:
//
//   orvel_dev_sign_in BASE_URL FOLDER [--app-group G] [--keychain-group K]
//
// It puts a copy of OrvelDriveFileProvider into FOLDER beside an Info.json
// whose OrvelBaseURL is BASE_URL, signs in with the application's own OAuth
// flow (a loopback listener takes the browser's part), stores the tokens in
// the user's keychain item as the application does, and registers the
// domain. The group names default to development ones, so the application's
// own container and keychain item stay untouched. A development tool: it is
// never installed.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/auth/authorization_request.h"
#include "core/auth/oauth_client.h"
#include "core/auth/oauth_constants.h"
#include "core/auth/pkce.h"
#include "platform/bundle.h"
#include "platform/fileprovider/domain_registry.h"
#include "shared/config/configuration.h"
#include "shared/keychain/keychain_token_storage.h"
#include "shared/transport/curl_transport.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_bundle.h"

namespace orvel {
namespace {

constexpr std::string_view usage = "usage: orvel_dev_sign_in BASE_URL FOLDER [--app-group G] [--keychain-group K]\n";

struct Arguments {
    std::string baseURL;
    std::filesystem::path folder;
    std::string appGroup = "group.com.orvel.drive.dev";
    std::string keychainGroup = "com.orvel.drive.dev";
};

Arguments readArguments(const std::vector<std::string_view>& words) {
    Arguments arguments;
    std::vector<std::string_view> operands;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool hasValue = i + 1 < words.size();
        if (words[i] == "--app-group" && hasValue) {
            arguments.appGroup = words[++i];
        } else if (words[i] == "--keychain-group" && hasValue) {
            arguments.keychainGroup = words[++i];
        } else if (words[i].starts_with("-")) {
            throw std::invalid_argument(std::string(usage));
        } else {
            operands.push_back(words[i]);
        }
    }
    if (operands.size() != 2) throw std::invalid_argument(std::string(usage));
    arguments.baseURL = operands[0];
    arguments.folder = std::filesystem::absolute(operands[1]);
    return arguments;
}

// Receives the authorization page's redirect, as the application's loopback listener does.
class CallbackListener {
public:
    CallbackListener() {
        server_.routes().Get(std::string(OAuth::callbackPath),
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 std::lock_guard lock(mutex_);
                                 target_ = request.target;
                                 response.set_content("Signed in. You can close this page.", "text/plain");
                             });
        server_.start();
    }

    [[nodiscard]] std::uint16_t port() const { return static_cast<std::uint16_t>(server_.port()); }
    [[nodiscard]] std::string target() const {
        std::lock_guard lock(mutex_);
        return target_;
    }

private:
    test::LoopbackServer server_;
    mutable std::mutex mutex_;
    std::string target_;
};

Tokens signIn(const Bundle& bundle) {
    auto transport = std::make_shared<CurlTransport>(userAgent(bundle.appVersion()));
    const OAuthClient oauth(transport, baseURL(bundle));
    const ServerMetadata meta = oauth.discover();
    const ClientRegistration client = oauth.registerClient(meta, "Orvel Drive (development sign-in)");

    CallbackListener listener;
    const AuthorizationRequest request(client.client_id, OAuth::redirectURI(listener.port()), PKCE::generate(),
                                       PKCE::randomToken(16));
    // The page approves at once and redirects to the listener; the
    // transport follows, taking the browser's part.
    const URL page = request.url(meta.authorization_endpoint, OAuth::scope);
    const HTTPResponse answer = transport->send(HTTPRequest{"GET", page.text, {}, std::nullopt});
    if (answer.status != 200) throw std::runtime_error("the sign-in page did not redirect to the listener");
    const AuthorizationRequest::CallbackResult callback = request.parseCallback(listener.target());
    const auto* code = std::get_if<AuthorizationRequest::Code>(&callback);
    if (code == nullptr) throw std::runtime_error("the service did not approve the sign-in");
    return oauth.exchange(code->value, request, meta);
}

int run(const Arguments& arguments) {
    const std::filesystem::path program =
        test::makeProgramBundle(arguments.folder, ORVEL_HOST_PROGRAM, ORVEL_RESOURCES_FOLDER,
                                {
                                    {"OrvelBaseURL", arguments.baseURL},
                                    {"OrvelAppGroup", arguments.appGroup},
                                    {"OrvelKeychainGroup", arguments.keychainGroup},
                                });
    // Everything below reads the new bundle exactly as the program will.
    const Bundle bundle = Bundle::load(arguments.folder);
    if (baseURL(bundle).text != arguments.baseURL) {
        throw std::invalid_argument("BASE_URL must be an absolute http or https URL, as fake_drive_service prints it");
    }
    const Tokens tokens = signIn(bundle);
    KeychainTokenStorage(keychainGroup(bundle), std::string(keychainServiceName), KeychainTokenStorage::defaultAccount)
        .save(tokens);
    const std::filesystem::path container = sharedContainer(bundle);
    fp::DomainRegistry(container).add(fp::Domain{std::string(domainIdentifier), "Orvel Drive"});

    std::cout << "Signed in against " << arguments.baseURL << "; the domain is registered in " << container.string()
              << ".\nTry:\n  " << program.string() << " ls\n  " << program.string() << " ls space.personal\n";
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace orvel

int main(int argc, char** argv) {
    try {
        return orvel::run(orvel::readArguments(std::vector<std::string_view>(argv + 1, argv + argc)));
    } catch (const std::invalid_argument& error) {
        std::cerr << error.what();
        if (std::string_view(error.what()).back() != '\n') std::cerr << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "orvel_dev_sign_in: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
