#include "shared/keychain/keychain_token_storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/keychain/secret_service_store.h"
#include "shared/keychain/keychain_error.h"
#include "tests/support/keyring_session.h"

namespace orvel {

void PrintTo(const KeychainError& error, std::ostream* out) { *out << error.description(); }

namespace {

constexpr std::int32_t lockedStatus = -25308;
constexpr std::int32_t unavailableStatus = -25291;

Tokens sampleTokens(std::string access, std::optional<std::string> refresh = "refresh-1") {
    return Tokens{std::move(access), std::move(refresh), 1'700'000'000, "client-1", "drive offline_access"};
}

// The item of the running test: ctest runs tests in parallel on one keyring.
std::string testService() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("org.orvel.Drive.test.") + info->test_suite_name() + "." + info->name();
}

template <typename Call>
std::optional<KeychainError> keychainFailure(Call call) {
    try {
        call();
    } catch (const KeychainError& error) {
        return error;
    }
    return std::nullopt;
}

class KeychainTokenStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ORVEL_SKIP_OUTSIDE_TEST_SESSION(); }
    void TearDown() override {
        if (test::insideTestSession()) storage.clear();
    }

    KeychainTokenStorage storage{"test.group", testService(), KeychainTokenStorage::defaultAccount};
};

TEST_F(KeychainTokenStorageTest, EmptyKeychainLoadsNoneAndClears) {
    EXPECT_EQ(storage.load(), std::nullopt);
    EXPECT_NO_THROW(storage.clear());
}

TEST_F(KeychainTokenStorageTest, SavedTokensLoadEqualAndASecondSaveReplacesThem) {
    const std::vector<Tokens> cases = {
        sampleTokens("access-1"),
        sampleTokens("access-2", std::nullopt),
        Tokens{"a\"cc\\ess/3", "r\u00e9fresh", 1'700'000'000.25, "", "drive"},
    };
    for (const Tokens& tokens : cases) {
        SCOPED_TRACE(tokens.accessToken);
        storage.save(tokens);
        EXPECT_EQ(storage.load(), tokens);
    }
}

TEST_F(KeychainTokenStorageTest, ClearRemovesTheItem) {
    storage.save(sampleTokens("access"));
    storage.clear();

    EXPECT_EQ(storage.load(), std::nullopt);
    EXPECT_NO_THROW(storage.clear());
}

TEST_F(KeychainTokenStorageTest, DataThatIsNotTokensLoadsAsNoneUntilTheNextSave) {
    secret::SecretServiceStore store;
    const std::vector<std::string> cases = {"", "not json", "{}", R"({"accessToken":1})", "[1,2]", "\xff\xfe{"};
    for (const std::string& data : cases) {
        SCOPED_TRACE(::testing::PrintToString(data));
        store.store(storage.baseQuery(), "test", data);
        EXPECT_EQ(storage.load(), std::nullopt);
    }
    storage.save(sampleTokens("fresh"));
    EXPECT_EQ(storage.load(), sampleTokens("fresh"));
}

TEST_F(KeychainTokenStorageTest, TwoProgramsShareTheItem) {
    KeychainTokenStorage other{"test.group", testService(), KeychainTokenStorage::defaultAccount};

    storage.save(sampleTokens("from-app"));
    EXPECT_EQ(other.load(), sampleTokens("from-app"));
    other.save(sampleTokens("from-extension", "refresh-2"));
    EXPECT_EQ(storage.load(), sampleTokens("from-extension", "refresh-2"));
    other.clear();
    EXPECT_EQ(storage.load(), std::nullopt);
}

TEST_F(KeychainTokenStorageTest, ItemIsIdentifiedByServiceAccountAndGroup) {
    struct Case {
        const char* differs;
        KeychainTokenStorage neighbour;
    };
    Case cases[] = {
        {"service", KeychainTokenStorage{"test.group", testService() + ".other", "tokens"}},
        {"account", KeychainTokenStorage{"test.group", testService(), "other"}},
        {"group", KeychainTokenStorage{"other.group", testService(), "tokens"}},
        {"empty group", KeychainTokenStorage{"", testService(), "tokens"}},
    };
    storage.save(sampleTokens("ours"));
    for (Case& c : cases) {
        SCOPED_TRACE(c.differs);
        EXPECT_EQ(c.neighbour.load(), std::nullopt);
        c.neighbour.clear();
        EXPECT_EQ(storage.load(), sampleTokens("ours"));
    }
}

TEST_F(KeychainTokenStorageTest, CallsFromSeveralThreadsAtOnce) {
    constexpr int threads = 4;
    constexpr int rounds = 8;
    std::atomic<int> wrong{0};
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                KeychainTokenStorage own{"test.group", testService(), "thread-" + std::to_string(t)};
                for (int round = 0; round < rounds; ++round) {
                    const Tokens tokens = sampleTokens("access-" + std::to_string(t) + "-" + std::to_string(round));
                    own.save(tokens);
                    if (own.load() != tokens) ++wrong;
                }
                own.clear();
            });
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(KeychainError, TextNamesTheStatusAndItsMessage) {
    struct Case {
        std::int32_t status;
        const char* text;
    };
    const Case cases[] = {
        {lockedStatus, "Keychain -25308: The keyring is locked."},
        {unavailableStatus, "Keychain -25291: The Secret Service is not available."},
        {0, "Keychain 0: No error."},
        {12345, "Keychain 12345: ?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeychainError(c.status).description(), c.text);
        EXPECT_STREQ(KeychainError(c.status).what(), c.text);
    }
}

// Each of load, save and clear must fail with a KeychainError of `status`.
void expectEveryCallFails(KeychainTokenStorage& storage, std::int32_t status) {
    EXPECT_EQ(keychainFailure([&] { return storage.load(); }), KeychainError(status));
    EXPECT_EQ(keychainFailure([&] { storage.save(sampleTokens("lost")); }), KeychainError(status));
    EXPECT_EQ(keychainFailure([&] { storage.clear(); }), KeychainError(status));
}

// Locking changes the keyring every other test uses, so this suite runs alone.
class LockedKeyringExclusive : public KeychainTokenStorageTest {
protected:
    struct Unlocker {
        ~Unlocker() {
            try {
                test::unlockDefaultKeyring();
            } catch (const std::exception& error) {
                ADD_FAILURE() << "keyring stays locked: " << error.what();
            }
        }
    };
};

TEST_F(LockedKeyringExclusive, LockedKeyringIsAnErrorNotSignedOut) {
    storage.save(sampleTokens("kept"));
    {
        test::lockDefaultKeyring();
        Unlocker unlock;
        expectEveryCallFails(storage, lockedStatus);
    }
    EXPECT_EQ(storage.load(), sampleTokens("kept"));
}

// Runs in a child process: points the session bus at nothing, expects every
// call to fail as unavailable, prints the error's text and exits.
[[noreturn]] void callWithDeadBus(const std::string& deadBus) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", deadBus.c_str(), 1);
    KeychainTokenStorage storage("test.group", testService(), "tokens");
    expectEveryCallFails(storage, unavailableStatus);
    const auto failure = keychainFailure([&] { return storage.load(); });
    std::cerr << (failure ? failure->description() : "no failure") << std::endl;
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(KeychainWithoutBus, EveryCallFailsAsUnavailable) {
    // libsecret and GDBus keep their first bus for the life of the process,
    // so a fresh child process meets the dead bus.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string deadBus = "unix:path=" + (std::filesystem::temp_directory_path() / "orvel-no-bus-here").string();
    EXPECT_EXIT(callWithDeadBus(deadBus), ::testing::ExitedWithCode(0),
                "Keychain -25291: The Secret Service is not available\\.");
}

}  // namespace
}  // namespace orvel
