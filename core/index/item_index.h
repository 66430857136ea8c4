#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/item_table.h"
#include "core/model/drive_item.h"
#include "core/model/service_records.h"
#include "core/naming/item_ref.h"
#include "core/naming/server_place.h"
#include "core/sync/sync_anchor.h"

// Also tested in tests/core/index/item_index_crash_test.cpp.
namespace orvel {

// The local copy of the service's items that the extension keeps and the
// application reads: items by id (trashed ones included), the change-feed
// cursor of each space and the layout number of the stored file. A plain
// value without locking; the index store serialises changes to it.
struct ItemIndex {
    // The only file layout this system reads and writes.
    static constexpr std::int64_t formatVersion = 1;

    ItemTable items;
    SyncAnchor cursor = SyncAnchor::zero;
    std::int64_t format = formatVersion;

    // Every item not in the trash, in no particular order.
    std::vector<DriveItem> liveItems() const;
    // The item with this id, trashed or not.
    std::optional<DriveItem> item(std::string_view id) const;
    // Live items directly in a space's root, or in a folder (of either space).
    std::vector<DriveItem> children(const ItemRef& of) const;
    // A live child of `in` whose name is canonically equivalent to `name`
    // (composed and decomposed accents match; case matters).
    std::optional<DriveItem> sibling(std::string_view name, const ItemRef& in) const;
    // Where new items go for a space folder or a live folder; none for a file,
    // a trashed folder or an unknown id.
    std::optional<ServerPlace> place(const ItemRef& ref) const;

    // Folds in one change-feed page of `space` that was requested from cursor
    // `from`: its items unless a stored one has a higher version, then its
    // deletions; the space's cursor moves forward only when this index has seen
    // the feed up to `from`, so no gap is ever skipped.
    void apply(const SyncPage& page, Space space, std::int64_t from);
    // The same, moving the page's items into the index instead of copying them.
    void apply(SyncPage&& page, Space space, std::int64_t from);
    // Whether applying the page can change anything: it brings items or
    // deletions, or moves the space's cursor.
    [[nodiscard]] bool isChangedBy(const SyncPage& page, Space space, std::int64_t from) const;
    // Stores one item unless the stored one has a higher version.
    void upsert(DriveItem item);
    void remove(std::string_view id);

    // The index as a file; these four are in item_index_file.cpp, since how
    // the index is stored changes apart from what it holds.

    // The index stored in `file`; an empty index when the file is missing,
    // unreadable, not an index or of another layout. Never throws.
    static ItemIndex load(const std::filesystem::path& file) noexcept;
    // Writes the file atomically, creating its folder (0700) when missing; the
    // file is readable only by the user. Throws std::system_error.
    void save(const std::filesystem::path& file) const;

    // The file's JSON text, and its decoding (throws json::DecodeError).
    std::string encoded() const;
    static ItemIndex decode(const json::Value& value);

    bool operator==(const ItemIndex&) const = default;
};

}  // namespace orvel
