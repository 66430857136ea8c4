#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "core/index/item_index.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

constexpr int itemCount = 3000;

// Generation g: every item at version g and both cursors at g, so a load that
// mixes two generations, or stops early, shows.
ItemIndex generation(std::int64_t g) {
    ItemIndex index;
    index.items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        index.items.assign(DriveItem{.id = "item-" + std::to_string(i),
                                     .parentId = "folder-" + std::to_string(i / 10),
                                     .name = "Quarterly report " + std::to_string(i) + ".xlsx",
                                     .size = i * 1000,
                                     .mime = "application/vnd.ms-excel",
                                     .updatedAt = 1'700'000'000'000 + i,
                                     .version = g,
                                     .owner = "anna.lee@example.com"});
    }
    index.cursor = SyncAnchor{g, g};
    return index;
}

// The generation a loaded index holds; fails the test when it is not one whole generation.
std::int64_t checkedGeneration(const ItemIndex& loaded) {
    const std::int64_t g = loaded.cursor.personal;
    EXPECT_EQ(loaded.items.size(), static_cast<std::size_t>(itemCount));
    EXPECT_EQ(loaded.cursor.shared, g);
    for (const auto& entry : loaded.items) {
        if (entry.item().version != g) {
            ADD_FAILURE() << "item " << entry.id() << " has version " << entry.item().version << " in generation " << g;
            break;
        }
    }
    return g;
}

[[noreturn]] void saveForever(const std::filesystem::path& path, std::int64_t first) {
    try {
        for (std::int64_t g = first;; ++g) generation(g).save(path);
    } catch (...) {
        ::_exit(1);
    }
}

// A writer killed at any moment of a save never leaves a file that a reader
// sees partly written: every load is one whole generation, and generations only grow.
TEST(ItemIndexCrashSafety, ReadersSeeWholeFilesWhileTheWriterIsKilled) {
    test::TempFolder folder;
    const auto path = folder / "FileProvider" / "index-v1.json";
    generation(0).save(path);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::int64_t seen = 0;

    for (int round = 1; round <= 12 && !HasFailure(); ++round) {
        const std::int64_t first = round * 1'000'000;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever(path, first);

        // Wait for this writer's first complete save, then let it run on for a
        // random number of loads so the kill lands anywhere in a save.
        int loads = 0;
        while (seen < first && loads < 200'000 && !HasFailure()) {
            seen = checkedGeneration(ItemIndex::load(path));
            ++loads;
        }
        EXPECT_GE(seen, first) << "the writer never finished a save";
        for (int extra = std::uniform_int_distribution(0, 20)(random); extra > 0; --extra) {
            const std::int64_t g = checkedGeneration(ItemIndex::load(path));
            EXPECT_GE(g, seen);
            seen = g;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        const std::int64_t last = checkedGeneration(ItemIndex::load(path));
        EXPECT_GE(last, seen);
        seen = last;
    }
}

}  // namespace
}  // namespace orvel
