/*
 * Tests that requirePrivateFolders makes or accepts folders only when they are real directories
 * with mode 0700. It also tests that readPrivateFileIfPresent reads only regular files. Each
 * folder case plants something at base/a in a fresh TempFolder and then asks for base/a/b. On
 * success base/a/b must be a 0700 directory. On failure the std::system_error must carry the
 * expected errno and name base/a.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <system_error>

#include "common/files/atomic_file.h"
#include "common/files/private_folder.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

TEST(PrivateFolders, AreMadeOrFoundPrivateAndNeverThroughALink) {
    struct Case {
        std::string label;
        // Sets up base/a before the call; the empty lambda leaves it missing so both levels must
        // be created.
        std::function<void(const std::filesystem::path& base)> plant;
        int error;  // 0: accepted
    };
    const Case cases[] = {
        {"missing: made", [](const std::filesystem::path&) {}, 0},
        {"already private", [](const std::filesystem::path& base) { ::mkdir((base / "a").c_str(), 0700); }, 0},
        {"a link to another folder",
         [](const std::filesystem::path& base) {
             std::filesystem::create_directory(base / "elsewhere");
             // A symlink to a real folder must be refused with ENOTDIR rather than followed into
             // elsewhere.
             std::filesystem::create_directory_symlink(base / "elsewhere", base / "a");
         },
         ENOTDIR},
        {"a file", [](const std::filesystem::path& base) { std::ofstream(base / "a") << "x"; }, ENOTDIR},
        {"open to others",
         [](const std::filesystem::path& base) {
             ::mkdir((base / "a").c_str(), 0700);
             ::chmod((base / "a").c_str(), 0750);
         },
         EPERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own temporary folder, so entries planted by one case never affect the
        // next.
        test::TempFolder base;
        c.plant(base.path());
        const std::filesystem::path folder = base.path() / "a" / "b";
        try {
            requirePrivateFolders(base.path(), folder);
            EXPECT_EQ(c.error, 0);
            struct stat status {};
            // lstat rather than stat, so the check itself does not follow a link at base/a/b.
            ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
            EXPECT_TRUE(S_ISDIR(status.st_mode));
            // Only the permission bits are compared, and they must be exactly owner-only.
            EXPECT_EQ(status.st_mode & 0777, 0700U);
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code().value(), c.error) << failure.what();
            // The message must name base/a, the component that was refused, not only the requested
            // folder.
            EXPECT_NE(std::string(failure.what()).find((base.path() / "a").string()), std::string::npos);
            // Shows that nothing was created through the link in the refused-link case.
            EXPECT_FALSE(std::filesystem::exists(base.path() / "elsewhere" / "b"));
        }
    }
}

TEST(PrivateFiles, AreReadOnlyAsRegularFilesWithoutFollowingALinkOrWaiting) {
    test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "state.json";
    // A missing file reads as nullopt instead of throwing.
    EXPECT_EQ(readPrivateFileIfPresent(file), std::nullopt);
    std::ofstream(file) << "{}";
    EXPECT_EQ(readPrivateFileIfPresent(file), "{}");

    const std::filesystem::path link = folder.path() / "link.json";
    std::filesystem::create_symlink(file, link);
    const std::filesystem::path fifo = folder.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both a symlink to a valid file and a FIFO must throw. Opening a FIFO for reading would block
    // until a writer appears, which the test name rules out.
    for (const std::filesystem::path& planted : {link, fifo}) {
        EXPECT_THROW(static_cast<void>(readPrivateFileIfPresent(planted)), std::system_error) << planted;
    }
}

}  // namespace
}  // namespace orvel
