#include "fileprovider/host/mount/dirty_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "tests/support/temp_folder.h"

namespace orvel::test {
namespace {

using host::DirtyJournal;
using host::DirtyRecord;

void writeFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

DirtyRecord edited(std::string key) {
    return DirtyRecord{
        .key = std::move(key),
        .identifier = "item/7",
        .parent = "space.personal",
        .name = "Отчёт.txt",
        .base = {"c3", "m3"},
    };
}

DirtyRecord created(std::string key) {
    return DirtyRecord{.key = std::move(key), .identifier = std::nullopt, .parent = "folder 1", .name = "new.md"};
}

TEST(DirtyJournal, BringsBackEveryRecordedEditWhoseFileIsThere) {
    TempFolder folder;
    const DirtyJournal journal(folder / "dirty");
    EXPECT_EQ(modeOf(folder / "dirty"), 0700U);
    const std::string first = DirtyJournal::newKey();
    const std::string second = DirtyJournal::newKey();
    const std::string lost = DirtyJournal::newKey();
    EXPECT_NE(first, second);
    writeFile(journal.fileOf(first), "edited");
    writeFile(journal.fileOf(second), "");
    journal.save({edited(first), created(second), edited(lost)});
    EXPECT_EQ(modeOf(folder / "dirty" / "journal.json"), 0600U);

    // A new journal object stands for the next run of the program.
    const std::vector<DirtyRecord> recovered = DirtyJournal(folder / "dirty").recover();
    EXPECT_EQ(recovered, (std::vector<DirtyRecord>{edited(first), created(second)}));
}

TEST(DirtyJournal, RemovesUnrecordedEditFilesOnlyWhenTheJournalIsReadable) {
    TempFolder folder;
    const DirtyJournal journal(folder / "dirty");
    const std::string kept = DirtyJournal::newKey();
    const std::string unrecorded = DirtyJournal::newKey();
    writeFile(journal.fileOf(kept), "kept");
    writeFile(journal.fileOf(unrecorded), "never acknowledged");
    writeFile(folder / "dirty" / "notes.txt", "not one of ours");

    // A damaged journal: nothing comes back, and nothing is thrown away.
    writeFile(folder / "dirty" / "journal.json", "{\"edits\": [");
    EXPECT_TRUE(journal.recover().empty());
    EXPECT_TRUE(std::filesystem::exists(journal.fileOf(unrecorded)));

    journal.save({edited(kept)});
    EXPECT_EQ(journal.recover(), std::vector<DirtyRecord>{edited(kept)});
    EXPECT_TRUE(std::filesystem::exists(journal.fileOf(kept)));
    EXPECT_FALSE(std::filesystem::exists(journal.fileOf(unrecorded)));
    EXPECT_TRUE(std::filesystem::exists(folder / "dirty" / "notes.txt"));
}

TEST(DirtyJournal, NeverNamesAFileOutsideItsFolderFromARecord) {
    TempFolder folder;
    const DirtyJournal journal(folder / "dirty");
    writeFile(folder / "secret.edit", "outside");
    writeFile(folder / "dirty" / "journal.json",
              R"({"edits": [{"key": "../secret", "parent": "p", "name": "n", "contentVersion": "", )"
              R"("metadataVersion": ""}]})");
    EXPECT_TRUE(journal.recover().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "secret.edit"));
}

}  // namespace
}  // namespace orvel::test
