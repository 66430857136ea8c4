// Listing the working set of a 100,000-item index, as the system asks for it
// after every start of the extension, side by side with loading the same
// index file:
//   - WorkingSetEnumeration: WorkingSetEnumerator::enumerateItems through the
//     test host's recording observer, from the start of the call to the
//     finish (the catch-up answered "nothing new" by a transport that answers
//     at once, the snapshot, the parents-first order, every live item handed
//     over in batches of 200), then waiting for its task to end (markSynced);
//   - Load: ItemIndex::load of the index file (the baseline; target: the
//     enumeration within 3x). Counter vs_load on the enumeration: its mean
//     time over the load's mean time, measured in the same run.
// Freeing what the observer kept and the loaded index is not timed.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "common/files/remove_quietly.h"
#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "core/auth/token_manager.h"
#include "core/index/index_store.h"
#include "core/index/item_index.h"
#include "fileprovider/error_mapping.h"
#include "fileprovider/working_set_enumerator.h"
#include "platform/fileprovider/executor.h"
#include "shared/status/shared_state.h"
#include "tests/support/fileprovider/enumerator_host.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::int64_t indexItems = 100'000;

constexpr std::array<std::string_view, 12> words{
    "Quarterly", "report", "Отчёт", "budget", "draft", "final", "meeting", "notes", "Проект", "invoice", "scan", "plan",
};

// One user's drive: a tenth folders, files spread over them, a few in the
// roots, one item in fifty in the trash.
orvel::ItemIndex syntheticIndex() {
    std::mt19937_64 random(indexItems);
    orvel::ItemIndex index;
    index.items.reserve(indexItems);
    std::vector<std::string> folders;
    for (std::int64_t i = 0; i < indexItems; ++i) {
        orvel::DriveItem item;
        item.id = "id-" + std::to_string(random());
        item.space = random() % 4 == 0 ? orvel::Space::shared : orvel::Space::personal;
        if (!folders.empty() && random() % 20 != 0) item.parentId = folders[random() % folders.size()];
        item.name = std::string(words[random() % words.size()]) + " " + std::to_string(i);
        if (i % 10 == 0) {
            item.kind = orvel::ItemKind::folder;
            folders.push_back(item.id);
        } else {
            item.name += ".pdf";
            item.mime = "application/pdf";
            item.size = static_cast<std::int64_t>(random() % 50'000'000);
        }
        item.createdAt = 1'600'000'000'000 + static_cast<std::int64_t>(random() % 100'000'000'000);
        item.updatedAt = *item.createdAt + static_cast<std::int64_t>(random() % 1'000'000'000);
        if (random() % 50 == 0) item.trashedAt = item.updatedAt + 1000;
        item.version = static_cast<std::int64_t>(random() % 100);
        item.role = "owner";
        item.owner = "user" + std::to_string(random() % 40) + "@company.example";
        index.items.assign(std::move(item));
    }
    index.cursor = orvel::SyncAnchor{indexItems, indexItems / 2};
    return index;
}

// The service with nothing new: every change-feed request is answered at
// once with an empty page at the cursor it asked from.
class NothingNewTransport final : public orvel::HTTPTransport {
public:
    orvel::HTTPResponse send(const orvel::HTTPRequest& request) override {
        const auto at = request.url.find("cursor=");
        const auto end = request.url.find('&', at);
        const std::string cursor = request.url.substr(at + 7, end - at - 7);
        return orvel::HTTPResponse{200,
                                   {{"Content-Type", "application/json"}},
                                   R"({"cursor":)" + cursor + R"(,"more":false,"items":[],"deleted":[]})"};
    }
};

const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-working-set-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

struct Fixture {
    std::filesystem::path file = benchFolder() / "index-v1.json";
    std::size_t liveItems = 0;
    Seconds meanLoad{0};

    Fixture() {
        const orvel::ItemIndex index = syntheticIndex();
        liveItems = index.liveItems().size();
        index.save(file);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Everything the working-set enumerator of the extension is built with.
struct Extension {
    std::shared_ptr<orvel::HTTPTransport> transport = std::make_shared<NothingNewTransport>();
    orvel::URL base = orvel::URL::parse("https://drive.example").value();
    orvel::DriveAPI api{base, transport,
                        std::make_shared<orvel::TokenManager>(
                            std::make_shared<orvel::MemoryTokenStorage>(orvel::Tokens{
                                "T", "R", orvel::secondsSince1970(orvel::systemNow()) + 24 * 3600, "client", "drive"}),
                            orvel::OAuthClient(transport, base), orvel::ServerMetadata::fallback(base))};
    std::shared_ptr<orvel::IndexStore> store = std::make_shared<orvel::IndexStore>(fixture().file, api);
    orvel::SharedState status{orvel::Preferences::suite(benchFolder(), "group.bench")};
    orvel::ErrorMapping errors{status, orvel::LocalizationTable()};
    orvel::fp::Executor executor;
};

void BM_Load(benchmark::State& state) {
    Fixture& f = fixture();
    Seconds total{0};
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        orvel::ItemIndex loaded = orvel::ItemIndex::load(f.file);
        total += SteadyClock::now() - start;
        if (loaded.items.size() != static_cast<std::size_t>(indexItems)) state.SkipWithError("load lost items");
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        loaded = orvel::ItemIndex();
        state.ResumeTiming();
    }
    f.meanLoad = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * indexItems);
}

void BM_WorkingSetEnumeration(benchmark::State& state) {
    Fixture& f = fixture();
    Extension extension;
    const auto enumerator = std::make_shared<orvel::WorkingSetEnumerator>(extension.store, extension.errors,
                                                                          extension.status, extension.executor);
    Seconds total{0};
    std::size_t batches = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        orvel::test::EnumeratorHost host(enumerator);
        auto observer = host.enumerateItems();
        if (!observer->waitForFinish() || !extension.executor.waitIdle(std::chrono::seconds(60))) {
            state.SkipWithError("the enumeration did not finish");
            break;
        }
        total += SteadyClock::now() - start;
        state.PauseTiming();
        if (observer->error() || observer->itemCount() != f.liveItems + 2) state.SkipWithError("items went missing");
        batches = observer->batches().size();
        observer.reset();
        state.ResumeTiming();
    }
    const Seconds mean = total / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["live_items"] = static_cast<double>(f.liveItems);
    state.counters["items_calls"] = static_cast<double>(batches);
    if (f.meanLoad.count() > 0) state.counters["vs_load"] = mean / f.meanLoad;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.liveItems));
}

// The load runs first, so that the enumeration can be set beside it.
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkingSetEnumeration)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvel::removeAllQuietly(benchFolder());
    return 0;
}
