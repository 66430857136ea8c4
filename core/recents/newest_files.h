#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/text/unicode.h"
#include "core/model/item_kind.h"

namespace orvel {

// The `limit` newest live files (never folders) of the items offered one at a
// time, newest first; equal update times put the greater id first, so the
// order holds from one reload to the next. A bounded heap: one pass over the
// items, nothing kept but the newest. `Kept` is a pointer to a DriveItem or a
// DriveItemView held by value.
template <typename Kept>
class NewestFiles {
public:
    explicit NewestFiles(std::size_t limit) : limit_(limit) {}

    // Copies `kept` only when it is kept.
    void offer(const Kept& kept) {
        const auto& item = itemOf(kept);
        if (limit_ == 0 || item.isTrashed() || item.kind != ItemKind::file) return;
        // With `newer` as the order, the heap's top is the oldest file kept so far.
        if (heap_.size() < limit_) {
            heap_.push_back(kept);
            std::push_heap(heap_.begin(), heap_.end(), newer);
        } else if (newer(kept, heap_.front())) {
            std::pop_heap(heap_.begin(), heap_.end(), newer);
            heap_.back() = kept;
            std::push_heap(heap_.begin(), heap_.end(), newer);
        }
    }

    [[nodiscard]] std::vector<Kept> newestFirst() && {
        std::sort_heap(heap_.begin(), heap_.end(), newer);
        return std::move(heap_);
    }

private:
    static const auto& itemOf(const Kept& kept) {
        if constexpr (std::is_pointer_v<Kept>) {
            return *kept;
        } else {
            return kept;
        }
    }
    static bool newer(const Kept& a, const Kept& b) {
        const auto& first = itemOf(a);
        const auto& second = itemOf(b);
        if (first.updatedAt != second.updatedAt) return first.updatedAt > second.updatedAt;
        return unicode::compareComposed(first.id, second.id) > 0;
    }

    std::size_t limit_;
    std::vector<Kept> heap_;
};

}  // namespace orvel
