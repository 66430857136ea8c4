/*
 * Holds at most one contents file per item identifier, named from that identifier and its version.
 * The constructor takes up whatever files of that form it finds, using the last uses recorded in
 * index.json, and evicts until the cache is under capacity. uses_ is a counter that stamps each
 * use and each removal. savedUses_ records the count at the last write, so saveOrder writes only
 * after something changed. store renames a downloaded file into place, replaces any other version
 * of the same item, and evicts least recently used entries. mutex_ guards entries_, uses_ and
 * storedBytes_, and takeUp, evict and dropEntry expect the caller to hold it.
 */
#include "fileprovider/host/mount/content_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "common/encoding/hex.h"
#include "common/files/atomic_file.h"
#include "common/files/private_folder.h"
#include "common/files/remove_quietly.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "platform/fileprovider/file_error.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::host {
namespace {

constexpr std::string_view contentsSuffix = ".contents";

std::optional<std::uint64_t> sizeOfFile(const std::filesystem::path& file) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link or folder under a contents name yields no
    // size and takeUp removes it.
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

// The identifier and version a file of ours is named after: <id>.<version>.contents in hex.
std::optional<std::pair<std::string, std::string>> namedContents(const std::string& name) {
    // Names look like <hex id>.<hex version>.contents. Hex digits contain no dot, so the first dot
    // splits the two parts. An empty identifier is rejected.
    if (!name.ends_with(contentsSuffix)) return std::nullopt;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - contentsSuffix.size());
    const std::size_t dot = stem.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::optional<std::string> identifier = Hex::decode(stem.substr(0, dot));
    std::optional<std::string> version = Hex::decode(stem.substr(dot + 1));
    if (!identifier || !version || identifier->empty()) return std::nullopt;
    return std::pair(std::move(*identifier), std::move(*version));
}

// What the index kept of a file: its size and last use.
struct Kept {
    std::uint64_t size = 0;
    std::uint64_t lastUse = 0;
};

// The index's files by identifier and version.
std::map<std::pair<std::string, std::string>, Kept> readOrder(const std::filesystem::path& file) {
    try {
        return fp::readStateFile(file,
                                 [](const json::Value& root) {
                                     std::map<std::pair<std::string, std::string>, Kept> order;
                                     for (const json::Value value : root.object().required("files").array()) {
                                         const json::Object object = value.object();
                                         const std::optional<std::string> identifier =
                                             Hex::decode(object.requiredString("id"));
                                         if (!identifier) continue;
                                         order[{*identifier, object.requiredString("version")}] =
                                             Kept{static_cast<std::uint64_t>(object.required("size").int64()),
                                                  static_cast<std::uint64_t>(object.required("lastUse").int64())};
                                     }
                                     return order;
                                 })
            .value_or(std::map<std::pair<std::string, std::string>, Kept>{});
    } catch (const fp::Error&) {
        // Unreadable: every file counts as used long ago.
        return {};
    }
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
    // The constructor takes the lock only because takeUp and evict require it. No entry has an
    // empty identifier, so evict("") spares none.
    takeUp();
    evict("");
}

ContentCache::~ContentCache() {
    try {
        saveOrder();
    } catch (...) {
        // Only the order of use is lost.
    }
}

void ContentCache::takeUp() {
    const auto order = readOrder(indexFile());
    std::error_code error;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(folder_, error)) {
        // The index lives in the same folder but is not contents, so it is skipped.
        if (file.path() == indexFile()) continue;
        const std::optional<std::pair<std::string, std::string>> named = namedContents(file.path().filename());
        const std::optional<std::uint64_t> size = named ? sizeOfFile(file.path()) : std::nullopt;
        const auto kept = named ? order.find(*named) : order.end();
        // A second version of one item is left over from a crash (the first
        // found stays), and a file of another size than the index recorded
        // was cut short by a crash of the machine.
        if (!named || !size || entries_.contains(named->first) || (kept != order.end() && kept->second.size != *size)) {
            removeAllQuietly(file.path());
            continue;
        }
        const std::uint64_t lastUse = kept == order.end() ? 0 : kept->second.lastUse;
        entries_.emplace(named->first, Entry{named->second, *size, lastUse});
        // The counter resumes at the highest saved use, so new uses sort after every old one.
        uses_ = std::max(uses_, lastUse);
        storedBytes_ += *size;
    }
    // Taking up changes nothing worth saving, so saveOrder writes nothing until a use or removal
    // bumps uses_.
    savedUses_ = uses_;
}

std::filesystem::path ContentCache::fileOf(std::string_view identifier, std::string_view version) const {
    // Hex doubles the length: a very long identifier fails to open (ENAMETOOLONG), never escapes.
    return folder_ / (Hex::encode(identifier) + "." + Hex::encode(version) + std::string(contentsSuffix));
}

std::optional<std::filesystem::path> ContentCache::fileHolding(std::string_view identifier,
                                                               std::string_view contentVersion) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(identifier);
    if (found == entries_.end() || found->second.version != contentVersion) return std::nullopt;
    // A hit counts as a use under the lock, which is why entries_ and uses_ are mutable in this
    // const method.
    found->second.lastUse = ++uses_;
    return fileOf(identifier, contentVersion);
}

void ContentCache::store(std::string_view identifier, const std::string& contentVersion,
                         const std::filesystem::path& file) {
    // Under a name of its own version: no crash can leave another version's name on these bytes.
    const std::filesystem::path target = fileOf(identifier, contentVersion);
    std::error_code error;
    ::chmod(file.c_str(), 0600);
    std::filesystem::rename(file, target, error);
    // rename fails across file systems, and only then are the bytes copied over any existing
    // target.
    if (error == std::errc::cross_device_link) {
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, error);
        if (!error) ::chmod(target.c_str(), 0600);
    }
    // The downloaded file goes whether or not the move succeeded.
    removeQuietly(file);
    if (error) throw fp::fileError(std::system_error(error), fp::FileAccess::writing);
    const std::uint64_t size = sizeOfFile(target).value_or(0);
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(identifier); found != entries_.end()) {
        storedBytes_ -= found->second.size;
        // With the same version, the rename has already overwritten the file, so only a different
        // version's file is removed.
        if (found->second.version != contentVersion) removeQuietly(fileOf(identifier, found->second.version));
        entries_.erase(found);
    }
    entries_.emplace(std::string(identifier), Entry{contentVersion, size, ++uses_});
    storedBytes_ += size;
    // The item just stored is spared. A file larger than the capacity, say 12 GiB against 10 GiB,
    // evicts every other entry and then stays alone, leaving storedBytes_ over capacity.
    evict(identifier);
}

// Bumping uses_ marks the order as changed, so saveOrder writes the index without the dropped
// entry.
void ContentCache::dropEntry(std::map<std::string, Entry, std::less<>>::iterator entry) {
    removeQuietly(fileOf(entry->first, entry->second.version));
    storedBytes_ -= entry->second.size;
    entries_.erase(entry);
    ++uses_;
}

void ContentCache::evict(std::string_view kept) {
    // Each round scans every entry for the lowest lastUse, so one eviction costs one pass over the
    // map.
    while (storedBytes_ > capacity_) {
        auto oldest = entries_.end();
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->first == kept) continue;
            if (oldest == entries_.end() || entry->second.lastUse < oldest->second.lastUse) oldest = entry;
        }
        // Only the spared entry, or none, is left, so nothing more can go.
        if (oldest == entries_.end()) return;
        dropEntry(oldest);
    }
}

void ContentCache::forget(std::string_view identifier) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(identifier);
    // Dropping the entry before the remove keeps it out of the cache even when the remove fails. A
    // file already moved away is no error, because std::filesystem::remove reports a missing file
    // by returning false.
    if (found == entries_.end()) return;
    const std::filesystem::path file = fileOf(identifier, found->second.version);
    storedBytes_ -= found->second.size;
    entries_.erase(found);
    ++uses_;
    std::error_code error;
    std::filesystem::remove(file, error);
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

void ContentCache::saveOrder() {
    json::Writer writer;
    std::uint64_t uses = 0;
    {
        std::lock_guard lock(mutex_);
        // The entries are copied into the writer under the lock, and the file is written outside
        // it, so uses are not held up by the disk.
        if (uses_ == savedUses_) return;
        uses = uses_;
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
    }
    // Only the order of use: a crash may lose it, never tear it.
    fp::writeStateFile(indexFile(), writer.text(), Durability::process);
    std::lock_guard lock(mutex_);
    // Uses made during the write leave uses_ above this count, so the next save writes again. max
    // keeps a later count already recorded by a concurrent save.
    savedUses_ = std::max(savedUses_, uses);
}

}  // namespace orvel::host
