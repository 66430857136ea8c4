#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::test {
namespace {

// A folder that takes the kernel several requests to read: entries go out
// page by page with their offsets and attributes.
class LargeFolderMountTest : public MountTest {
protected:
    static constexpr int itemCount = 1200;
    std::map<std::string, std::uintmax_t> expected;  // name → size

    void SetUp() override {
        const fake::FakeItem folder = service.drive().addFolder("personal", "Many");
        for (int i = 0; i < itemCount; ++i) {
            // Names of several lengths, so that page boundaries fall anywhere in an entry.
            const std::string name = "file " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 23), 'n');
            const std::string bytes(static_cast<std::size_t>(i % 17), 'b');
            service.drive().addFile("personal", name, bytes, folder.id, "text/plain");
            expected.emplace(name, bytes.size());
        }
        MountTest::SetUp();
    }
};

TEST_F(LargeFolderMountTest, ListsEveryEntryOnceWithItsSize) {
    const std::filesystem::path folder = mountPoint / "Мой диск" / "Many";
    std::vector<std::string> names = listed(folder);
    std::vector<std::string> expectedNames;
    for (const auto& entry : expected) expectedNames.push_back(entry.first);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expectedNames);

    // Read again from the start: the sizes come with the listing (ls -l asks for them right after).
    std::map<std::string, std::uintmax_t> sizes;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        sizes[entry.path().filename().string()] = entry.file_size();
    }
    EXPECT_EQ(sizes, expected);
}

}  // namespace
}  // namespace orvel::test
