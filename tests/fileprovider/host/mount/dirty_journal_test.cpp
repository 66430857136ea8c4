/*
 * Checks that DirtyJournal keeps unsent edits across runs of the program. Each edit has a key from
 * newKey, a file named by fileOf, and a record written by save, which lands beside it as
 * "<key>.record". A fresh journal object's recover then returns the records whose edit file still
 * exists. It deletes edit files that have no record, keeps files whose record cannot be parsed,
 * and leaves unrelated files alone. It also takes in an older single journal.json once, and never
 * acts on a key that points outside its folder.
 */
#include "fileprovider/host/mount/dirty_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "tests/support/temp_folder.h"

namespace orvel::test {
namespace {

using host::DirtyJournal;
using host::DirtyRecord;

void writeFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// Masks to the permission bits so the file type bits do not enter the comparison; on a failed stat
// the zeroed status makes this return 0.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// A record of an edit to an item the service already knows, with its identifier and base versions;
// the non-ASCII name checks that names survive the round trip.
DirtyRecord edited(std::string key) {
    return DirtyRecord{
        .key = std::move(key),
        .identifier = "item/7",
        .parent = "space.personal",
        .name = "Отчёт.txt",
        .base = {"c3", "m3"},
    };
}

// A record of a file the service has never seen: no identifier, and base is left at its default.
DirtyRecord created(std::string key) {
    return DirtyRecord{.key = std::move(key), .identifier = std::nullopt, .parent = "folder 1", .name = "new.md"};
}

// Four edits cover the cases: first has a file and a record, second has an empty file (empty bytes
// still count as present), lost has a record but no file, and ended is forgotten after saving.
TEST(DirtyJournal, BringsBackEveryRecordedEditWhoseFileIsThere) {
    TempFolder folder;
    const DirtyJournal journal(folder / "dirty");
    EXPECT_EQ(modeOf(folder / "dirty"), 0700U);
    const std::string first = DirtyJournal::newKey();
    const std::string second = DirtyJournal::newKey();
    const std::string lost = DirtyJournal::newKey();
    const std::string ended = DirtyJournal::newKey();
    EXPECT_NE(first, second);
    writeFile(journal.fileOf(first), "edited");
    writeFile(journal.fileOf(second), "");
    writeFile(journal.fileOf(ended), "sent");
    // The files are written before the records are saved, as a real edit would be.
    for (const DirtyRecord& record : {edited(first), created(second), edited(lost), edited(ended)}) {
        journal.save(record);
    }
    EXPECT_EQ(modeOf(folder / "dirty" / (first + ".record")), 0600U);
    // A later save replaces the record; an ended edit's record goes.
    DirtyRecord renamed = created(second);
    renamed.name = "renamed.md";
    journal.save(renamed);
    journal.forget(ended);

    // A new journal object stands for the next run of the program.
    std::vector<DirtyRecord> recovered = DirtyJournal(folder / "dirty").recover();
    // Sorted by key on both sides because the test does not assume the order in which recover
    // returns records.
    std::sort(recovered.begin(), recovered.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    std::vector<DirtyRecord> expected{edited(first), renamed};
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    EXPECT_EQ(recovered, expected);
    // A record without its edit file is not only left out of the result but deleted as well.
    EXPECT_FALSE(std::filesystem::exists(folder / "dirty" / (lost + ".record"))) << "its file is gone";
    // forget removes the edit file too, not just its record.
    EXPECT_FALSE(std::filesystem::exists(journal.fileOf(ended))) << "never recorded as unsent";
}

// A record cut off mid-JSON must not cost the user the edit, while a file with no record at all is
// treated as never acknowledged and removed.
TEST(DirtyJournal, RemovesUnrecordedEditFilesAndKeepsEditsItCannotRead) {
    TempFolder folder;
    const DirtyJournal journal(folder / "dirty");
    const std::string kept = DirtyJournal::newKey();
    const std::string unrecorded = DirtyJournal::newKey();
    const std::string damaged = DirtyJournal::newKey();
    writeFile(journal.fileOf(kept), "kept");
    writeFile(journal.fileOf(unrecorded), "never acknowledged");
    writeFile(journal.fileOf(damaged), "its record is cut short");
    // Truncated JSON, so this record cannot be parsed.
    writeFile(folder / "dirty" / (damaged + ".record"), "{\"key\": \"");
    writeFile(folder / "dirty" / "notes.txt", "not one of ours");
    journal.save(edited(kept));

    EXPECT_EQ(journal.recover(), std::vector<DirtyRecord>{edited(kept)});
    EXPECT_TRUE(std::filesystem::exists(journal.fileOf(kept)));
    EXPECT_FALSE(std::filesystem::exists(journal.fileOf(unrecorded)));
    EXPECT_TRUE(std::filesystem::exists(journal.fileOf(damaged)));
    EXPECT_TRUE(std::filesystem::exists(folder / "dirty" / "notes.txt"));
}

// The older format held every record in one journal.json under "edits". Its field names differ:
// "id" becomes identifier, and contentVersion and metadataVersion become base.
TEST(DirtyJournal, TakesUpTheWholeJournalOfEarlierVersionsOnce) {
    TempFolder folder;
    const DirtyJournal journal(folder / "dirty");
    const std::string kept = DirtyJournal::newKey();
    const std::string unrecorded = DirtyJournal::newKey();
    writeFile(journal.fileOf(kept), "kept");
    writeFile(journal.fileOf(unrecorded), "never acknowledged");

    // A damaged journal: nothing comes back, and nothing is thrown away.
    writeFile(folder / "dirty" / "journal.json", "{\"edits\": [");
    // While journal.json cannot be parsed, recovery drops nothing, not even the file with no
    // record, since that file may be one the unreadable journal lists.
    EXPECT_TRUE(journal.recover().empty());
    EXPECT_TRUE(std::filesystem::exists(journal.fileOf(unrecorded)));

    writeFile(folder / "dirty" / "journal.json",
              R"({"edits": [{"key": ")" + kept +
                  R"(", "id": "item/7", "parent": "space.personal", "name": "Отчёт.txt", "contentVersion": "c3", )"
                  R"("metadataVersion": "m3"}]})");
    EXPECT_EQ(journal.recover(), std::vector<DirtyRecord>{edited(kept)});
    // Once taken in, journal.json is removed and the unrecorded file is cleaned up; the fresh
    // journal recovering the same record shows it was rewritten as a per-key record.
    EXPECT_FALSE(std::filesystem::exists(folder / "dirty" / "journal.json"));
    EXPECT_FALSE(std::filesystem::exists(journal.fileOf(unrecorded)));
    EXPECT_EQ(DirtyJournal(folder / "dirty").recover(), std::vector<DirtyRecord>{edited(kept)});
}

// The planted secret.edit sits one level above the dirty folder, where a key of "../secret" would
// lead. Recovery must neither return such a record nor delete that file.
TEST(DirtyJournal, NeverNamesAFileOutsideItsFolderFromARecord) {
    TempFolder folder;
    const DirtyJournal journal(folder / "dirty");
    writeFile(folder / "secret.edit", "outside");
    writeFile(folder / "dirty" / "journal.json",
              R"({"edits": [{"key": "../secret", "parent": "p", "name": "n", "contentVersion": "", )"
              R"("metadataVersion": ""}]})");
    EXPECT_TRUE(journal.recover().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "secret.edit"));

    // A record of ours whose key leads elsewhere is no record of that file.
    writeFile(folder / "dirty" / (DirtyJournal::newKey() + ".record"),
              R"({"key": "../secret", "parent": "p", "name": "n", "contentVersion": "", "metadataVersion": ""})");
    EXPECT_TRUE(journal.recover().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "secret.edit"));
}

}  // namespace
}  // namespace orvel::test
