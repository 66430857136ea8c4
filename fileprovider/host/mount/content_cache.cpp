#include "fileprovider/host/mount/content_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "common/encoding/hex.h"
#include "common/files/atomic_file.h"
#include "common/files/private_folder.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

constexpr std::string_view contentsSuffix = ".contents";

std::optional<std::string> fromHex(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const int high = digit(text[at]);
        const int low = digit(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::optional<std::uint64_t> sizeOfFile(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

ContentCache::ContentCache(std::filesystem::path folder, std::uint64_t capacity)
    : folder_(std::move(folder)), capacity_(capacity) {
    try {
        createPrivateFolders(folder_);
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
    std::lock_guard lock(mutex_);
    takeUp();
    evict("");
    saveIndex();
}

ContentCache::~ContentCache() {
    std::lock_guard lock(mutex_);
    try {
        saveIndex();
    } catch (...) {
        // Only the order of use is lost; the next index write would have held it.
    }
}

void ContentCache::takeUp() {
    std::optional<std::string> text;
    try {
        text = readPrivateFileIfPresent(indexFile());
    } catch (const std::system_error&) {
        // Unreadable: start empty, as with a missing index.
    }
    if (text) {
        try {
            const json::Document document = json::Document::parse(*text);
            for (const json::Value value : document.root().object().required("files").array()) {
                const json::Object object = value.object();
                const std::optional<std::string> identifier = fromHex(object.requiredString("id"));
                if (!identifier) continue;
                const auto size = static_cast<std::uint64_t>(object.required("size").int64());
                const auto lastUse = static_cast<std::uint64_t>(object.required("lastUse").int64());
                // A file of another size than recorded was not written by us whole.
                if (sizeOfFile(fileOf(*identifier)) != size) continue;
                // A damaged index may name an item twice: its file counts once, as the last entry says.
                if (const auto named = entries_.find(*identifier); named != entries_.end()) {
                    storedBytes_ -= named->second.size;
                }
                entries_.insert_or_assign(*identifier, Entry{object.requiredString("version"), size, lastUse});
                uses_ = std::max(uses_, lastUse);
                storedBytes_ += size;
            }
        } catch (const json::DecodeError&) {
            entries_.clear();
            storedBytes_ = 0;
        }
    }
    std::error_code error;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = file.path().filename().string();
        if (file.path() == indexFile()) continue;
        const std::optional<std::string> identifier = name.ends_with(contentsSuffix)
                                                          ? fromHex(name.substr(0, name.size() - contentsSuffix.size()))
                                                          : std::nullopt;
        const bool vouched = identifier && entries_.contains(*identifier);
        if (!vouched) {
            std::error_code ignored;
            std::filesystem::remove_all(file.path(), ignored);
        }
    }
}

std::filesystem::path ContentCache::fileOf(std::string_view identifier) const {
    // Hex doubles the length: an identifier over 118 bytes fails to open (ENAMETOOLONG), never escapes.
    return folder_ / (Hex::encode(identifier) + std::string(contentsSuffix));
}

bool ContentCache::holds(std::string_view identifier, std::string_view contentVersion) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(identifier);
    if (found == entries_.end() || found->second.version != contentVersion) return false;
    found->second.lastUse = ++uses_;
    return true;
}

void ContentCache::store(std::string_view identifier, const std::string& contentVersion,
                         const std::filesystem::path& file) {
    const std::filesystem::path target = fileOf(identifier);
    {
        // Out of the index before the file changes: a crash in between must
        // not leave the old version's name on the new contents.
        std::lock_guard lock(mutex_);
        if (const auto found = entries_.find(identifier); found != entries_.end()) {
            storedBytes_ -= found->second.size;
            entries_.erase(found);
            try {
                saveIndex();
            } catch (const fp::Error&) {
                std::error_code ignored;
                std::filesystem::remove(file, ignored);
                throw;
            }
        }
    }
    std::error_code error;
    ::chmod(file.c_str(), 0600);
    std::filesystem::rename(file, target, error);
    if (error == std::errc::cross_device_link) {
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, error);
        if (!error) ::chmod(target.c_str(), 0600);
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (error) throw fp::fileError(std::system_error(error), fp::FileAccess::writing);
    const std::uint64_t size = sizeOfFile(target).value_or(0);
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(identifier), Entry{contentVersion, size, ++uses_});
    storedBytes_ += size;
    evict(identifier);
    saveIndex();
}

void ContentCache::evict(std::string_view kept) {
    while (storedBytes_ > capacity_) {
        auto oldest = entries_.end();
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->first == kept) continue;
            if (oldest == entries_.end() || entry->second.lastUse < oldest->second.lastUse) oldest = entry;
        }
        if (oldest == entries_.end()) return;
        std::error_code ignored;
        std::filesystem::remove(fileOf(oldest->first), ignored);
        storedBytes_ -= oldest->second.size;
        entries_.erase(oldest);
    }
}

void ContentCache::forget(std::string_view identifier) {
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(identifier); found != entries_.end()) {
        storedBytes_ -= found->second.size;
        entries_.erase(found);
        saveIndex();
    }
    std::error_code error;
    std::filesystem::remove(fileOf(identifier), error);
    if (error) throw fp::fileError(std::system_error(error), fp::FileAccess::writing);
}

std::vector<std::string> ContentCache::identifiers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> identifiers;
    identifiers.reserve(entries_.size());
    for (const auto& entry : entries_) identifiers.push_back(entry.first);
    return identifiers;
}

std::uint64_t ContentCache::storedBytes() const {
    std::lock_guard lock(mutex_);
    return storedBytes_;
}

void ContentCache::saveIndex() const {
    json::Writer writer;
    writer.beginObject().key("files").beginArray();
    for (const auto& [identifier, entry] : entries_) {
        writer.beginObject();
        writer.member("id", Hex::encode(identifier));
        writer.member("version", entry.version);
        writer.member("size", static_cast<std::int64_t>(entry.size));
        writer.member("lastUse", static_cast<std::int64_t>(entry.lastUse));
        writer.endObject();
    }
    writer.endArray().endObject();
    try {
        replaceFileAtomically(indexFile(), writer.text(), 0600);
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
}

}  // namespace orvel::host
