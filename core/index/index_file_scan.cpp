#include "core/index/index_file_scan.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

#include "common/files/padded_file.h"
#include "core/index/item_index.h"
#include "core/sync/sync_anchor.h"

namespace orvel {

std::optional<IndexFileScan> IndexFileScan::open(const std::filesystem::path& file) noexcept {
    try {
        std::optional<json::Document> document;
        {
            std::optional<simdjson::padded_string> text = readPaddedFile(file);
            if (!text) return std::nullopt;
            // The document holds its own copy of every text: the file's bytes go now.
            document.emplace(json::Document::parsePadded(*text));
        }
        const json::Object root = document->root().object();
        if (root.required("format").int64() != ItemIndex::formatVersion) return std::nullopt;
        static_cast<void>(SyncAnchor::decode(root.required("cursor")));
        const json::Object items = root.required("items").object();
        return IndexFileScan(std::move(*document), items);
    } catch (...) {
        // A damaged or foreign file behaves like no file (memory exhaustion included).
        return std::nullopt;
    }
}

bool IndexFileScan::repeatsAKey() const {
    // Sorted by hash, equal keys end up side by side; keys are compared only
    // when their hashes are equal.
    std::vector<std::pair<std::size_t, std::string_view>> keys;
    keys.reserve(items_.size());
    for (auto [key, value] : items_) keys.emplace_back(std::hash<std::string_view>{}(key), key);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

std::map<std::string, DriveItem, std::less<>> IndexFileScan::itemsUnder(
    const std::vector<std::string_view>& keys) const {
    std::map<std::string, DriveItem, std::less<>> found;
    if (keys.empty()) return found;
    const std::unordered_set<std::string_view> wanted(keys.begin(), keys.end());
    for (auto [key, value] : items_) {
        if (wanted.contains(key)) found.insert_or_assign(std::string(key), DriveItemView::decode(value).item());
    }
    return found;
}

}  // namespace orvel
