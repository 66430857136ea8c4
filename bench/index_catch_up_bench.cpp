// The first catch-up of a 100,000-item drive from the fake service on
// 127.0.0.1 over the real libcurl transport, side by side with the bare work
// it cannot avoid:
//   - FetchAndDecode: the same change-feed pages requested and decoded through
//     DriveAPI::sync, nothing applied or saved (the baseline);
//   - CatchUp: IndexStore::catchUpAll into an empty store and file, and a
//     flush (target: within 1.5x of the baseline), while a probe thread
//     calls item() and snapshot() in a loop with a short pause between calls
//     and records each call's time: the longest call bounds how long the
//     store's lock was held (target: under 5 ms). Counters: probe_max_ms, probe_p999_ms; the same
//     for a control probe that does the same work without the store
//     (control_max_ms, control_p999_ms: the machine's own noise); the file
//     writes the catch-up made and the time they took; vs_fetch, the ratio.
//   - SlowPages: the same catch-up and flush with every change-feed page
//     answered 50 ms late, as from a slow service: the store's own coalesced
//     saves (target: saves take at most 10 % of the catch-up), beside the
//     same pages saved without coalescing, in the catch-up's own thread:
//     SlowPagesSavingEveryPage after every page, and
//     SlowPagesSavingEverySecond at most once a second and after each space's
//     last page, as the store saved a catch-up before. Counters: saves,
//     save_s (their time), save_share_pct and target_met (1 or 0); a summary
//     of the three follows the table.
// The fake drive is seeded once before anything is timed: three quarters of
// the items in the personal space, a quarter in the shared one, a tenth of
// them folders. The page size is the argument.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/concurrency/cancellation.h"
#include "common/files/remove_quietly.h"
#include "common/time/clock.h"
#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "core/auth/token_manager.h"
#include "core/index/index_file.h"
#include "core/index/index_store.h"
#include "shared/transport/curl_transport.h"
#include "tests/support/fake_service/fake_drive_service.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::size_t driveItems = 100'000;
// How late a slow service answers each change-feed page.
constexpr std::chrono::milliseconds slowPageDelay{50};
// The most of a slow catch-up's time that its saves may take.
constexpr double saveShareTarget = 0.10;

constexpr std::array<std::string_view, 12> words{
    "Quarterly", "report", "Отчёт", "budget", "draft", "final", "meeting", "notes", "Проект", "invoice", "scan", "plan",
};

// The fake service's HTTP library compresses JSON answers with brotli at its
// slowest setting whenever the client accepts it, which alone would take most
// of the time measured; a real service's compression is its own business. The
// benchmark asks for the answers as they are.
class UncompressedTransport final : public orvel::HTTPTransport {
public:
    explicit UncompressedTransport(std::shared_ptr<orvel::HTTPTransport> inner) : inner_(std::move(inner)) {}

    orvel::HTTPResponse send(const orvel::HTTPRequest& request) override {
        orvel::HTTPRequest plain = request;
        plain.headers["Accept-Encoding"] = "identity";
        return inner_->send(plain);
    }

private:
    std::shared_ptr<orvel::HTTPTransport> inner_;
};

// The fake service with a seeded drive and a signed-in drive API, built once.
class SeededService {
public:
    SeededService() {
        seed();
        const orvel::fake::IssuedTokens issued = service_.auth().issueTokens();
        auto storage = std::make_shared<orvel::MemoryTokenStorage>(
            orvel::Tokens{issued.accessToken, issued.refreshToken,
                          orvel::secondsSince1970(orvel::systemNow()) + 24 * 3600, issued.clientId, issued.scope});
        auto transport =
            std::make_shared<UncompressedTransport>(std::make_shared<orvel::CurlTransport>(orvel::userAgent("bench")));
        const orvel::URL base = orvel::URL::parse(service_.baseURL()).value();
        auto tokens = std::make_shared<orvel::TokenManager>(storage, orvel::OAuthClient(transport, base));
        api_.emplace(base, transport, tokens);
    }

    const orvel::DriveAPI& api() const { return *api_; }
    void setPageSize(std::size_t items) { service_.drive().setPageSize(items); }
    // Every change-feed page answered `delay` late from now on; zero: at once.
    void setPageDelay(std::chrono::milliseconds delay) {
        service_.failures().clear();
        if (delay > std::chrono::milliseconds::zero()) {
            service_.failures().delayNext(orvel::fake::FailureSwitches::always, delay, "/api/drive/sync");
        }
    }
    // An id that arrives about half-way through the catch-up.
    const std::string& probedId() const { return probedId_; }

private:
    void seed() {
        service_.auth().setAccessTokenLifetime(std::chrono::hours(24));
        orvel::fake::FakeDrive& drive = service_.drive();
        std::mt19937_64 random(42);
        std::map<std::string, std::vector<std::string>> folders;  // by space
        for (std::size_t i = 0; i < driveItems; ++i) {
            const std::string space = random() % 4 == 0 ? orvel::fake::sharedSpace : orvel::fake::personalSpace;
            std::vector<std::string>& spaceFolders = folders[space];
            std::optional<std::string> parent;
            if (!spaceFolders.empty() && random() % 20 != 0) parent = spaceFolders[random() % spaceFolders.size()];
            std::string name = std::string(words[random() % words.size()]) + " " +
                               std::string(words[random() % words.size()]) + " " + std::to_string(i);
            if (i % 10 == 0) {
                spaceFolders.push_back(drive.addFolder(space, name, parent).id);
            } else {
                const orvel::fake::FakeItem item =
                    drive.addFile(space, name + ".pdf", std::string(random() % 64, 'x'), parent, "application/pdf");
                if (i == driveItems / 2) probedId_ = item.id;
            }
        }
    }

    orvel::fake::FakeDriveService service_;
    std::optional<orvel::DriveAPI> api_;
    std::string probedId_;
};

SeededService& seededService() {
    static SeededService service;
    return service;
}

const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-catch-up-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The real index file, counting its writes and their time.
class CountingIndexFile final : public orvel::IndexFile {
public:
    using IndexFile::IndexFile;

    void write(const orvel::ItemIndex& index) const override {
        const auto start = Clock::now();
        IndexFile::write(index);
        const Milliseconds took = Clock::now() - start;
        std::lock_guard lock(mutex_);
        ++writes_;
        writeTime_ += took;
    }
    int writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    Milliseconds writeTime() const {
        std::lock_guard lock(mutex_);
        return writeTime_;
    }

private:
    mutable std::mutex mutex_;
    mutable int writes_ = 0;
    mutable Milliseconds writeTime_{0};
};

// Times one call after another, with a short pause between calls, on its own
// thread until stopped. What a call returns is kept until its time is taken.
class CallProbe {
public:
    using Call = std::function<std::shared_ptr<const void>(bool odd)>;

    explicit CallProbe(Call call) : call_(std::move(call)) {
        times_.reserve(1 << 20);
        thread_ = std::thread([this] { run(); });
    }
    ~CallProbe() { stop(); }
    CallProbe(const CallProbe&) = delete;
    CallProbe& operator=(const CallProbe&) = delete;

    void stop() {
        stopped_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::vector<Milliseconds> times() {
        stop();
        return times_;
    }

private:
    void run() {
        for (bool odd = false; !stopped_; odd = !odd) {
            const auto start = Clock::now();
            std::shared_ptr<const void> result = call_(odd);
            times_.push_back(Clock::now() - start);
            result.reset();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    Call call_;
    std::vector<Milliseconds> times_;
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

// item() and snapshot() by turns. A snapshot is dropped right after its call
// is timed: freeing an index replaced meanwhile is not time under the lock,
// and a snapshot held on would make every change copy the index.
CallProbe storeProbe(const orvel::IndexStore& store, std::string id) {
    return CallProbe([&store, id = std::move(id)](bool odd) -> std::shared_ptr<const void> {
        if (odd) return store.snapshot();
        benchmark::DoNotOptimize(store.item(id));
        return nullptr;
    });
}

// The same work without the store: a lock nobody else takes and a copy of an
// item. What this probe records is the noise of the machine (scheduling,
// page faults) that the store's probe records as well.
CallProbe controlProbe() {
    struct Control {
        std::mutex mutex;
        orvel::DriveItem item{.id = "id:50001/é", .name = "Quarterly report 50001.pdf", .owner = "alex@example.com"};
    };
    return CallProbe([control = std::make_shared<Control>()](bool) -> std::shared_ptr<const void> {
        std::lock_guard lock(control->mutex);
        orvel::DriveItem copy = control->item;
        benchmark::DoNotOptimize(copy);
        return nullptr;
    });
}

void sortedInto(std::vector<Milliseconds>& all, const std::vector<Milliseconds>& more) {
    all.insert(all.end(), more.begin(), more.end());
    std::sort(all.begin(), all.end());
}

// The longest and the 99.9th percentile.
void reportTimes(benchmark::State& state, const std::string& name, const std::vector<Milliseconds>& sorted) {
    if (sorted.empty()) return;
    const std::size_t p999 = std::min(sorted.size() - 1, sorted.size() * 999 / 1000);
    state.counters[name + "_max_ms"] = sorted.back().count();
    state.counters[name + "_p999_ms"] = sorted[p999].count();
}

// Seconds per iteration of the baseline, by page size, for the ratio.
std::map<std::int64_t, double>& fetchSeconds() {
    static std::map<std::int64_t, double> seconds;
    return seconds;
}

void BM_FetchAndDecode(benchmark::State& state) {
    SeededService& service = seededService();
    service.setPageSize(static_cast<std::size_t>(state.range(0)));
    service.setPageDelay(std::chrono::milliseconds::zero());
    std::size_t pages = 0, items = 0;
    double total = 0;
    for (auto _ : state) {
        pages = items = 0;
        const auto start = Clock::now();
        for (orvel::Space space : {orvel::Space::personal, orvel::Space::shared}) {
            for (std::int64_t from = 0;;) {
                const orvel::SyncPage page = service.api().sync(space, from);
                ++pages;
                items += page.items.size();
                if (!page.more || page.cursor <= from) break;
                from = page.cursor;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (items != driveItems) state.SkipWithError("the feed did not list every item");
    fetchSeconds()[state.range(0)] = total / static_cast<double>(state.iterations());
    state.counters["pages"] = static_cast<double>(pages);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items));
}

void BM_CatchUp(benchmark::State& state) {
    SeededService& service = seededService();
    service.setPageSize(static_cast<std::size_t>(state.range(0)));
    service.setPageDelay(std::chrono::milliseconds::zero());
    const std::filesystem::path path = benchFolder() / "FileProvider" / "index-v1.json";
    std::vector<Milliseconds> probeTimes, controlTimes;
    int writes = 0;
    Milliseconds writeTime{0};
    double total = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        auto file = std::make_shared<CountingIndexFile>(path);
        auto store = std::make_unique<orvel::IndexStore>(file, service.api());
        CallProbe probe = storeProbe(*store, service.probedId());
        CallProbe control = controlProbe();

        const auto start = Clock::now();
        store->catchUpAll();
        // What a catch-up brought is not done until the file holds it.
        store->flush();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;

        sortedInto(probeTimes, probe.times());
        sortedInto(controlTimes, control.times());
        if (store->snapshot()->items.size() != driveItems) state.SkipWithError("the catch-up lost items");
        writes += file->writes();
        writeTime += file->writeTime();
    }
    const auto iterations = static_cast<double>(state.iterations());
    reportTimes(state, "probe", probeTimes);
    reportTimes(state, "control", controlTimes);
    state.counters["probe_calls"] = static_cast<double>(probeTimes.size()) / iterations;
    state.counters["writes"] = static_cast<double>(writes) / iterations;
    state.counters["write_ms"] = writeTime.count() / iterations;
    const auto baseline = fetchSeconds().find(state.range(0));
    if (baseline != fetchSeconds().end()) state.counters["vs_fetch"] = total / iterations / baseline->second;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(driveItems));
}

// Time that never moves: a store on it saves its first change at once and
// then only when flushed or at its end, so that the catch-up below decides
// when the file is written.
class StillClock final : public orvel::WaitClock {
public:
    TimePoint now() const override { return TimePoint{}; }
    // Ends only when the pausing task is stopped (the store's end).
    void pause(std::chrono::steady_clock::duration) const override {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, orvel::currentStopToken(), [] { return false; });
        throw orvel::Cancelled();
    }
};

enum class Saving { coalesced, everyPage, everySecond };

// Both spaces page by page, as IndexStore::catchUp does, writing the whole
// file in this thread after every page or at most once a second, and after
// each space's last page.
void catchUpSavingInTurn(orvel::IndexStore& store, Saving saving) {
    const auto interval = saving == Saving::everySecond ? std::chrono::seconds(1) : std::chrono::seconds(0);
    for (orvel::Space space : {orvel::Space::personal, orvel::Space::shared}) {
        auto lastSave = Clock::now();
        for (std::int64_t from = store.cursor()[space];;) {
            const orvel::SyncPage page = store.page(space, from);
            if (!page.more || page.cursor <= from) break;
            from = page.cursor;
            if (Clock::now() - lastSave >= interval) {
                store.flush();
                lastSave = Clock::now();
            }
        }
        store.flush();
    }
}

struct SlowCatchUpFigures {
    double seconds = 0;
    int saves = 0;
    double saveSeconds = 0;
    double share() const { return seconds > 0 ? saveSeconds / seconds : 0; }
};

// The figures of the last run of each kind, for the summary.
std::map<Saving, SlowCatchUpFigures>& slowCatchUpFigures() {
    static std::map<Saving, SlowCatchUpFigures> figures;
    return figures;
}

void slowCatchUp(benchmark::State& state, Saving saving) {
    SeededService& service = seededService();
    service.setPageSize(static_cast<std::size_t>(state.range(0)));
    service.setPageDelay(slowPageDelay);
    const std::filesystem::path path = benchFolder() / "FileProvider" / "index-v1.json";
    SlowCatchUpFigures total;
    for (auto _ : state) {
        std::filesystem::remove(path);
        auto file = std::make_shared<CountingIndexFile>(path);
        std::shared_ptr<const orvel::WaitClock> clock = orvel::WaitClock::system();
        if (saving != Saving::coalesced) clock = std::make_shared<StillClock>();
        orvel::IndexStore store(file, service.api(), clock);

        const auto start = Clock::now();
        if (saving == Saving::coalesced) {
            store.catchUpAll();
            store.flush();
        } else {
            catchUpSavingInTurn(store, saving);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);

        if (store.snapshot()->items.size() != driveItems) state.SkipWithError("the catch-up lost items");
        total.seconds += seconds;
        total.saves += file->writes();
        total.saveSeconds += std::chrono::duration<double>(file->writeTime()).count();
    }
    service.setPageDelay(std::chrono::milliseconds::zero());
    const auto iterations = static_cast<double>(state.iterations());
    SlowCatchUpFigures& figures = slowCatchUpFigures()[saving];
    figures = {total.seconds / iterations, static_cast<int>(total.saves / iterations), total.saveSeconds / iterations};
    state.counters["saves"] = static_cast<double>(total.saves) / iterations;
    state.counters["save_s"] = figures.saveSeconds;
    state.counters["save_share_pct"] = 100 * figures.share();
    state.counters["target_met"] = figures.share() <= saveShareTarget ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(driveItems));
}

void BM_SlowPages(benchmark::State& state) { slowCatchUp(state, Saving::coalesced); }
void BM_SlowPagesSavingEveryPage(benchmark::State& state) { slowCatchUp(state, Saving::everyPage); }
void BM_SlowPagesSavingEverySecond(benchmark::State& state) { slowCatchUp(state, Saving::everySecond); }

void printSlowCatchUpSummary() {
    const auto& all = slowCatchUpFigures();
    const auto row = [](const char* name, const SlowCatchUpFigures& figures) {
        std::printf("%-34s %7.2f s  %4d saves  %6.2f s saving  %5.1f %% of the time\n", name, figures.seconds,
                    figures.saves, figures.saveSeconds, 100 * figures.share());
    };
    if (all.empty()) return;
    std::printf("\nCatch-up of %zu items, pages %lld ms late:\n", driveItems,
                static_cast<long long>(slowPageDelay.count()));
    if (const auto found = all.find(Saving::coalesced); found != all.end()) {
        row("coalesced saves", found->second);
        std::printf("target (saves at most %.0f %% of the time): %s\n", 100 * saveShareTarget,
                    found->second.share() <= saveShareTarget ? "met" : "NOT met");
    }
    if (const auto found = all.find(Saving::everyPage); found != all.end())
        row("a save after every page", found->second);
    if (const auto found = all.find(Saving::everySecond); found != all.end()) {
        row("saves at most once a second", found->second);
    }
}

BENCHMARK(BM_FetchAndDecode)->Arg(200)->Arg(500)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatchUp)->Arg(200)->Arg(500)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// The fake service's own page size; each run takes a minute or two.
BENCHMARK(BM_SlowPages)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowPagesSavingEveryPage)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowPagesSavingEverySecond)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSlowCatchUpSummary();
    orvel::removeAllQuietly(benchFolder());
    return 0;
}
