/*
 * Keeps each unsent local edit as a pair in a private folder: <key>.edit holds the contents and
 * <key>.record holds a JSON description. Keys are 16 random bytes in hex. create writes an edit's
 * first record exclusively, save replaces a record, forget removes it, and flushToDisk syncs both
 * files. recover first turns a readable journal.json into record files. It then returns each
 * readable record whose edit file exists, removes records without a file, and removes edit files
 * without a record unless journal.json is still there.
 */
#include "fileprovider/host/mount/dirty_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <set>
#include <system_error>

#include "common/crypto/secure_random.h"
#include "common/encoding/hex.h"
#include "common/files/atomic_file.h"
#include "common/files/private_folder.h"
#include "common/files/remove_quietly.h"
#include "common/files/unique_fd.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/file_error.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::host {
namespace {

constexpr std::size_t keyBytes = 16;
constexpr std::string_view editSuffix = ".edit";
constexpr std::string_view recordSuffix = ".record";
// The one journal of every edit that earlier versions kept.
constexpr std::string_view oldJournalName = "journal.json";

// Exactly 32 characters, each 0-9 or a-f, so upper-case digits or any other length never match.
bool isKey(std::string_view text) {
    if (text.size() != keyBytes * 2) return false;
    for (const char digit : text) {
        if (!((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'))) return false;
    }
    return true;
}

// The key of a file of ours named `<key><suffix>`; none for anything else.
std::optional<std::string> keyOf(const std::string& name, std::string_view suffix) {
    if (!name.ends_with(suffix)) return std::nullopt;
    std::string key = name.substr(0, name.size() - suffix.size());
    if (!isKey(key)) return std::nullopt;
    return key;
}

void writeRecord(json::Writer& writer, const DirtyRecord& record) {
    writer.beginObject();
    writer.member("key", record.key);
    // A new file has no identifier yet, so "id" is left out, and readRecord reads it back as
    // optional.
    if (record.identifier) writer.member("id", *record.identifier);
    writer.member("parent", record.parent);
    writer.member("name", record.name);
    writer.member("contentVersion", record.base.contentVersion);
    writer.member("metadataVersion", record.base.metadataVersion);
    writer.endObject();
}

DirtyRecord readRecord(const json::Value& value) {
    const json::Object object = value.object();
    DirtyRecord record;
    record.key = object.requiredString("key");
    record.identifier = object.optionalString("id");
    record.parent = object.requiredString("parent");
    record.name = object.requiredString("name");
    record.base.contentVersion = object.requiredString("contentVersion");
    record.base.metadataVersion = object.requiredString("metadataVersion");
    return record;
}

}  // namespace

DirtyJournal::DirtyJournal(std::filesystem::path folder) : folder_(std::move(folder)) {
    try {
        createPrivateFolders(folder_);
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
}

std::filesystem::path DirtyJournal::fileOf(std::string_view key) const {
    return folder_ / (std::string(key) + std::string(editSuffix));
}

std::filesystem::path DirtyJournal::recordOf(std::string_view key) const {
    return folder_ / (std::string(key) + std::string(recordSuffix));
}

std::string DirtyJournal::newKey() {
    std::array<std::uint8_t, keyBytes> bytes{};
    fillSecureRandom(bytes);
    return Hex::encode(bytes);
}

void DirtyJournal::create(const DirtyRecord& record) const {
    json::Writer writer;
    writeRecord(writer, record);
    const std::string_view text = writer.text();
    // O_EXCL makes this fail instead of overwriting when a record for this key already exists, and
    // O_NOFOLLOW refuses a link at its name.
    const UniqueFd fd(::open(recordOf(record.key).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) throw fp::Error::fromErrno(errno, fp::FileAccess::writing);
    // A short write may leave errno at 0, so EIO stands in there. The partial record is removed
    // before throwing.
    if (::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        const int error = errno == 0 ? EIO : errno;
        removeQuietly(recordOf(record.key));
        throw fp::Error::fromErrno(error, fp::FileAccess::writing);
    }
}

void DirtyJournal::save(const DirtyRecord& record) const {
    fp::writeStateFile(
        recordOf(record.key), [&](json::Writer& writer) { writeRecord(writer, record); }, Durability::process);
}

void DirtyJournal::forget(std::string_view key) const noexcept { removeQuietly(recordOf(key)); }

void DirtyJournal::flushToDisk(std::string_view key) const {
    try {
        // The edit's contents are synced before the record that names them.
        orvel::flushToDisk(fileOf(key));
        orvel::flushToDisk(recordOf(key));
    } catch (const std::system_error& failure) {
        // An edit removed or ended meanwhile has nothing left to keep.
        if (failure.code() == std::errc::no_such_file_or_directory) return;
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
}

void DirtyJournal::takeUpOldJournal() const {
    // When the journal cannot be read as a whole, readStateFile gives none and the file is left in
    // place.
    const std::filesystem::path file = folder_ / oldJournalName;
    const std::optional<std::vector<DirtyRecord>> records = fp::readStateFile(file, [](const json::Value& root) {
        std::vector<DirtyRecord> read;
        for (const json::Value value : root.object().required("edits").array()) read.push_back(readRecord(value));
        return read;
    });
    // A journal that cannot be read is left as it is, with the files it may name (see recover).
    if (!records) return;
    for (const DirtyRecord& record : *records) {
        std::error_code error;
        // An entry is converted only when its key is well formed, its edit file exists, and no
        // record file exists yet. An existing record is never overwritten.
        if (isKey(record.key) && std::filesystem::is_regular_file(fileOf(record.key), error) &&
            !std::filesystem::exists(recordOf(record.key), error)) {
            save(record);
        }
    }
    // The journal goes even when some entries were skipped. The edit files of those entries have
    // no record, so recover then removes them.
    removeQuietly(file);
}

std::vector<DirtyRecord> DirtyJournal::recover() const {
    takeUpOldJournal();
    // An old journal that could not be taken up may name any edit file.
    std::error_code error;
    // When a journal is left over here, it could not be read and may still name any edit file.
    const bool oldJournalLeft = std::filesystem::exists(folder_ / oldJournalName, error);

    std::vector<DirtyRecord> records;
    std::set<std::string> recorded;
    std::vector<std::string> editFiles;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // Edit files are only collected during the scan, since a record may come later in the
        // directory's order than its file.
        if (std::optional<std::string> key = keyOf(name, editSuffix)) {
            editFiles.push_back(std::move(*key));
            continue;
        }
        const std::optional<std::string> key = keyOf(name, recordSuffix);
        if (!key) continue;
        // The key counts as recorded before its record is read, so an unreadable record still
        // keeps its edit file from being removed.
        recorded.insert(*key);
        // An unreadable record keeps its edit in the folder, and out of the mount.
        const std::optional<DirtyRecord> record = fp::readStateFile(entry.path(), readRecord);
        // A record whose key differs from its file name is skipped like an unreadable one.
        if (!record || record->key != *key) continue;
        std::error_code missing;
        if (!std::filesystem::is_regular_file(fileOf(*key), missing)) {
            // The record's edit file is gone, so the record no longer describes anything and is
            // removed.
            forget(*key);
            continue;
        }
        records.push_back(std::move(*record));
    }
    if (!oldJournalLeft) {
        for (const std::string& key : editFiles) {
            // An edit file with no record was never acknowledged, so it is removed.
            if (!recorded.contains(key)) removeQuietly(fileOf(key));
        }
    }
    return records;
}

}  // namespace orvel::host
