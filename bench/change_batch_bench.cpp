// Ordering and merging of change batches at 10k, 100k and 1M items, for three
// tree shapes. Per-item time (the items_per_second counter) must stay flat
// from 10k to 1M: the work is linear in the number of items.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/sync/change_batch.h"

namespace {

using orvel::DriveItem;

enum Shape { flat, deepChain, wide };

DriveItem makeItem(std::int64_t index, std::optional<std::int64_t> parent) {
    DriveItem item;
    item.id = "item-" + std::to_string(index);
    if (parent) item.parentId = "item-" + std::to_string(*parent);
    item.kind = orvel::ItemKind::folder;
    item.name = "Folder " + std::to_string(index);
    item.version = index;
    return item;
}

// Children are listed before their parents, the order that makes the ordering work hardest.
std::vector<DriveItem> makeItems(Shape shape, std::int64_t count) {
    std::vector<DriveItem> items;
    items.reserve(count);
    std::mt19937_64 random(42);
    for (std::int64_t i = count - 1; i >= 0; --i) {
        std::optional<std::int64_t> parent;
        switch (shape) {
            case flat: break;
            case deepChain:
                if (i > 0) parent = i - 1;
                break;
            // Every item hangs under one of the first hundred folders, or under a random earlier item.
            case wide:
                if (i > 0) parent = i < 100 ? 0 : static_cast<std::int64_t>(random() % i);
                break;
        }
        items.push_back(makeItem(i, parent));
    }
    return items;
}

// Callers hand over lists they built for the purpose (a page, the live items), so the items are moved.
void BM_ParentFirst(benchmark::State& state) {
    const auto items = makeItems(static_cast<Shape>(state.range(0)), state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto input = items;
        state.ResumeTiming();
        auto ordered = orvel::parentFirst(std::move(input));
        benchmark::DoNotOptimize(ordered);
        state.PauseTiming();
        ordered = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_Merge(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const std::int64_t count = state.range(1);
    auto items = makeItems(shape, count);
    // The later batch updates every other item of the first half and deletes a tenth of the rest.
    std::vector<DriveItem> laterUpdates;
    std::vector<std::string> laterDeletions;
    for (std::int64_t i = 0; i < count; ++i) {
        if (i < count / 2 && i % 2 == 0) laterUpdates.push_back(items[i]);
        if (i >= count / 2 && i % 10 == 0) laterDeletions.push_back(items[i].id);
    }
    const orvel::ChangeBatch earlier(items, {});
    const orvel::ChangeBatch later(laterUpdates, laterDeletions);
    for (auto _ : state) {
        state.PauseTiming();
        orvel::ChangeBatch batch = earlier;
        state.ResumeTiming();
        batch.merge(later);
        benchmark::DoNotOptimize(batch);
        state.PauseTiming();
        batch = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void shapesAndSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"shape", "items"});
    for (int shape : {flat, deepChain, wide}) {
        for (std::int64_t count : {10'000, 100'000, 1'000'000}) benchmark->Args({shape, count});
    }
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ParentFirst)->Apply(shapesAndSizes);
BENCHMARK(BM_Merge)->Apply(shapesAndSizes);

}  // namespace

BENCHMARK_MAIN();
