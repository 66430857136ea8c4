#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json/json_reader.h"
#include "core/model/drive_item.h"
#include "core/model/drive_item_view.h"

namespace orvel {

// The index file parsed once and read where it lies, for a reader that wants a
// few facts of every item rather than the index itself (the application's
// summary): no item is copied out of the parsed text unless asked for. The
// file is taken by the rules of ItemIndex::load, which it never changes.
class IndexFileScan {
public:
    // One stored item: the key it is stored under (normally its own id) and
    // its members.
    struct Stored {
        std::string_view key;
        DriveItemView item;
    };

    // The parsed file; none when it is missing or unreadable, is not JSON, or
    // is not an index of this layout (what ItemIndex::load reads as an empty
    // index, as it does a file with an item that does not decode: see
    // forEachItem). Never throws.
    [[nodiscard]] static std::optional<IndexFileScan> open(const std::filesystem::path& file) noexcept;

    // How many items the file stores, a repeated key counted each time.
    [[nodiscard]] std::size_t size() const { return items_.size(); }

    // Visits every stored item in the file's order. Throws json::DecodeError
    // at the first item that does not decode: the whole file then reads as an
    // empty index.
    template <typename Visit>
    void forEachItem(Visit&& visit) const {
        for (auto [key, value] : items_) visit(Stored{key, DriveItemView::decode(value)});
    }

    // Whether some key is stored more than once (only in a file written by
    // hand): the index holds the last item under it, in the first one's place.
    [[nodiscard]] bool repeatsAKey() const;

    // The items stored under `keys`, by key (the last one under a repeated
    // key); a key that stores nothing is left out. Throws json::DecodeError
    // when one of them does not decode.
    [[nodiscard]] std::map<std::string, DriveItem, std::less<>> itemsUnder(
        const std::vector<std::string_view>& keys) const;

private:
    IndexFileScan(json::Document document, json::Object items) : document_(std::move(document)), items_(items) {}

    json::Document document_;
    // The "items" member; points into `document_`.
    json::Object items_;
};

}  // namespace orvel
