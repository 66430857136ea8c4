// The drive as a folder, side by side with what it stands for. One mount
// (`OrvelDriveFileProvider mount DIR`, a real kernel FUSE mount) of a signed-in
// drive on the fake service, started once for the whole run:
//   - CachedRead: a sequential read (128 KiB at a time, as cat reads) of a
//     256 MiB file whose contents the mount has cached: through the mount
//     with the kernel's copy of it dropped first (every byte comes from the
//     mount), through the mount again at once (the kernel may keep its copy),
//     then of the cache file itself. Counters mount_GBps, mount_again_GBps,
//     direct_GBps, vs_direct: the first read's throughput over the direct
//     one (target: at least 1/3), again_vs_direct;
//   - LongListing: `ls -l` of a folder of 10,000 files through the mount, the
//     first time (nothing in the kernel's caches: each iteration lists a
//     folder of its own) and again at once, then `ls -l` of the same tree on
//     the local disk (listed once before, so its caches are warm). Counters
//     mount_s, mount_again_s, local_s, vs_local: the first listing over the
//     local one (target: within 5);
//   - UncachedCat: `cat` of a 256 MiB file the mount has not cached (a file of
//     its own per iteration), then the extension's own download of the same
//     file (`fetchContents`, in this process: the one-shot `fetch` command
//     is refused while the drive is mounted). Counters mount_s, fetch_s,
//     vs_fetch (target: within 1.5).
// Every counter `target_met` is 1 when the target is met; a summary of the
// three follows the benchmark's table.
//
// The program reads its tokens from the keychain: run it inside
// scripts/test-session (`scripts/test-session build/bench/bench_mount_bench`),
// as root or a user allowed to mount with FUSE (/dev/fuse and fusermount3).
// The fake service runs in this process and keeps the files in memory
// (about 1 GiB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "bench/signed_in_drive.h"
#include "fileprovider/host/extension_client.h"

namespace {

namespace fs = std::filesystem;
using orvel::bench::Clock;
using orvel::bench::conclude;
using orvel::bench::formatted;
using orvel::bench::printOutcomes;
using orvel::bench::secondsSince;
using orvel::fake::FakeItem;

constexpr std::size_t largeFileBytes = std::size_t{256} * 1024 * 1024;
constexpr int uncachedCatIterations = 3;
constexpr int listedItems = 10'000;
constexpr int listingIterations = 3;
constexpr int cachedReadIterations = 5;
constexpr std::size_t readBlock = std::size_t{128} * 1024;

constexpr double cachedReadTarget = 1.0 / 3.0;  // at least this share of the direct throughput
constexpr double listingTarget = 5.0;           // at most this many times the local listing
constexpr double catTarget = 1.5;               // at most this many times the extension's download

std::string largeContents(int seed) {
    std::string bytes(largeFileBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>(i / 4096 + seed);
    return bytes;
}

std::string listedName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Item %05d.txt", index);
    return name;
}

// Runs `program` with stdout and stderr on /dev/null; its exit status, -1
// when a signal ended it.
int runQuietly(const fs::path& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int error = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn");
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads `file` from start to end; the bytes read.
std::size_t readThrough(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category(), file.string());
    std::vector<char> buffer(readBlock);
    std::size_t total = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        total += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    return total;
}

// The first 64 KiB of `file`: enough to tell the large files apart.
std::string firstBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::size_t{64} * 1024, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The signed-in drive on the fake service, mounted for the whole run, with
// the local tree it is compared with.
class MountedSetup {
public:
    MountedSetup() : drive_([this](orvel::fake::FakeDrive& drive) { seed(drive); }, 100) {
        makeLocalTree();
        drive_.mount();
    }

    [[nodiscard]] const fs::path& work() const { return drive_.work(); }
    [[nodiscard]] const std::vector<FakeItem>& largeFiles() const { return largeFiles_; }
    [[nodiscard]] fs::path pathOf(const FakeItem& file) const { return benchmarkFolder() / file.name; }
    [[nodiscard]] fs::path listedFolder(int index) const {
        return benchmarkFolder() / ("List " + std::to_string(index));
    }
    [[nodiscard]] const fs::path& localTree() const { return localTree_; }
    // The mount's cache file of `file`, found by its bytes: nothing here
    // depends on how the cache names its files, and its index stays the
    // running mount's alone.
    [[nodiscard]] fs::path cacheFileOf(const FakeItem& file) const {
        const fs::path cache = drive_.domainFolder() / "host" / "mount" / "cache";
        const std::string head = firstBytes(pathOf(file));
        for (const fs::directory_entry& entry : fs::directory_iterator(cache)) {
            if (entry.is_regular_file() && entry.file_size() == largeFileBytes && firstBytes(entry.path()) == head) {
                return entry.path();
            }
        }
        throw std::runtime_error("the mount's cache holds no copy of " + file.name);
    }
    // The extension's own download of `file` in this process, its tokens
    // read from the keyring as the programs' are (the one-shot `fetch`
    // command is refused while the drive is mounted); whether all of it came.
    [[nodiscard]] bool fetchDirectly(const FakeItem& file) {
        if (!extension_) {
            auto store = std::make_shared<orvel::IndexStore>(drive_.work() / "fetch-index.json", drive_.keyringAPI());
            store->catchUpAll();
            extension_ = drive_.extension(store, drive_.keyringAPI(), "fetch");
        }
        orvel::host::CancelTimer timer(std::nullopt);
        const orvel::host::ExtensionClient::Contents fetched =
            orvel::host::ExtensionClient(*extension_, timer, Clock::now() + std::chrono::minutes(5))
                .fetchContents(file.id);
        const bool complete = fs::file_size(fetched.file) == largeFileBytes;
        fs::remove(fetched.file);
        return complete;
    }
    // Downloads the service has served so far.
    [[nodiscard]] std::size_t downloads() {
        std::size_t count = 0;
        for (const orvel::fake::RecordedRequest& request : drive_.service().requests().all()) {
            if (request.path.starts_with(orvel::fake::signedDownloadPath)) ++count;
        }
        return count;
    }

private:
    [[nodiscard]] fs::path benchmarkFolder() const { return drive_.personal() / "Benchmark"; }

    void seed(orvel::fake::FakeDrive& drive) {
        const FakeItem folder = drive.addFolder("personal", "Benchmark");
        for (int i = 0; i < uncachedCatIterations; ++i) {
            largeFiles_.push_back(drive.addFile("personal", "large-" + std::to_string(i) + ".bin", largeContents(i),
                                                folder.id, "application/octet-stream"));
        }
        for (int list = 0; list < listingIterations; ++list) {
            const FakeItem listed = drive.addFolder("personal", "List " + std::to_string(list), folder.id);
            for (int i = 0; i < listedItems; ++i)
                drive.addFile("personal", listedName(i), "x", listed.id, "text/plain");
        }
    }

    void makeLocalTree() {
        localTree_ = drive_.work() / "local";
        fs::create_directory(localTree_);
        for (int i = 0; i < listedItems; ++i) std::ofstream(localTree_ / listedName(i)) << 'x';
    }

    std::vector<FakeItem> largeFiles_;
    orvel::bench::SignedInDrive drive_;
    fs::path localTree_;
    std::shared_ptr<orvel::FileProviderExtension> extension_;
};

MountedSetup* setup = nullptr;

// Drops what the kernel keeps of `file`'s contents, so that the next read
// through the mount asks the mount for every byte.
void dropKernelCopy(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category(), file.string());
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close(descriptor);
}

void BM_CachedRead(benchmark::State& state) {
    const FakeItem& file = setup->largeFiles().front();
    const fs::path throughMount = setup->pathOf(file);
    // Once untimed: downloads the file unless an earlier benchmark did.
    if (readThrough(throughMount) != largeFileBytes) return state.SkipWithError("the mount gave a short file");
    const fs::path cached = setup->cacheFileOf(file);
    const std::size_t downloads = setup->downloads();
    double firstSeconds = 0;
    double againSeconds = 0;
    double directSeconds = 0;
    for (auto _ : state) {
        dropKernelCopy(throughMount);
        auto start = Clock::now();
        const std::size_t first = readThrough(throughMount);
        const double firstTime = secondsSince(start);
        start = Clock::now();
        const std::size_t again = readThrough(throughMount);
        const double againTime = secondsSince(start);
        start = Clock::now();
        const std::size_t direct = readThrough(cached);
        const double directTime = secondsSince(start);
        if (first != largeFileBytes || again != largeFileBytes || direct != largeFileBytes) {
            return state.SkipWithError("a read came out short");
        }
        firstSeconds += firstTime;
        againSeconds += againTime;
        directSeconds += directTime;
        state.SetIterationTime(firstTime);
    }
    if (setup->downloads() != downloads) return state.SkipWithError("the file was not read from the cache");
    const double bytes = static_cast<double>(largeFileBytes) * static_cast<double>(state.iterations());
    const double firstRate = bytes / firstSeconds / 1e9;
    const double againRate = bytes / againSeconds / 1e9;
    const double directRate = bytes / directSeconds / 1e9;
    state.counters["mount_GBps"] = firstRate;
    state.counters["mount_again_GBps"] = againRate;
    state.counters["direct_GBps"] = directRate;
    state.counters["vs_direct"] = firstRate / directRate;
    state.counters["again_vs_direct"] = againRate / directRate;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(largeFileBytes));
    conclude(
        state, firstRate / directRate >= cachedReadTarget,
        formatted("sequential read of a cached 256 MiB file: mount %.2f GB/s (read again at once %.2f GB/s), "
                  "cache file %.2f GB/s, %.2f of direct (again %.2f; target: at least %.2f)",
                  firstRate, againRate, directRate, firstRate / directRate, againRate / directRate, cachedReadTarget));
}

// `ls -l FOLDER`: seconds, or none when it failed or listed the wrong number of items.
std::optional<double> longListing(const fs::path& folder) {
    const auto start = Clock::now();
    const orvel::test::ProcessResult listing = orvel::test::runProcess("/bin/ls", {"-l", folder.string()});
    const double seconds = secondsSince(start);
    std::size_t lines = 0;
    for (const char c : listing.out) lines += c == '\n' ? 1 : 0;
    // One line per item and the "total" line.
    if (listing.exitCode != 0 || lines != listedItems + 1) return std::nullopt;
    return seconds;
}

void BM_LongListing(benchmark::State& state) {
    if (!longListing(setup->localTree())) return state.SkipWithError("ls -l of the local tree failed");
    double first = 0;
    double again = 0;
    double local = 0;
    int folder = 0;
    for (auto _ : state) {
        const std::optional<double> mountTime = longListing(setup->listedFolder(folder++));
        const std::optional<double> againTime = longListing(setup->listedFolder(folder - 1));
        const std::optional<double> localTime = longListing(setup->localTree());
        if (!mountTime || !againTime || !localTime) return state.SkipWithError("a listing failed or came out short");
        first += *mountTime;
        again += *againTime;
        local += *localTime;
        state.SetIterationTime(*mountTime);
    }
    const auto iterations = static_cast<double>(state.iterations());
    const double ratio = first / local;
    state.counters["mount_s"] = first / iterations;
    state.counters["mount_again_s"] = again / iterations;
    state.counters["local_s"] = local / iterations;
    state.counters["vs_local"] = ratio;
    conclude(state, ratio <= listingTarget,
             formatted("ls -l of 10,000 items: mount %.3f s (at once again %.3f s), local disk %.3f s, "
                       "%.2fx local (target: within %.1fx)",
                       first / iterations, again / iterations, local / iterations, ratio, listingTarget));
}

void BM_UncachedCat(benchmark::State& state) {
    double mount = 0;
    double fetch = 0;
    std::size_t index = 0;
    for (auto _ : state) {
        const FakeItem& file = setup->largeFiles().at(index++);
        const std::size_t before = setup->downloads();
        auto start = Clock::now();
        const int catStatus = runQuietly("/bin/cat", {setup->pathOf(file).string()});
        const double mountTime = secondsSince(start);
        const std::size_t afterCat = setup->downloads();
        start = Clock::now();
        const bool fetched = setup->fetchDirectly(file);
        const double fetchTime = secondsSince(start);
        if (catStatus != 0 || !fetched) return state.SkipWithError("cat or fetch failed");
        if (afterCat != before + 1 || setup->downloads() != afterCat + 1) {
            return state.SkipWithError("cat or fetch did not download the file once");
        }
        mount += mountTime;
        fetch += fetchTime;
        state.SetIterationTime(mountTime);
    }
    const auto iterations = static_cast<double>(state.iterations());
    const double ratio = mount / fetch;
    state.counters["mount_s"] = mount / iterations;
    state.counters["fetch_s"] = fetch / iterations;
    state.counters["vs_fetch"] = ratio;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(largeFileBytes));
    conclude(state, ratio <= catTarget,
             formatted("cat of an uncached 256 MiB file: mount %.3f s, the extension's fetch %.3f s, "
                       "%.2fx fetch (target: within %.1fx)",
                       mount / iterations, fetch / iterations, ratio, catTarget));
}

// The uncached files come first: each is read once before the cached read
// takes the first of them again.
BENCHMARK(BM_UncachedCat)->Iterations(uncachedCatIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedRead)->Iterations(cachedReadIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongListing)->Iterations(listingIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::unique_ptr<MountedSetup> mounted;
    try {
        mounted = std::make_unique<MountedSetup>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_mount_bench: %s\n", error.what());
        return 1;
    }
    setup = mounted.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mounted.reset();
    printOutcomes("The drive as a folder, side by side");
    return 0;
}
