#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/time/date.h"
#include "platform/fileprovider/item.h"
#include "platform/fileprovider/path_map.h"

namespace orvel::host {

// One item as the mount shows it: what the extension reported last, and the
// name it has under its parent's local path.
struct ReplicaEntry {
    fp::ItemIdentifier identifier;
    fp::ItemIdentifier parent;
    std::string name;  // the service's name
    bool isFolder = false;
    std::int64_t size = 0;
    std::optional<Date> modified;
    fp::ItemVersion version;
    // A component of the item's path under the mount point; empty for the root.
    std::string localName;
    // The content cache state and the dirty flag of local edits join here
    // when the mount writes.

    bool operator==(const ReplicaEntry&) const = default;
};

// The entry of a reported item.
[[nodiscard]] ReplicaEntry replicaEntryOf(const fp::Item& item);

// The mount's picture of the domain: items by identifier and by path under
// the mount point, so that listings and attributes never wait on the
// network. The root container is always there. An item whose parent is not
// (yet) known is kept but has no path until the parent arrives.
class ReplicaTable {
public:
    ReplicaTable();

    // Takes the items as reported (replacing what was known of them) and
    // drops the deleted ones with everything below them. Items that arrive,
    // move or are renamed get a local name (see assignLocalNames); the others
    // keep theirs, so the cost follows the items given, not the folders.
    // Answers whether anything changed; the items dropped (the deleted ones
    // and what was below them) are added to `gone` when given.
    bool apply(std::vector<ReplicaEntry> updated, const std::vector<fp::ItemIdentifier>& deleted = {},
               std::vector<fp::ItemIdentifier>* gone = nullptr);
    // `reported` takes the place of `replaced` (a new file's local entry,
    // once the service has created the file) and keeps the local name it was
    // shown under, even when the item was reported meanwhile under another;
    // unless that other one is the plain name and the local one a suffixed one.
    void replace(const fp::ItemIdentifier& replaced, ReplicaEntry reported);
    // Moves on with every change, so that whoever stores the table knows when to do so again.
    [[nodiscard]] std::uint64_t generation() const noexcept { return generation_; }

    [[nodiscard]] const ReplicaEntry* find(std::string_view identifier) const;
    // The item at `path` relative to the mount point ("" is the root).
    [[nodiscard]] const ReplicaEntry* findPath(const std::filesystem::path& path) const;
    // Whether the folder has any item in the table.
    [[nodiscard]] bool hasChildren(std::string_view identifier) const;
    // The items of a folder in local-name order.
    [[nodiscard]] std::vector<const ReplicaEntry*> children(std::string_view identifier) const;
    // The item's path relative to the mount point; none when it hangs below
    // an item that is not known.
    [[nodiscard]] std::optional<std::filesystem::path> pathOf(std::string_view identifier) const;
    // Every item with a path, for userVisibleURL (the root is left out).
    [[nodiscard]] fp::PathMap pathMap() const;
    // Every item but the root.
    [[nodiscard]] std::vector<fp::ItemIdentifier> identifiers() const;
    // The items whose identifiers begin with `prefix`.
    [[nodiscard]] std::vector<fp::ItemIdentifier> identifiersStartingWith(std::string_view prefix) const;
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

    // Replaces `file` atomically (0600; missing folders 0700). Throws fp::Error.
    void save(const std::filesystem::path& file) const { write(file, text()); }
    // What `save` writes, and the writing of it: taken apart so the text can
    // be made while the table is held and written after.
    [[nodiscard]] std::string text() const;
    static void write(const std::filesystem::path& file, std::string_view text);
    // The table in `file`; an empty one when the file is missing or cannot
    // be decoded (it is filled again by enumerating). Read failures throw fp::Error.
    [[nodiscard]] static ReplicaTable load(const std::filesystem::path& file);

private:
    using Entries = std::map<fp::ItemIdentifier, ReplicaEntry, std::less<>>;

    // Takes the item out of its folder's names. Its entry stays.
    void detach(const fp::ItemIdentifier& identifier);
    // Gives local names to these children of `folder` (see assignLocalNames);
    // the folder's other children keep the names they hold.
    void place(std::string_view folder, const std::vector<Entries::value_type*>& children);
    void eraseTree(const fp::ItemIdentifier& identifier, std::vector<fp::ItemIdentifier>* gone = nullptr);

    Entries entries_;
    std::uint64_t generation_ = 0;
    // Folder → local name → item: every item but the root is here, under its parent.
    std::map<fp::ItemIdentifier, std::map<std::string, fp::ItemIdentifier, std::less<>>, std::less<>> childrenOf_;
};

}  // namespace orvel::host
