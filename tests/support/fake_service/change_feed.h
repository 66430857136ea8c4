#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvel::fake {

// The change feed of the fake drive, by space and in the order of the drive's
// change sequence: each item once, at its latest change, and each removal for
// good. A page is found by one lookup of its cursor, so it costs about the
// page, not the drive. Not thread-safe: the drive's lock guards it.
class ChangeFeed {
public:
    struct Change {
        std::int64_t at = 0;  // the drive's change sequence number
        std::string id;
        bool removed = false;  // removed for good rather than changed
    };
    struct Slice {
        std::vector<const Change*> changes;  // valid until the feed changes
        bool more = false;                   // further changes follow the slice
    };

    void add(const std::string& space, Change change);
    // Drops the change made at `at`: the item changed again or was removed.
    void drop(const std::string& space, std::int64_t at);
    // Up to `limit` changes of `space` made after `cursor`, in order.
    [[nodiscard]] Slice after(const std::string& space, std::int64_t cursor, std::size_t limit) const;

private:
    std::map<std::string, std::map<std::int64_t, Change>, std::less<>> bySpace_;
};

}  // namespace orvel::fake
