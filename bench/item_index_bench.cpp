// The item index at 10k, 100k and 1M items, measured beside what the machine
// can do at best with the same file:
//   - Load (read and decode) against a bare simdjson DOM parse (target: within 3x);
//   - Save (encode, write, fsync, rename) against writing the same bytes with
//     write and fsync (target: within 8x);
//   - apply of a 1,000-item page, children(of:), liveItems and the 20 newest
//     recents at 100k items;
//   - heap and resident memory per item at 100k items (target: under 1 KB).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "common/files/remove_quietly.h"
#include "core/index/item_index.h"
#include "core/recents/recents.h"

namespace {

using orvel::DriveItem;
using orvel::ItemIndex;

constexpr std::array<std::string_view, 16> words{
    "Quarterly", "report",  "Отчёт",   "budget", "draft", "final", "meeting", "notes",
    "Проект",    "invoice", "summary", "photo",  "scan",  "plan",  "review",  "Договор",
};

struct FileType {
    std::string_view extension;
    std::string_view mime;
};

constexpr std::array<FileType, 10> fileTypes{{
    {".pdf", "application/pdf"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".jpg", "image/jpeg"},
    {".png", "image/png"},
    {".txt", "text/plain"},
    {".mp4", "video/mp4"},
    {".zip", "application/zip"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".md", "text/markdown"},
}};

std::string randomID(std::mt19937_64& random) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string id(24, '0');
    for (char& c : id) c = hex[random() % 16];
    return id;
}

std::string owner(std::size_t n) { return "user" + std::to_string(n) + ".name@company.example"; }

// One user's drive: a tenth folders, files spread over them, a few in the roots.
ItemIndex syntheticIndex(std::int64_t count) {
    std::mt19937_64 random(count);
    ItemIndex index;
    index.items.reserve(count);
    std::vector<std::string> folders;
    for (std::int64_t i = 0; i < count; ++i) {
        DriveItem item;
        item.id = randomID(random);
        item.space = random() % 4 == 0 ? orvel::Space::shared : orvel::Space::personal;
        if (!folders.empty() && random() % 20 != 0) item.parentId = folders[random() % folders.size()];
        item.name = std::string(words[random() % words.size()]) + " " + std::string(words[random() % words.size()]) +
                    " " + std::to_string(random() % 1000);
        if (i % 10 == 0) {
            item.kind = orvel::ItemKind::folder;
            folders.push_back(item.id);
        } else {
            const FileType& type = fileTypes[random() % fileTypes.size()];
            item.name += type.extension;
            item.mime = std::string(type.mime);
            item.size = static_cast<std::int64_t>(random() % 50'000'000);
        }
        item.createdAt = 1'600'000'000'000 + static_cast<std::int64_t>(random() % 100'000'000'000);
        item.updatedAt = *item.createdAt + static_cast<std::int64_t>(random() % 1'000'000'000);
        if (random() % 50 == 0) item.trashedAt = item.updatedAt + 1000;
        item.version = static_cast<std::int64_t>(random() % 100);
        item.role = random() % 3 == 0 ? "editor" : "owner";
        item.owner = owner(random() % 40);
        item.createdBy = "User " + std::to_string(random() % 40);
        index.items.assign(std::move(item));
    }
    index.cursor = orvel::SyncAnchor{count, count / 2};
    return index;
}

const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-index-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

struct Fixture {
    ItemIndex index;
    std::filesystem::path file;
    std::string bytes;
};

// Built once per size and kept for the whole run.
const Fixture& fixture(std::int64_t count) {
    static std::map<std::int64_t, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[count];
    if (!slot) {
        slot = std::make_unique<Fixture>();
        slot->index = syntheticIndex(count);
        slot->file = benchFolder() / ("index-" + std::to_string(count) + ".json");
        slot->index.save(slot->file);
        slot->bytes = slot->index.encoded();
    }
    return *slot;
}

void fileCounters(benchmark::State& state, const Fixture& f) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
    state.counters["file_MB"] = static_cast<double>(f.bytes.size()) / 1e6;
}

void BM_Load(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        ItemIndex loaded = ItemIndex::load(f.file);
        if (loaded.items.size() != f.index.items.size()) state.SkipWithError("load lost items");
        benchmark::DoNotOptimize(loaded);
        // Freeing the index is part of its holder's life, not of the load.
        state.PauseTiming();
        loaded = ItemIndex();
        state.ResumeTiming();
    }
    fileCounters(state, f);
}

void readAndParse(simdjson::dom::parser& parser, const Fixture& f, benchmark::State& state) {
    auto text = simdjson::padded_string::load(f.file.string());
    simdjson::dom::element root;
    if (parser.parse(text.value()).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
}

// Baseline: the same file read into a padded buffer and parsed into a DOM,
// nothing decoded, with one parser kept warm over all iterations (its buffers
// are reused, so no fresh memory is touched for the DOM).
void BM_BareReadAndParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    simdjson::dom::parser parser;
    for (auto _ : state) readAndParse(parser, f, state);
    fileCounters(state, f);
}

// The same with a new parser per file, as a program that loads the file now
// and then must do so as not to keep the DOM's memory between loads.
void BM_BareReadAndParseOneShot(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        simdjson::dom::parser parser;
        readAndParse(parser, f, state);
    }
    fileCounters(state, f);
}

void BM_Save(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const auto target = benchFolder() / "saved.json";
    for (auto _ : state) f.index.save(target);
    fileCounters(state, f);
}

// Baseline: the already encoded bytes written over a file with write and fsync.
void BM_BareWriteAndSync(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const auto target = benchFolder() / "raw.json";
    for (auto _ : state) {
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::string_view rest = f.bytes;
        while (!rest.empty()) {
            ssize_t written = ::write(fd, rest.data(), rest.size());
            if (written <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::fsync(fd);
        ::close(fd);
    }
    fileCounters(state, f);
}

// A page of 1,000 items: 900 changed existing items, 100 new ones, 50 deletions
// of ids the index does not hold. Applying it again does the same work.
void BM_Apply1000ItemPage(benchmark::State& state) {
    ItemIndex index = fixture(state.range(0)).index;
    std::mt19937_64 random(7);
    orvel::SyncPage page;
    page.cursor = index.cursor.personal + 1;
    for (const auto& entry : index.items) {
        if (page.items.size() == 900) break;
        DriveItem changed = entry.item();
        changed.name += " (2)";
        changed.version += 1;
        page.items.push_back(std::move(changed));
    }
    for (int i = 0; i < 100; ++i) {
        DriveItem added = page.items[i];
        added.id = randomID(random);
        page.items.push_back(std::move(added));
    }
    for (int i = 0; i < 50; ++i) page.deleted.push_back(randomID(random));
    for (auto _ : state) {
        index.apply(page, orvel::Space::personal, index.cursor.personal);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_Children(benchmark::State& state) {
    const ItemIndex& index = fixture(state.range(0)).index;
    // The folder with the most children, like a busy shared folder.
    std::map<std::string, int> counts;
    for (const auto& entry : index.items) {
        if (entry.item().parentId) ++counts[*entry.item().parentId];
    }
    auto busiest = std::max_element(counts.begin(), counts.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
    const orvel::ItemRef folder = orvel::ItemRef::item(busiest->first);
    std::size_t found = 0;
    for (auto _ : state) {
        auto children = index.children(folder);
        found = children.size();
        benchmark::DoNotOptimize(children);
    }
    state.counters["children"] = static_cast<double>(found);
}

void BM_LiveItems(benchmark::State& state) {
    const ItemIndex& index = fixture(state.range(0)).index;
    for (auto _ : state) {
        auto live = index.liveItems();
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecentsNewest20(benchmark::State& state) {
    const ItemIndex& index = fixture(state.range(0)).index;
    const std::vector<std::string> labels{"конфликт", "münaqişə", "conflict", "Konflikt"};
    for (auto _ : state) {
        auto entries = orvel::Recents::entries(index, 20, labels);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Small allocations in the heap plus large ones mapped on their own.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Memory held by a loaded index, per item: heap in use (exact) and resident
// set growth (includes allocator slack).
void BM_MemoryPerItem(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    double heapPerItem = 0, residentPerItem = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const std::size_t heapBefore = heapInUse(), residentBefore = residentBytes();
        ItemIndex loaded = ItemIndex::load(f.file);
        ::malloc_trim(0);
        const std::size_t heapAfter = heapInUse(), residentAfter = residentBytes();
        const auto items = static_cast<double>(loaded.items.size());
        heapPerItem = static_cast<double>(heapAfter - heapBefore) / items;
        residentPerItem = (static_cast<double>(residentAfter) - static_cast<double>(residentBefore)) / items;
    }
    state.counters["heap_B_per_item"] = heapPerItem;
    state.counters["rss_B_per_item"] = residentPerItem;
}

BENCHMARK(BM_Load)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadAndParse)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadAndParseOneShot)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWriteAndSync)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Apply1000ItemPage)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Children)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveItems)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecentsNewest20)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryPerItem)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvel::removeAllQuietly(benchFolder());
    return 0;
}
