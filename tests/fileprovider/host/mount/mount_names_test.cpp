/*
 * Drives a live mount with names a program might choose for a new file, a new folder or a rename.
 * Each name must either reach the service exactly as given or fail at once with its listed errno,
 * leaving the listing and the service unchanged. After every successful case the test undoes what
 * it made, so each case starts from the same root of notes.md and Документы.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

// A name a program gives, and what the mount answers for it: 0 when the
// name reaches the service as it is, else the errno of its refusal.
struct NameCase {
    std::string label;
    std::string name;
    // 0 for a name that is accepted; otherwise the errno the system call must return.
    int error;
};

// 255 bytes is the longest accepted component and 256 the shortest refused. Malformed UTF-8 gives
// EILSEQ, while control characters, backslashes, leading or trailing spaces and the listed
// bookkeeping names give EINVAL.
std::vector<NameCase> nameCases() {
    return {
        {"plain", "plain.txt", 0},
        {"Cyrillic with a space inside", "Отчёт 2.txt", 0},
        {"hidden", ".hidden", 0},
        {"255 bytes", std::string(255, 'a'), 0},
        {"256 bytes", std::string(256, 'b'), ENAMETOOLONG},
        {"invalid UTF-8", "bad\xFF.txt", EILSEQ},
        {"overlong UTF-8 slash", "over\xC0\xAFlong", EILSEQ},
        {"UTF-8 of a surrogate", "half\xED\xA0\x80", EILSEQ},
        {"UTF-8 cut short", "cut\xE2\x82", EILSEQ},
        {"delete character", "del\x7F.txt", EINVAL},
        {"control character", "ctrl\x01.txt", EINVAL},
        {"tab", "tab\tin", EINVAL},
        {"line break", "line\nbreak", EINVAL},
        {"backslash", "dir\\back", EINVAL},
        {"leading space", " lead.txt", EINVAL},
        {"trailing space", "trail.txt ", EINVAL},
        {"trailing no-break space", "trail\xC2\xA0", EINVAL},
        {"desktop bookkeeping", ".DS_Store", EINVAL},
        {"resource fork", "._x", EINVAL},
        {"folder name file", ".localized", EINVAL},
        {"folder icon", "Icon\r", EINVAL},
    };
}

class MountNamesTest : public MountTest {
protected:
    // The names of the live items in the personal space's root.
    [[nodiscard]] std::vector<std::string> serviceNames() {
        std::vector<std::string> names;
        for (const fake::FakeItem& item : service.drive().items()) {
            if (!item.parentId && item.space == fake::personalSpace && !item.isTrashed()) names.push_back(item.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // After a refusal: nothing new here or on the service.
    void expectNothingMade(const std::vector<std::string>& before) {
        // Both the mount's listing and the service are compared, since a refusal must leave
        // nothing behind on either side.
        EXPECT_EQ(listed(personal), (std::vector<std::string>{"notes.md", "Документы"}));
        EXPECT_EQ(serviceNames(), before);
    }
};

TEST_F(MountNamesTest, ANewFileKeepsItsNameOnTheServiceOrIsRefusedAtOnce) {
    const std::vector<std::string> before = serviceNames();
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.label);
        const std::filesystem::path file = personal / c.name;
        // O_EXCL makes the call fail rather than open an existing item, so each case truly creates
        // a file.
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (c.error != 0) {
            EXPECT_EQ(descriptor, -1);
            EXPECT_EQ(errno, c.error) << std::strerror(errno);
            if (descriptor >= 0) ::close(descriptor);
            expectNothingMade(before);
            continue;
        }
        ASSERT_GE(descriptor, 0) << std::strerror(errno);
        EXPECT_EQ(::write(descriptor, "x", 1), 1);
        EXPECT_EQ(::close(descriptor), 0);
        // The upload happens in the background after close, so the service is polled instead of
        // checked once.
        EXPECT_TRUE(eventually([&] { return liveItem(c.name, std::nullopt).has_value(); }));
        // Removing the file restores the root before the next name is tried.
        EXPECT_EQ(::unlink(file.c_str()), 0) << std::strerror(errno);
    }
}

TEST_F(MountNamesTest, ANewFolderKeepsItsNameOnTheServiceOrIsRefusedAtOnce) {
    const std::vector<std::string> before = serviceNames();
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.label);
        const std::filesystem::path folder = personal / c.name;
        const int result = ::mkdir(folder.c_str(), 0700);
        if (c.error != 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errno, c.error) << std::strerror(errno);
            expectNothingMade(before);
            continue;
        }
        ASSERT_EQ(result, 0) << std::strerror(errno);
        // Unlike a new file, a new folder is expected on the service as soon as mkdir returns, so
        // there is no polling here.
        EXPECT_TRUE(liveItem(c.name, std::nullopt).has_value());
        EXPECT_EQ(::rmdir(folder.c_str()), 0) << std::strerror(errno);
    }
}

TEST_F(MountNamesTest, ARenameKeepsItsNameOnTheServiceOrIsRefusedAtOnce) {
    const std::vector<std::string> before = serviceNames();
    const std::filesystem::path original = personal / "notes.md";
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.label);
        const std::filesystem::path renamed = personal / c.name;
        const int result = ::rename(original.c_str(), renamed.c_str());
        if (c.error != 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errno, c.error) << std::strerror(errno);
            expectNothingMade(before);
            // A refused rename must leave the item's name on the service unchanged as well.
            EXPECT_EQ(service.drive().item(notes.id)->name, "notes.md");
            continue;
        }
        ASSERT_EQ(result, 0) << std::strerror(errno);
        EXPECT_EQ(service.drive().item(notes.id)->name, c.name);
        EXPECT_TRUE(std::filesystem::exists(renamed));
        // ASSERT rather than EXPECT: every later case renames notes.md, so a failed rename back
        // would break them all.
        ASSERT_EQ(::rename(renamed.c_str(), original.c_str()), 0) << std::strerror(errno);
    }
}

// A lookup must refuse an overlong name with ENAMETOOLONG, while a name at the limit is simply not
// found.
TEST_F(MountNamesTest, ALookUpOfANameOverTheLimitSaysItIsTooLong) {
    struct stat status {};
    EXPECT_EQ(::stat((personal / std::string(256, 'n')).c_str(), &status), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(::stat((personal / std::string(255, 'n')).c_str(), &status), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace orvel::test
