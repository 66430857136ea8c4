// What the mount costs as the change and the drive grow, side by side with
// what it stands for. Each case signs a drive in on the fake service
// (127.0.0.1, real libcurl transport) and mounts it for real
// (`OrvelDriveFileProvider mount DIR`, a kernel FUSE mount):
//   - SmallFiles: create, write and close 1,000 small files through the mount,
//     then the same on the local disk (target: within 5x); and the time until
//     all 1,000 are on the service, then one process sending the same
//     creations one after another straight through the extension, its
//     tokens read from the keyring as the mount's are (target: within 1.5x;
//     with tokens held in memory for reference). Counters mount_s, local_s,
//     vs_local, on_service_s, direct_s, in_memory_s, vs_direct;
//   - MountStart/N: N items on the service (a tenth folders), nothing local
//     yet: from starting the mount until it serves, then the index catch-up
//     alone in this process, its tokens read from the keyring as the
//     mount's are (target at 100,000: within 1.5x; with tokens held in
//     memory for reference). Counters start_s, catch_up_s,
//     in_memory_catch_up_s, vs_catch_up, start_us_per_item; after the last
//     size, the cost per item from the smallest to the largest drive
//     (target: grows less than 2x);
//   - FirstFind/N: `find` over a tree of 10,000 entries in 1,000 folders the
//     mount has never listed, in a drive of N items, until the mount has
//     listed every folder `find` opened; counter ms_per_folder (target: the
//     cost per folder at 100,000 items within 1.5x of that at 10,000).
// Every counter `target_met` is 1 when the target is met; a summary follows
// the table. Run it inside scripts/test-session (the program reads its
// tokens from the keyring), as a user allowed to mount with FUSE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/side_by_side.h"
#include "bench/signed_in_drive.h"
#include "core/index/index_store.h"
#include "fileprovider/host/extension_client.h"

namespace {

namespace fs = std::filesystem;
using orvel::bench::Clock;
using orvel::bench::conclude;
using orvel::bench::formatted;
using orvel::bench::outcomes;
using orvel::bench::printOutcomes;
using orvel::bench::secondsSince;
using orvel::bench::SignedInDrive;
using orvel::fake::FakeDrive;
using orvel::fake::FakeItem;

constexpr int smallFiles = 1'000;
constexpr int writeRounds = 3;
constexpr int treeFolders = 1'000;
constexpr int treeEntries = 10'000;

constexpr double localTarget = 5.0;
constexpr double directTarget = 1.5;
constexpr double catchUpTarget = 1.5;
constexpr double perItemGrowthTarget = 2.0;
constexpr double perFolderGrowthTarget = 1.5;

template <typename Check>
bool waitFor(Check done, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A drive of `items` items: a tenth folders, files spread over them, a
// quarter in the shared space.
void seedDrive(FakeDrive& drive, std::size_t items) {
    std::mt19937_64 random(items);
    std::map<std::string, std::vector<std::string>> folders;
    for (std::size_t i = 0; i < items; ++i) {
        const std::string space = random() % 4 == 0 ? orvel::fake::sharedSpace : orvel::fake::personalSpace;
        std::vector<std::string>& spaceFolders = folders[space];
        std::optional<std::string> parent;
        if (!spaceFolders.empty() && random() % 20 != 0) parent = spaceFolders[random() % spaceFolders.size()];
        const std::string name = "Item " + std::to_string(i);
        if (i % 10 == 0) {
            spaceFolders.push_back(drive.addFolder(space, name, parent).id);
        } else {
            drive.addFile(space, name + ".txt", "x", parent, "text/plain");
        }
    }
}

std::string smallName(int index) { return formatted("f%04d.txt", index); }
std::string smallContents(int index) { return "small file " + std::to_string(index) + "\n"; }

// Creates, writes and closes the small files in `folder`; the seconds it took.
double writeSmallFiles(const fs::path& folder) {
    const auto start = Clock::now();
    for (int index = 0; index < smallFiles; ++index) {
        const std::string bytes = smallContents(index);
        const int descriptor =
            ::open((folder / smallName(index)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor < 0 || ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::system_error(errno, std::generic_category(), "write " + smallName(index));
        }
        ::close(descriptor);
    }
    return secondsSince(start);
}

// How many of the small files the service holds in `folder`, with their bytes.
int smallFilesOnService(orvel::fake::FakeDriveService& service, const std::string& folder) {
    int found = 0;
    for (const FakeItem& item : service.drive().items()) {
        if (item.parentId != folder || item.isTrashed() || !item.name.starts_with("f")) continue;
        const int index = std::stoi(item.name.substr(1, 4));
        if (service.drive().contents(item.id) == smallContents(index)) ++found;
    }
    return found;
}

// The same files through bindfs, a FUSE mount that passes everything to a
// local folder, when it is installed: what any FUSE file system pays here.
std::optional<double> passthroughWrite(const fs::path& work, int round) {
    if (!fs::exists("/usr/bin/bindfs")) return std::nullopt;
    const fs::path source = work / ("passthrough source " + std::to_string(round));
    const fs::path mounted = work / ("passthrough " + std::to_string(round));
    fs::create_directories(source);
    fs::create_directories(mounted);
    if (orvel::test::runProcess("/usr/bin/bindfs", {source.string(), mounted.string()}).exitCode != 0) {
        return std::nullopt;
    }
    std::optional<double> seconds;
    try {
        seconds = writeSmallFiles(mounted);
    } catch (const std::exception&) {
        // No reference then.
    }
    static_cast<void>(orvel::test::runProcess("/usr/bin/fusermount3", {"-u", mounted.string()}));
    return seconds;
}

// Sends the small files of the first local round into the service folder
// `folder` one creation after another through an extension of this process
// over `api`; the seconds it took, or -1 when not all arrived.
double sendDirectly(SignedInDrive& drive, orvel::DriveAPI api, const std::string& folder, const std::string& name) {
    auto store = std::make_shared<orvel::IndexStore>(drive.work() / (name + " index.json"), api);
    store->catchUpAll();
    const std::shared_ptr<orvel::FileProviderExtension> extension = drive.extension(store, std::move(api), name);
    orvel::host::CancelTimer timer(std::nullopt);
    const fs::path contents = drive.work() / "local 0";
    const auto start = Clock::now();
    for (int index = 0; index < smallFiles; ++index) {
        orvel::fp::TemplateItem item;
        item.parentIdentifier = folder;
        item.name = smallName(index);
        item.type = orvel::fp::ContentType::fromFilename(item.name).value_or(orvel::fp::ContentType::data());
        static_cast<void>(orvel::host::ExtensionClient(*extension, timer, Clock::now() + std::chrono::minutes(1))
                              .createItem(item,
                                          orvel::fp::ChangedField::contents | orvel::fp::ChangedField::filename |
                                              orvel::fp::ChangedField::parentItemIdentifier,
                                          contents / smallName(index)));
    }
    const double seconds = secondsSince(start);
    extension->invalidate();
    static_cast<void>(extension->waitIdle(std::chrono::seconds(30)));
    return smallFilesOnService(drive.service(), folder) == smallFiles ? seconds : -1;
}

void BM_SmallFiles(benchmark::State& state) {
    std::string directFolder;
    std::string inMemoryFolder;
    SignedInDrive drive([&](FakeDrive& seeded) {
        directFolder = seeded.addFolder("personal", "Direct").id;
        inMemoryFolder = seeded.addFolder("personal", "In memory").id;
    });
    drive.mount();
    double mountTime = 0;
    double localTime = 0;
    double onServiceTime = 0;
    double directTime = 0;
    double inMemoryTime = 0;
    std::optional<double> passthroughTime;
    for (auto _ : state) {
        // The writes are timed a few rounds over (each into a folder of its
        // own) and the quickest round counts: the machine is shared.
        mountTime = localTime = std::numeric_limits<double>::max();
        for (int round = 0; round < writeRounds; ++round) {
            const fs::path mounted = drive.personal() / ("Round " + std::to_string(round));
            const fs::path local = drive.work() / ("local " + std::to_string(round));
            fs::create_directory(mounted);
            fs::create_directory(local);
            const auto start = Clock::now();
            mountTime = std::min(mountTime, writeSmallFiles(mounted));
            if (round == 0) {
                const std::optional<FakeItem> folder = drive.serviceFolder("Round 0");
                if (!folder || !waitFor([&] { return smallFilesOnService(drive.service(), folder->id) == smallFiles; },
                                        std::chrono::minutes(10))) {
                    return state.SkipWithError("the files did not all reach the service");
                }
                onServiceTime = secondsSince(start);
            }
            localTime = std::min(localTime, writeSmallFiles(local));
            if (const std::optional<double> passthrough = passthroughWrite(drive.work(), round)) {
                passthroughTime = std::min(passthroughTime.value_or(*passthrough), *passthrough);
            }
        }

        // One process, one creation after another, straight through the
        // extension: its tokens read from the keyring for every request, as
        // the mount's are (the target), and for reference held in memory.
        directTime = sendDirectly(drive, drive.keyringAPI(), directFolder, "Direct");
        inMemoryTime = sendDirectly(drive, drive.api(), inMemoryFolder, "In memory");
        if (directTime < 0 || inMemoryTime < 0) {
            return state.SkipWithError("the direct creations did not all reach the service");
        }
        state.SetIterationTime(mountTime);
    }
    state.counters["mount_s"] = mountTime;
    state.counters["local_s"] = localTime;
    state.counters["vs_local"] = mountTime / localTime;
    state.counters["on_service_s"] = onServiceTime;
    state.counters["direct_s"] = directTime;
    state.counters["vs_direct"] = onServiceTime / directTime;
    if (passthroughTime) {
        state.counters["passthrough_s"] = *passthroughTime;
        outcomes().push_back(
            formatted("for reference, the same through a passthrough FUSE mount of the local disk "
                      "(bindfs): %.3f s, %.2fx local; the mount takes %.2fx of it",
                      *passthroughTime, *passthroughTime / localTime, mountTime / *passthroughTime));
    }
    conclude(state, mountTime / localTime <= localTarget,
             formatted("create, write and close 1,000 small files (quickest of %d rounds): mount %.3f s, local disk "
                       "%.3f s, %.2fx local (target: within %.1fx)",
                       writeRounds, mountTime, localTime, mountTime / localTime, localTarget));
    state.counters["in_memory_s"] = inMemoryTime;
    outcomes().push_back(
        formatted("for reference, the direct creations with tokens held in memory, no keyring read per "
                  "request: %.2f s; the mount's %.2fx of it",
                  inMemoryTime, onServiceTime / inMemoryTime));
    conclude(state, onServiceTime / directTime <= directTarget,
             formatted("the same 1,000 files all on the service: %.2f s after the first was written, one process "
                       "sending them through the extension %.2f s, %.2fx (target: within %.1fx)",
                       onServiceTime, directTime, onServiceTime / directTime, directTarget));
}

std::map<std::int64_t, double> startPerItem;

// The seconds an index store of this process over `api` takes to catch up
// with the whole drive.
double catchUpAlone(SignedInDrive& drive, orvel::DriveAPI api) {
    const fs::path index = drive.work() / "catch-up-index.json";
    const auto start = Clock::now();
    {
        orvel::IndexStore store(index, std::move(api));
        store.catchUpAll();
    }
    const double seconds = secondsSince(start);
    fs::remove(index);
    return seconds;
}

void BM_MountStart(benchmark::State& state) {
    const auto items = static_cast<std::size_t>(state.range(0));
    SignedInDrive drive([&](FakeDrive& seeded) { seedDrive(seeded, items); });
    double start = 0;
    double catchUp = 0;
    double inMemoryCatchUp = 0;
    for (auto _ : state) {
        start = drive.mount();
        // The catch-up as the programs make it, its tokens read from the
        // keyring for every page; and for reference with tokens in memory.
        catchUp = catchUpAlone(drive, drive.keyringAPI());
        inMemoryCatchUp = catchUpAlone(drive, drive.api());
        state.SetIterationTime(start);
    }
    const double perItem = start / static_cast<double>(items) * 1e6;
    startPerItem[state.range(0)] = perItem;
    state.counters["start_s"] = start;
    state.counters["catch_up_s"] = catchUp;
    state.counters["in_memory_catch_up_s"] = inMemoryCatchUp;
    state.counters["vs_catch_up"] = start / catchUp;
    state.counters["start_us_per_item"] = perItem;
    const std::string line = formatted(
        "mount start of a %zu-item drive: %.2f s until it serves, index catch-up alone %.2f s, %.2fx, "
        "%.1f us per item (with tokens in memory, the catch-up takes %.2f s, %.2fx)",
        items, start, catchUp, start / catchUp, perItem, inMemoryCatchUp, start / inMemoryCatchUp);
    if (items == 100'000) {
        conclude(state, start / catchUp <= catchUpTarget, line + formatted(" (target: within %.1fx)", catchUpTarget));
    } else {
        outcomes().push_back(line);
    }
    if (startPerItem.size() == 3) {
        const double growth = startPerItem.rbegin()->second / startPerItem.begin()->second;
        conclude(state, growth < perItemGrowthTarget,
                 formatted("mount start cost per item from %lld to %lld items grows %.2fx (target: less than %.1fx)",
                           static_cast<long long>(startPerItem.begin()->first),
                           static_cast<long long>(startPerItem.rbegin()->first), growth, perItemGrowthTarget));
    }
}

std::map<std::int64_t, double> msPerFolder;

void BM_FirstFind(benchmark::State& state) {
    const auto items = static_cast<std::size_t>(state.range(0));
    SignedInDrive drive([&](FakeDrive& seeded) {
        const FakeItem tree = seeded.addFolder("personal", "Tree");
        for (int folder = 0; folder < treeFolders; ++folder) {
            const FakeItem made = seeded.addFolder("personal", "Folder " + std::to_string(folder), tree.id);
            for (int entry = 1; entry < treeEntries / treeFolders; ++entry) {
                seeded.addFile("personal", "Entry " + std::to_string(entry) + ".txt", "x", made.id, "text/plain");
            }
        }
        // The rest of the drive beside the tree.
        if (items > treeEntries + 1) seedDrive(seeded, items - treeEntries - 1);
    });
    drive.mount();
    double seconds = 0;
    for (auto _ : state) {
        const std::size_t listedBefore = drive.service().requestCount("/api/drive/list");
        const auto start = Clock::now();
        const orvel::test::ProcessResult found =
            orvel::test::runProcess("/usr/bin/find", {(drive.personal() / "Tree").string()});
        std::size_t lines = 0;
        for (const char c : found.out) lines += c == '\n' ? 1 : 0;
        if (found.exitCode != 0 || lines != treeEntries + 1) return state.SkipWithError("find listed the wrong tree");
        // The mount lists each folder it shows for the first time, in the background.
        if (!waitFor([&] { return drive.service().requestCount("/api/drive/list") >= listedBefore + treeFolders + 1; },
                     std::chrono::minutes(10))) {
            return state.SkipWithError("the mount did not list every folder");
        }
        seconds = secondsSince(start);
        state.SetIterationTime(seconds);
    }
    const double perFolder = seconds * 1e3 / (treeFolders + 1);
    msPerFolder[state.range(0)] = perFolder;
    state.counters["ms_per_folder"] = perFolder;
    outcomes().push_back(
        formatted("first find of 10,000 entries in 1,000 folders in a %zu-item drive: %.2f s, "
                  "%.2f ms per folder",
                  items, seconds, perFolder));
    if (msPerFolder.size() == 2) {
        const double growth = msPerFolder.rbegin()->second / msPerFolder.begin()->second;
        conclude(state, growth <= perFolderGrowthTarget,
                 formatted("first find cost per folder from %lld to %lld items: %.2fx (target: within %.1fx)",
                           static_cast<long long>(msPerFolder.begin()->first),
                           static_cast<long long>(msPerFolder.rbegin()->first), growth, perFolderGrowthTarget));
    }
}

BENCHMARK(BM_SmallFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MountStart)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(500'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFind)->Arg(10'000)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_mount_scaling_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    printOutcomes("The mount as the change and the drive grow");
    return 0;
}
