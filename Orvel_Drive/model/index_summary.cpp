#include "Orvel_Drive/model/index_summary.h"

#include <array>
#include <utility>

#include "core/index/index_file_scan.h"
#include "core/recents/newest_files.h"
#include "core/recents/recents.h"

namespace orvel::app {
namespace {

// The summary made while the parsed file is walked once: counts, the e-mail
// and the newest files as views into the file, then the newest files' parent
// folders looked up in a second walk over the keys. Throws json::DecodeError
// when an item does not decode.
IndexSummary summarizeScan(const IndexFileScan& scan, const std::vector<std::string>& conflictLabels) {
    std::array<std::int64_t, allSpaces.size()> live{};
    std::optional<std::string> email;
    NewestFiles<DriveItemView> newest(recentsLimit);
    scan.forEachItem([&](const IndexFileScan::Stored& stored) {
        const DriveItemView& item = stored.item;
        if (!item.isTrashed()) ++live[static_cast<std::size_t>(item.space)];
        if (!email) {
            if (std::optional<std::string_view> owner = Recents::accountOwner(item)) email = std::string(*owner);
        }
        newest.offer(item);
    });
    const std::vector<DriveItemView> files = std::move(newest).newestFirst();

    std::vector<std::string_view> parentKeys;
    for (const DriveItemView& file : files) {
        if (file.parentId) parentKeys.push_back(*file.parentId);
    }
    const auto parents = scan.itemsUnder(parentKeys);

    IndexSummary summary;
    for (const DriveItemView& file : files) {
        const auto parent = file.parentId ? parents.find(*file.parentId) : parents.end();
        summary.recents.push_back(
            Recents::entry(file.item(), parent == parents.end() ? nullptr : &parent->second, conflictLabels));
    }
    for (Space space : allSpaces) {
        if (const std::int64_t count = live[static_cast<std::size_t>(space)]) summary.counts[space] = count;
    }
    summary.accountEmail = std::move(email);
    return summary;
}

}  // namespace

std::map<Space, std::int64_t> countsBySpace(const ItemIndex& index) {
    std::map<Space, std::int64_t> counts;
    for (const ItemTable::Entry& entry : index.items) {
        if (!entry.item().isTrashed()) ++counts[entry.item().space];
    }
    return counts;
}

IndexSummary summarize(const ItemIndex& index, const std::vector<std::string>& conflictLabels) {
    return IndexSummary{
        .recents = Recents::entries(index, recentsLimit, conflictLabels),
        .counts = countsBySpace(index),
        .accountEmail = Recents::accountEmail(index),
    };
}

IndexSummary readIndexSummary(const std::filesystem::path& file, const std::vector<std::string>& conflictLabels) {
    std::optional<IndexFileScan> scan = IndexFileScan::open(file);
    if (!scan) return IndexSummary();
    try {
        if (scan->repeatsAKey()) {
            // Only a file written by hand repeats a key: the index's own rules
            // say which item stands where then. Rare enough to read it twice.
            scan.reset();
            return summarize(ItemIndex::load(file), conflictLabels);
        }
        return summarizeScan(*scan, conflictLabels);
    } catch (...) {
        // An item that does not decode spoils the whole file, as it does the
        // index's load (memory exhaustion included).
        return IndexSummary();
    }
}

}  // namespace orvel::app
