/*
 * Keeps the mount's picture of the drive: each item by identifier, with the root entry made at
 * construction, and for each folder an index from the local name shown in the mount to the child's
 * identifier. apply and replace take reports from the service, keep that index in step through
 * detach and place, and bump generation_ when they change something. find, findPath, children,
 * pathOf and pathMap read the table back. text and write save it as JSON, and load rebuilds it
 * through apply, so saved local names are offered again.
 */
#include "fileprovider/host/mount/replica_table.h"

#include <functional>
#include <system_error>
#include <unordered_map>

#include "common/files/private_folder.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "fileprovider/host/fetched_file.h"
#include "fileprovider/host/mount/local_names.h"
#include "platform/fileprovider/file_error.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::host {
namespace {

// The root is its own parent; isRoot checks keep it out of apply, text and identifiers, and pathOf
// stops on it before following that parent.
ReplicaEntry rootEntry() {
    ReplicaEntry root;
    root.identifier = fp::ItemIdentifier(fp::rootContainer);
    root.parent = root.identifier;
    root.isFolder = true;
    return root;
}

bool isRoot(std::string_view identifier) { return identifier == fp::rootContainer; }

// Finds a string key by a view of it, without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// modified is left out when unknown and stored as seconds since 1970, which readEntry turns back
// into a Date.
void writeEntry(json::Writer& writer, const ReplicaEntry& entry) {
    writer.beginObject();
    writer.member("id", entry.identifier);
    writer.member("parent", entry.parent);
    writer.member("name", entry.name);
    writer.key("folder").boolean(entry.isFolder);
    writer.member("size", entry.size);
    if (entry.modified) writer.key("modified").number(secondsSince1970(*entry.modified));
    writer.member("contentVersion", entry.version.contentVersion);
    writer.member("metadataVersion", entry.version.metadataVersion);
    writer.member("localName", entry.localName);
    writer.endObject();
}

// Every member but modified is required; localName is read back so apply, meeting the item as new,
// offers the name it had in the mount.
ReplicaEntry readEntry(const json::Value& value) {
    const json::Object object = value.object();
    ReplicaEntry entry;
    entry.identifier = object.requiredString("id");
    entry.parent = object.requiredString("parent");
    entry.name = object.requiredString("name");
    entry.isFolder = object.required("folder").boolean();
    entry.size = object.required("size").int64();
    if (const std::optional<json::Value> modified = object.optional("modified")) {
        entry.modified = Date(std::chrono::duration<double>(modified->number()));
    }
    entry.version.contentVersion = object.requiredString("contentVersion");
    entry.version.metadataVersion = object.requiredString("metadataVersion");
    entry.localName = object.requiredString("localName");
    return entry;
}

}  // namespace

// A folder only when a content type is given and conforms to directory, a size of 0 when none is
// given, and an empty localName for place to fill.
ReplicaEntry replicaEntryOf(const fp::Item& item) {
    ReplicaEntry entry;
    entry.identifier = item.itemIdentifier();
    entry.parent = item.parentItemIdentifier();
    entry.name = item.filename();
    const std::optional<fp::ContentType> type = item.contentType();
    entry.isFolder = type && type->conforms(fp::ContentType::directory());
    entry.size = item.documentSize().value_or(0);
    entry.modified = item.contentModificationDate();
    entry.version = item.itemVersion();
    return entry;
}

ReplicaTable::ReplicaTable() {
    ReplicaEntry root = rootEntry();
    entries_.emplace(root.identifier, std::move(root));
}

bool ReplicaTable::apply(std::vector<ReplicaEntry> updated, const std::vector<fp::ItemIdentifier>& deleted,
                         std::vector<fp::ItemIdentifier>* gone) {
    bool changed = false;
    // Deletions go first, each taking its subtree; unknown identifiers and the root are skipped,
    // and gone, when given, gets every removed identifier, children before their folder.
    for (const fp::ItemIdentifier& identifier : deleted) {
        if (isRoot(identifier) || !entries_.contains(identifier)) continue;
        detach(identifier);
        eraseTree(identifier, gone);
        changed = true;
    }
    // Only the children that arrive, move or are renamed need a local name:
    // the others keep theirs. Grouped by folder, each taken as its entry, so
    // that a whole drive reported at start costs one search of the table per
    // item.
    std::unordered_map<std::string, std::vector<Entries::value_type*>, TextHash, std::equal_to<>> unnamed;
    for (ReplicaEntry& reported : updated) {
        if (isRoot(reported.identifier)) continue;
        auto known = entries_.lower_bound(reported.identifier);
        if (known == entries_.end() || known->first != reported.identifier) {
            // A new item may come with the name it had (a stored table).
            fp::ItemIdentifier identifier = reported.identifier;
            known = entries_.emplace_hint(known, std::move(identifier), std::move(reported));
        } else {
            // The name it had stays its own while it can (see assignLocalNames).
            reported.localName = known->second.localName;
            // A listing mostly repeats what is known: that changes nothing.
            if (reported == known->second) continue;
            // Same folder and same name: its local name and its slot in childrenOf_ stay valid, so
            // the entry is swapped in without naming.
            const bool placed = known->second.parent == reported.parent && known->second.name == reported.name;
            if (placed) {
                known->second = std::move(reported);
                changed = true;
                continue;
            }
            // Moved or renamed: its name leaves the old folder's index before the entry changes,
            // and place names it in the new folder.
            detach(known->first);
            known->second = std::move(reported);
        }
        auto folder = unnamed.find(known->second.parent);
        if (folder == unnamed.end()) folder = unnamed.try_emplace(known->second.parent).first;
        folder->second.push_back(&*known);
        changed = true;
    }
    // Naming waits until every update is in, so each folder's arrivals go to assignLocalNames in
    // one call.
    for (const auto& [folder, children] : unnamed) place(folder, children);
    // A listing that only repeats the known state leaves generation_ as it was.
    if (changed) ++generation_;
    return changed;
}

// Removes `replaced` with its subtree and puts `reported` in, taking over the local name replaced
// had, so its path in the mount can stay the same when assignLocalNames keeps it.
void ReplicaTable::replace(const fp::ItemIdentifier& replaced, ReplicaEntry reported) {
    if (isRoot(reported.identifier)) return;
    if (const auto old = entries_.find(replaced); old != entries_.end()) {
        reported.localName = old->second.localName;
        detach(replaced);
        eraseTree(replaced);
    }
    if (const auto known = entries_.find(reported.identifier); known != entries_.end()) {
        // Reported meanwhile under its plain name, while the local entry had to take a suffix.
        if (reported.localName.empty() || known->second.localName == candidateName(reported.name, 1)) {
            reported.localName = known->second.localName;
        }
        detach(reported.identifier);
        known->second = std::move(reported);
        place(known->second.parent, {&*known});
    } else {
        fp::ItemIdentifier identifier = reported.identifier;
        const auto added = entries_.emplace(std::move(identifier), std::move(reported)).first;
        place(added->second.parent, {&*added});
    }
    // Counted as a change even when nothing differed.
    ++generation_;
}

// Frees the item's name in its parent's index only if the name still points to it, since another
// child may hold it now; an emptied index is dropped. The identifier must be in entries_, or at
// throws.
void ReplicaTable::detach(const fp::ItemIdentifier& identifier) {
    const ReplicaEntry& entry = entries_.at(identifier);
    const auto folder = childrenOf_.find(entry.parent);
    if (folder == childrenOf_.end()) return;
    if (const auto named = folder->second.find(entry.localName);
        named != folder->second.end() && named->second == identifier) {
        folder->second.erase(named);
    }
    if (folder->second.empty()) childrenOf_.erase(folder);
}

// Gives each child whose parent is `folder` a local name through assignLocalNames, which is told
// which names the index already holds, and records it in the entry and the index. Children listed
// twice or under another parent are skipped.
void ReplicaTable::place(std::string_view folder, const std::vector<Entries::value_type*>& children) {
    auto byName = childrenOf_.find(folder);
    if (byName == childrenOf_.end()) byName = childrenOf_.try_emplace(std::string(folder)).first;
    std::vector<NamedChild> named;
    // Each child given once, by identifier.
    std::map<std::string_view, ReplicaEntry*> given;
    for (Entries::value_type* child : children) {
        if (child->second.parent != folder || !given.emplace(child->first, &child->second).second) continue;
        named.push_back(NamedChild{child->first, child->second.name, child->second.localName});
    }
    const auto held = [&names = byName->second](std::string_view name) { return names.contains(name); };
    for (auto& [identifier, localName] : assignLocalNames(std::move(named), held)) {
        given.at(identifier)->localName = localName;
        byName->second.emplace(std::move(localName), identifier);
    }
    // An index left empty, every child skipped, is not kept, as in detach.
    if (byName->second.empty()) childrenOf_.erase(byName);
}

// Depth first, so gone lists children before their folder: folder A holding b gives b, then A. The
// children are copied out because the folder's index is erased before the recursion; the item's
// own name in its parent's index is the caller's detach.
void ReplicaTable::eraseTree(const fp::ItemIdentifier& identifier, std::vector<fp::ItemIdentifier>* gone) {
    if (const auto folder = childrenOf_.find(identifier); folder != childrenOf_.end()) {
        std::vector<fp::ItemIdentifier> below;
        for (const auto& child : folder->second) below.push_back(child.second);
        childrenOf_.erase(folder);
        for (const fp::ItemIdentifier& child : below) eraseTree(child, gone);
    }
    if (gone) gone->push_back(identifier);
    entries_.erase(identifier);
}

const ReplicaEntry* ReplicaTable::find(std::string_view identifier) const {
    const auto found = entries_.find(identifier);
    return found == entries_.end() ? nullptr : &found->second;
}

// Walks from the root by local names, not service names; the root part and empty components such
// as a trailing slash are skipped, so a path of only the root gives the root, and a missing step
// gives nullptr.
const ReplicaEntry* ReplicaTable::findPath(const std::filesystem::path& path) const {
    const ReplicaEntry* current = find(fp::rootContainer);
    for (const std::filesystem::path& component : path.relative_path()) {
        const std::string name = component.string();
        if (name.empty()) continue;
        const auto folder = childrenOf_.find(current->identifier);
        if (folder == childrenOf_.end()) return nullptr;
        const auto child = folder->second.find(name);
        if (child == folder->second.end()) return nullptr;
        current = find(child->second);
    }
    return current;
}

bool ReplicaTable::hasChildren(std::string_view identifier) const {
    const auto folder = childrenOf_.find(identifier);
    return folder != childrenOf_.end() && !folder->second.empty();
}

std::vector<const ReplicaEntry*> ReplicaTable::children(std::string_view identifier) const {
    std::vector<const ReplicaEntry*> found;
    const auto folder = childrenOf_.find(identifier);
    if (folder == childrenOf_.end()) return found;
    for (const auto& child : folder->second) found.push_back(find(child.second));
    return found;
}

// Climbs parents collecting local names, then joins them downward: for b in A the climb gives b, A
// and the path is A/b. The root gives an empty path; an unknown item or broken chain gives
// nullopt.
std::optional<std::filesystem::path> ReplicaTable::pathOf(std::string_view identifier) const {
    std::vector<const std::string*> components;
    const ReplicaEntry* current = find(identifier);
    // A parent cycle in bad input ends at the number of items.
    for (std::size_t steps = 0; current && !isRoot(current->identifier); ++steps) {
        if (steps > entries_.size()) return std::nullopt;
        components.push_back(&current->localName);
        current = find(current->parent);
    }
    if (!current) return std::nullopt;
    std::filesystem::path path;
    for (auto component = components.rbegin(); component != components.rend(); ++component) path /= **component;
    return path;
}

fp::PathMap ReplicaTable::pathMap() const {
    // Down from the root, each path made from its folder's: a walk over the
    // items, not a climb to the root from each.
    fp::PathMap map;
    std::vector<std::pair<const fp::ItemIdentifier*, std::filesystem::path>> folders{
        {&entries_.find(fp::rootContainer)->first, {}}};
    while (!folders.empty()) {
        auto [folder, path] = std::move(folders.back());
        folders.pop_back();
        const auto children = childrenOf_.find(*folder);
        if (children == childrenOf_.end()) continue;
        for (const auto& [localName, identifier] : children->second) {
            std::filesystem::path childPath = path / localName;
            // Only folders with an index go on the stack; the root is never in the map.
            if (childrenOf_.contains(identifier)) folders.emplace_back(&identifier, childPath);
            map.emplace(identifier, std::move(childPath));
        }
    }
    return map;
}

std::vector<fp::ItemIdentifier> ReplicaTable::identifiers() const {
    std::vector<fp::ItemIdentifier> found;
    found.reserve(entries_.size());
    for (const auto& [identifier, entry] : entries_) {
        if (!isRoot(identifier)) found.push_back(identifier);
    }
    return found;
}

// entries_ is ordered by identifier, so all matches form one run starting at lower_bound(prefix).
std::vector<fp::ItemIdentifier> ReplicaTable::identifiersStartingWith(std::string_view prefix) const {
    std::vector<fp::ItemIdentifier> found;
    for (auto entry = entries_.lower_bound(prefix); entry != entries_.end() && entry->first.starts_with(prefix);
         ++entry) {
        found.push_back(entry->first);
    }
    return found;
}

std::string ReplicaTable::text() const {
    json::Writer writer;
    writer.beginObject().key("items").beginArray();
    for (const auto& [identifier, entry] : entries_) {
        if (!isRoot(identifier)) writeEntry(writer, entry);
    }
    writer.endArray().endObject();
    return writer.take();
}

// Folder creation failures are rethrown as a provider file error for writing; writeStateFile's own
// failures pass through.
void ReplicaTable::write(const std::filesystem::path& file, std::string_view text) {
    try {
        createPrivateFolders(file.parent_path());
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
    fp::writeStateFile(file, text);
}

// When readStateFile gives nothing back the table holds only the root. Saved entries all arrive in
// apply as new, so their stored local names are offered to place.
ReplicaTable ReplicaTable::load(const std::filesystem::path& file) {
    std::optional<std::vector<ReplicaEntry>> entries = fp::readStateFile(file, [](const json::Value& root) {
        std::vector<ReplicaEntry> read;
        for (const json::Value value : root.object().required("items").array()) read.push_back(readEntry(value));
        return read;
    });
    ReplicaTable table;
    if (entries) table.apply(std::move(*entries));
    return table;
}

}  // namespace orvel::host
