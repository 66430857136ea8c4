#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/crypto/random_uuid.h"
#include "common/time/clock.h"
#include "platform/app_group_container.h"
#include "platform/fileprovider/domain_registry.h"
#include "shared/config/configuration.h"
#include "shared/keychain/keychain_token_storage.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_service/drive_routes.h"
#include "tests/support/fake_service/fake_drive_service.h"
#include "tests/support/keyring_session.h"
#include "tests/support/program_bundle.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel::test {

// One run of the program: its exit status and output.
struct HostRun : ProcessResult {
    // Each line of stdout as JSON.
    [[nodiscard]] std::vector<nlohmann::json> lines() const {
        std::vector<nlohmann::json> parsed;
        std::istringstream text(out);
        for (std::string line; std::getline(text, line);) parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }
    [[nodiscard]] nlohmann::json line() const {
        const std::vector<nlohmann::json> parsed = lines();
        EXPECT_EQ(parsed.size(), 1u) << out;
        return parsed.empty() ? nlohmann::json() : parsed.front();
    }
};

inline void PrintTo(const HostRun& run, std::ostream* out) {
    *out << "exit " << run.exitCode << "\nstdout: " << run.out << "\nstderr: " << run.err;
}

// The OrvelDriveFileProvider program as a person runs it after signing in:
// a copy of the built program beside an Info.json whose OrvelBaseURL is the
// fake service, tokens the service issued in the keychain item of the
// bundle's keychain group (stored as the application stores them), and the
// domain registered in the bundle's group container. HOME and the XDG
// folders are the test's own, and the program inherits them; the keychain
// group is unique, since tests share the session's keyring.
class HostProgramTest : public ::testing::Test {
protected:
    IsolatedHome home;
    fake::FakeDriveService service;
    TempFolder bundleFolder;
    TempFolder work;
    std::string appGroup = "group.test.host";
    std::string keychainGroup = "test.host." + randomUUID();
    fp::Domain domain{std::string(domainIdentifier), "Orvel Drive"};
    std::filesystem::path program;
    fake::IssuedTokens issued;

    // The seeded drive.
    fake::FakeItem documents;
    fake::FakeItem report;
    fake::FakeItem notes;

    void SetUp() override {
        ORVEL_SKIP_OUTSIDE_TEST_SESSION();
        program = makeProgramBundle(bundleFolder.path(), ORVEL_HOST_PROGRAM, ORVEL_RESOURCES_FOLDER,
                                    {
                                        {"OrvelBaseURL", service.baseURL()},
                                        {"OrvelAppGroup", appGroup},
                                        {"OrvelKeychainGroup", keychainGroup},
                                    });
        issued = service.auth().issueTokens();
        tokenStorage().save(Tokens{issued.accessToken, issued.refreshToken, secondsSince1970(systemNow()) + 3600,
                                   issued.clientId, issued.scope});
        registry().add(domain);

        documents = service.drive().addFolder("personal", "Документы");
        report = service.drive().addFile("personal", "Отчёт.txt", "Выручка выросла.\n", documents.id, "text/plain");
        notes = service.drive().addFile("personal", "notes.md", "# Notes\n", std::nullopt, "text/markdown");
    }

    void TearDown() override {
        if (insideTestSession()) tokenStorage().clear();
    }

    [[nodiscard]] KeychainTokenStorage tokenStorage() const {
        return KeychainTokenStorage(keychainGroup, std::string(keychainServiceName),
                                    KeychainTokenStorage::defaultAccount);
    }
    [[nodiscard]] fp::DomainRegistry registry() const { return fp::DomainRegistry(*appGroupContainer(appGroup)); }
    [[nodiscard]] fp::DomainManager manager() const { return *registry().manager(domain); }
    [[nodiscard]] std::filesystem::path temporaryFolder() const { return manager().folder().temporaryFolder(); }

    // Runs the program; no run ever prints a token or a signed URL.
    HostRun run(const std::vector<std::string>& arguments) {
        HostRun result{runProcess(program, arguments)};
        for (const std::string* output : {&result.out, &result.err}) {
            EXPECT_EQ(output->find(issued.accessToken), std::string::npos) << "the access token was printed";
            EXPECT_EQ(output->find(issued.refreshToken), std::string::npos) << "the refresh token was printed";
            EXPECT_EQ(output->find(fake::signedDownloadPath), std::string::npos) << "a signed URL was printed";
            EXPECT_EQ(output->find(fake::signedUploadPath), std::string::npos) << "a signed URL was printed";
        }
        return result;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    // What the folder holds, by name; nothing when it is not there.
    static std::vector<std::string> entries(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The identifiers of items printed one per line, in order.
    static std::vector<std::string> identifiers(const HostRun& run) {
        std::vector<std::string> found;
        for (const nlohmann::json& line : run.lines()) found.push_back(line.at("id"));
        return found;
    }
};

}  // namespace orvel::test
