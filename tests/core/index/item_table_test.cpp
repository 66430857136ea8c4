#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/index/item_table.h"

namespace orvel {
namespace {

DriveItem itemNamed(std::string id, std::string name) {
    return DriveItem{.id = std::move(id), .name = std::move(name)};
}

// Random assignments and removals over a small id space (long probe runs, many
// moves of the last entry) must agree with an ordinary map at every step.
TEST(ItemTable, AgreesWithAMapUnderRandomChanges) {
    std::mt19937 random(1234);
    ItemTable table;
    std::map<std::string, std::string> expected;
    for (int step = 0; step < 20'000; ++step) {
        // Short and long ids: short ones live inside the string, long ones on the heap.
        const int n = static_cast<int>(random() % 300);
        const std::string id = n % 2 ? std::to_string(n) : "a-long-identifier-on-the-heap-" + std::to_string(n);
        if (random() % 3 == 0) {
            EXPECT_EQ(table.erase(id), expected.erase(id) == 1);
        } else {
            const std::string name = "v" + std::to_string(step);
            table.assign(id, itemNamed(id, name));
            expected[id] = name;
        }
        if (step % 1000 == 0 || step > 19'900) {
            ASSERT_EQ(table.size(), expected.size());
            for (int k = 0; k < 300; ++k) {
                const std::string probe =
                    k % 2 ? std::to_string(k) : "a-long-identifier-on-the-heap-" + std::to_string(k);
                auto it = expected.find(probe);
                const DriveItem* found = table.find(probe);
                ASSERT_EQ(found != nullptr, it != expected.end()) << probe << " at step " << step;
                if (found) {
                    EXPECT_EQ(found->name, it->second);
                }
            }
            std::map<std::string, std::string> walked;
            for (const auto& entry : table) walked[entry.id()] = entry.item().name;
            EXPECT_EQ(walked, expected);
        }
    }
}

TEST(ItemTable, ComparesRegardlessOfOrderAndLooksUpMisses) {
    ItemTable a, b;
    a.assign("x", itemNamed("x", "1"));
    a.assign("y", itemNamed("y", "2"));
    b.assign("y", itemNamed("y", "2"));
    b.assign("x", itemNamed("x", "1"));
    EXPECT_EQ(a, b);
    b.assign("x", itemNamed("x", "changed"));
    EXPECT_FALSE(a == b);

    ItemTable empty;
    EXPECT_EQ(empty.find("x"), nullptr);
    EXPECT_FALSE(empty.erase("x"));
    EXPECT_THROW(empty.at("x"), std::out_of_range);
    EXPECT_EQ(a.at("y").name, "2");
    EXPECT_FALSE(a == empty);
}

// The index store grows a copy outside its lock so that changes under the lock
// never move the whole table: up to its capacity, nothing may move.
TEST(ItemTable, ACopyWithRoomTakesThatManyItemsWithoutMovingAny) {
    for (std::size_t stored : {0u, 5u, 300u}) {
        ItemTable original;
        for (std::size_t i = 0; i < stored; ++i) original.assign(itemNamed("old" + std::to_string(i), "n"));
        for (std::size_t capacity : {std::size_t{0}, stored, stored + 1, 3 * stored + 40}) {
            ItemTable copy(original, capacity);
            EXPECT_EQ(copy, original);
            ASSERT_GE(copy.capacity(), std::max(capacity, stored));

            const DriveItem* first = copy.empty() ? nullptr : copy.find("old0");
            std::size_t added = 0;
            while (copy.size() < copy.capacity()) copy.assign(itemNamed("new" + std::to_string(added++), "n"));
            if (first != nullptr) {
                EXPECT_EQ(copy.find("old0"), first) << stored << " items, room for " << capacity;
            }
            for (std::size_t i = 0; i < added; ++i) EXPECT_TRUE(copy.contains("new" + std::to_string(i)));
            EXPECT_EQ(original.size(), stored) << "the original is untouched";
        }
    }
}

}  // namespace
}  // namespace orvel
