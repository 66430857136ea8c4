#include "fileprovider/host/mount/dirty_journal.h"

#include <array>
#include <cstdint>
#include <set>
#include <system_error>

#include "common/crypto/secure_random.h"
#include "common/encoding/hex.h"
#include "common/files/atomic_file.h"
#include "common/files/private_folder.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

constexpr std::size_t keyBytes = 16;
constexpr std::string_view editSuffix = ".edit";

bool isKey(std::string_view text) {
    if (text.size() != keyBytes * 2) return false;
    for (const char digit : text) {
        if (!((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'))) return false;
    }
    return true;
}

void writeRecord(json::Writer& writer, const DirtyRecord& record) {
    writer.beginObject();
    writer.member("key", record.key);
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

std::string DirtyJournal::newKey() {
    std::array<std::uint8_t, keyBytes> bytes{};
    fillSecureRandom(bytes);
    return Hex::encode(bytes);
}

void DirtyJournal::save(const std::vector<DirtyRecord>& records) const {
    json::Writer writer;
    writer.beginObject().key("edits").beginArray();
    for (const DirtyRecord& record : records) writeRecord(writer, record);
    writer.endArray().endObject();
    try {
        replaceFileAtomically(journalFile(), writer.text(), 0600);
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
}

std::vector<DirtyRecord> DirtyJournal::recover() const {
    std::optional<std::string> text;
    try {
        text = readPrivateFileIfPresent(journalFile());
    } catch (const std::system_error& failure) {
        throw fp::describedFileError(failure, fp::FileAccess::reading);
    }
    if (!text) return {};
    std::vector<DirtyRecord> records;
    try {
        const json::Document document = json::Document::parse(*text);
        for (const json::Value value : document.root().object().required("edits").array()) {
            DirtyRecord record = readRecord(value);
            std::error_code error;
            if (isKey(record.key) && std::filesystem::is_regular_file(fileOf(record.key), error)) {
                records.push_back(std::move(record));
            }
        }
    } catch (const json::DecodeError&) {
        return {};
    }
    std::set<std::string> named;
    for (const DirtyRecord& record : records) named.insert(record.key + std::string(editSuffix));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(editSuffix) || named.contains(name)) continue;
        if (!isKey(std::string_view(name).substr(0, name.size() - editSuffix.size()))) continue;
        std::error_code ignored;
        std::filesystem::remove(entry.path(), ignored);
    }
    return records;
}

}  // namespace orvel::host
