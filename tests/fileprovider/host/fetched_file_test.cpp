/*
 * Tests the placing of a fetched file into a folder the user chose. candidateName builds the
 * attempt-numbered name, made safe for the file system and kept within 255 bytes. moveIntoFolder
 * moves a download into the folder under the first name that is free, never replacing an existing
 * file. It removes the download even when it fails. Across file systems it copies with owner-only
 * permissions and deletes the source.
 */
#include "fileprovider/host/fetched_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fileprovider/error.h"
#include "tests/support/temp_folder.h"

namespace orvel::host {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as given, so reads compare byte for byte.
void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(FetchedFile, CandidateNamesAreSafeAndNumberedBeforeTheExtension) {
    struct Case {
        std::string_view name;
        int attempt;
        std::string expected;
    };
    // Attempt 1 keeps the name. Later attempts put " (n)" before the last extension. A slash
    // becomes "_", and ".." gets a leading "_". A leading dot, a trailing dot or an over-long tail
    // is not an extension, so the number goes at the end.
    const std::vector<Case> cases{
        {"Отчёт.txt", 1, "Отчёт.txt"},
        {"Отчёт.txt", 2, "Отчёт (2).txt"},
        {"a/b.tar.gz", 3, "a_b.tar (3).gz"},
        {"..", 1, "_.."},
        {"..", 2, "_.. (2)"},  // no extension: "_." starts nothing
        {".profile", 2, ".profile (2)"},
        {"archive.", 2, "archive. (2)"},
        {"x.this-is-not-an-extension-it-is-far-too-long", 2, "x.this-is-not-an-extension-it-is-far-too-long (2)"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(candidateName(test.name, test.attempt), test.expected) << test.name << " #" << test.attempt;
    }
}

TEST(FetchedFile, ANumberedLongNameIsCutAtACharacterBoundaryToFit) {
    // 124 two-byte letters and ".txt": 252 bytes, which fit until a suffix comes.
    std::string name;
    for (int i = 0; i < 124; ++i) name += "ж";
    name += ".txt";
    const std::string numbered = candidateName(name, 12);
    EXPECT_LE(numbered.size(), 255u);
    ASSERT_TRUE(numbered.ends_with(" (12).txt")) << numbered;
    // " (12).txt" is 9 bytes, so the base gets 255 - 9 = 246 bytes, which is 123 whole letters
    // with one dropped.
    const std::string base = numbered.substr(0, numbered.size() - std::string(" (12).txt").size());
    EXPECT_EQ(base.size() % 2, 0u) << "half a letter left";
    EXPECT_EQ(base.size(), 246u);
}

class MoveIntoFolder : public ::testing::Test {
protected:
    test::TempFolder folder;
    fs::path downloads = folder / "tmp";
    fs::path target = folder / "out";

    void SetUp() override {
        fs::create_directories(downloads);
        fs::create_directories(target);
    }

    fs::path download(const std::string& bytes) {
        // The static counter keeps download names unique across every test in the process.
        static int count = 0;
        fs::path file = downloads / ("download-" + std::to_string(++count));
        write(file, bytes);
        return file;
    }
};

TEST_F(MoveIntoFolder, NeverReplacesWhatIsThereAndLeavesNoDownloadBehind) {
    write(target / "notes.md", "mine");
    // "notes.md" is taken, so the first move gets "(2)" and the second skips past it to "(3)".
    const fs::path first = moveIntoFolder(download("one"), target, "notes.md");
    const fs::path second = moveIntoFolder(download("two"), target, "notes.md");

    EXPECT_EQ(first, target / "notes (2).md");
    EXPECT_EQ(second, target / "notes (3).md");
    EXPECT_EQ(read(target / "notes.md"), "mine");
    EXPECT_EQ(read(first), "one");
    EXPECT_EQ(read(second), "two");
    EXPECT_TRUE(fs::is_empty(downloads));
}

TEST_F(MoveIntoFolder, AFailureStillRemovesTheDownload) {
    const fs::path file = download("bytes");
    try {
        // The target folder does not exist, so the move must fail with a Cocoa no-such-file error
        // and still delete the download.
        static_cast<void>(moveIntoFolder(file, folder / "missing", "notes.md"));
        FAIL() << "moved into a folder that is not there";
    } catch (const fp::Error& error) {
        EXPECT_TRUE(error.isCocoa(fp::CocoaCode::fileReadNoSuchFile)) << error.what();
    }
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(MoveIntoFolder, IntoAnotherFileSystemItCopiesPrivatelyAndRemovesTheOriginal) {
    const fs::path shared = "/dev/shm";
    struct stat here {};
    struct stat there {};
    // Runs only when /dev/shm is on a different device from the downloads, so the move has to
    // cross file systems.
    if (::stat(downloads.c_str(), &here) != 0 || ::stat(shared.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    }
    // The TempFolder is kept only for its unique name, which is reused under /dev/shm.
    test::TempFolder unused;  // for a unique name below
    const fs::path other = shared / unused.path().filename();
    fs::create_directory(other);
    write(other / "notes.md", "mine");

    const fs::path file = download("copied");
    const fs::path placed = moveIntoFolder(file, other, "notes.md");
    EXPECT_EQ(placed, other / "notes (2).md");
    EXPECT_EQ(read(placed), "copied");
    EXPECT_EQ(read(other / "notes.md"), "mine");
    EXPECT_FALSE(fs::exists(file));
    struct stat copied {};
    ASSERT_EQ(::stat(placed.c_str(), &copied), 0);
    // The copy gets owner-only permissions, the same as a moved file.
    EXPECT_EQ(copied.st_mode & 0777, 0600u);
    // The folder lies outside any TempFolder, so it is removed by hand.
    fs::remove_all(other);
}

}  // namespace
}  // namespace orvel::host
