// The application's refresh after the extension replaced the index file, at
// 100,000 and 500,000 items, side by side with a bare parse of the same file
// (read into a padded buffer and parsed into a DOM, nothing decoded): the
// model's refreshRecents() from the call until its result is shown, each
// iteration after a new file was written. Target: the refresh within 2x of
// the bare parse. The peak memory of each is measured in a child process of
// its own (this program run again), as the growth of its resident set.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Orvel_Drive/model/app_model.h"
#include "bench/offline_app_model.h"
#include "common/files/padded_file.h"
#include "common/json/json_reader.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

using namespace orvel;
using namespace orvel::app;
using Clock = std::chrono::steady_clock;

constexpr double targetRatio = 2.0;

constexpr std::array<std::string_view, 12> words{"Quarterly", "report",  "Отчёт",   "budget", "draft",   "notes",
                                                 "Проект",    "invoice", "summary", "photo",  "Договор", "plan"};
constexpr std::array<std::string_view, 6> extensions{".pdf", ".docx", ".xlsx", ".jpg", ".txt", ".zip"};

std::string hexID(std::mt19937_64& random) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string id(24, '0');
    for (char& c : id) c = hex[random() % 16];
    return id;
}

// One user's drive: a tenth folders, files spread over them, a few in the
// roots and in the trash, some conflict copies.
ItemIndex syntheticIndex(std::size_t count) {
    std::mt19937_64 random(count);
    ItemIndex index;
    index.items.reserve(count + 100);
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < count; ++i) {
        DriveItem item;
        item.id = hexID(random);
        item.space = random() % 4 == 0 ? Space::shared : Space::personal;
        if (!folders.empty() && random() % 20 != 0) item.parentId = folders[random() % folders.size()];
        item.name = std::string(words[random() % words.size()]) + " " + std::to_string(random() % 1000);
        if (i % 10 == 0) {
            item.kind = ItemKind::folder;
            folders.push_back(item.id);
        } else {
            if (random() % 200 == 0) item.name += " (conflict, pc, 2026-01-01 10.00)";
            item.name += extensions[random() % extensions.size()];
            item.size = static_cast<std::int64_t>(random() % 50'000'000);
        }
        item.updatedAt = 1'700'000'000'000 + static_cast<std::int64_t>(random() % 100'000'000'000);
        if (random() % 50 == 0) item.trashedAt = item.updatedAt + 1000;
        item.version = static_cast<std::int64_t>(random() % 100);
        item.owner = "user" + std::to_string(random() % 40) + "@company.example";
        index.items.assign(std::move(item));
    }
    index.cursor = SyncAnchor{static_cast<std::int64_t>(count), static_cast<std::int64_t>(count / 2)};
    return index;
}

// What the extension does between two refreshes while uploads run: one more
// file, and the whole index saved again.
void addUpload(ItemIndex& index, std::int64_t n) {
    DriveItem item;
    item.id = "upload-" + std::to_string(n);
    item.name = "Upload " + std::to_string(n) + ".pdf";
    item.updatedAt = 1'900'000'000'000 + n;
    item.version = 1;
    index.upsert(std::move(item));
}

// The parse the refresh is held against: what any reader of the file pays.
void bareParse(const std::filesystem::path& file) {
    std::optional<simdjson::padded_string> text = readPaddedFile(file);
    if (!text) throw std::runtime_error("index file not read");
    json::Document document = json::Document::parsePadded(*text);
    benchmark::DoNotOptimize(document);
}

// The model's refresh, from the call until its result is in the model.
void refresh(AppModel& model) {
    model.refreshRecents();
    bench::settle(model);
    if (model.recents().size() != recentsLimit) throw std::runtime_error("recents were not loaded");
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// --- Peak memory, each in a child process of its own ---

// Resident and peak resident set of this process, in bytes.
std::pair<double, double> residentAndPeak() {
    std::ifstream status("/proc/self/status");
    double resident = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) resident = std::stod(line.substr(6)) * 1024;
        if (line.starts_with("VmHWM:")) peak = std::stod(line.substr(6)) * 1024;
    }
    return {resident, peak};
}

// Child side: sets up, then does the one thing measured, and prints how far
// its resident set grew above what it held before ("<bytes>").
int runChild(const std::string& what, const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (what == "parse") {
        const double before = residentAndPeak().first;
        bareParse(file);
        std::printf("%.0f\n", residentAndPeak().second - before);
        return 0;
    }
    // The model starts without the file, then the file arrives as the
    // extension puts it: renamed into place.
    const std::filesystem::path indexFile = folder / "container" / "FileProvider" / "index-v1.json";
    std::unique_ptr<AppModel> model = bench::offlineModel(folder, indexFile);
    model->start();
    bench::settle(*model);
    std::filesystem::create_directories(indexFile.parent_path());
    std::filesystem::copy_file(file, indexFile.string() + ".new");
    std::filesystem::rename(indexFile.string() + ".new", indexFile);
    const double before = residentAndPeak().first;
    refresh(*model);
    std::printf("%.0f\n", residentAndPeak().second - before);
    return 0;
}

// Runs this program again as a child that measures `what`; its answer in bytes.
double childPeakGrowth(const std::string& what, const std::filesystem::path& file) {
    orvel::test::TempFolder folder;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments{self, "--child=" + what, file.string(), folder.path().string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (::pipe(pipe) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        throw std::runtime_error("child not started");
    }
    std::string answer;
    char buffer[64];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) throw std::runtime_error("child failed");
    return std::stod(answer);
}

// --- The side-by-side measurement ---

struct Outcome {
    double fileMB = 0;
    double parseMs = 0;
    double refreshMs = 0;
    double parsePeakMB = 0;
    double refreshPeakMB = 0;
};

std::map<std::int64_t, Outcome>& outcomes() {
    static std::map<std::int64_t, Outcome> all;
    return all;
}

// Each iteration: the extension writes a new file, then a bare parse and the
// model's refresh of it, one right after the other so that both see the
// machine alike. The iteration's time is the refresh's.
void BM_RefreshBesideBareParse(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    orvel::test::TempFolder folder;
    const std::filesystem::path indexFile = folder / "container" / "FileProvider" / "index-v1.json";
    ItemIndex index = syntheticIndex(count);
    index.save(indexFile);
    std::unique_ptr<AppModel> model = bench::offlineModel(folder.path(), indexFile);
    model->start();
    bench::settle(*model);

    std::vector<double> parses, refreshes;
    auto timeParse = [&] {
        const Clock::time_point start = Clock::now();
        bareParse(indexFile);
        parses.push_back(millisecondsSince(start));
    };
    auto timeRefresh = [&] {
        const Clock::time_point start = Clock::now();
        refresh(*model);
        refreshes.push_back(millisecondsSince(start));
    };
    std::int64_t uploads = 0;
    for (auto _ : state) {
        addUpload(index, ++uploads);
        index.save(indexFile);
        // Taking turns at going first, neither always finds the memory the other just gave back.
        if (uploads % 2 == 0) {
            timeParse();
            timeRefresh();
        } else {
            timeRefresh();
            timeParse();
        }
        state.SetIterationTime(refreshes.back() / 1000);
    }

    Outcome& outcome = outcomes()[state.range(0)];
    outcome.fileMB = static_cast<double>(std::filesystem::file_size(indexFile)) / 1e6;
    outcome.parseMs = median(parses);
    outcome.refreshMs = median(refreshes);
    outcome.parsePeakMB = childPeakGrowth("parse", indexFile) / 1e6;
    outcome.refreshPeakMB = childPeakGrowth("refresh", indexFile) / 1e6;
    state.counters["file_MB"] = outcome.fileMB;
    state.counters["parse_ms"] = outcome.parseMs;
    state.counters["refresh_ms"] = outcome.refreshMs;
    state.counters["ratio"] = outcome.refreshMs / outcome.parseMs;
    state.counters["parse_peak_MB"] = outcome.parsePeakMB;
    state.counters["refresh_peak_MB"] = outcome.refreshPeakMB;
}

BENCHMARK(BM_RefreshBesideBareParse)
    ->Arg(100'000)
    ->Arg(500'000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printVerdict() {
    std::printf("\nRefresh after an index change beside a bare parse of the same file (medians):\n");
    bool allMet = !outcomes().empty();
    for (const auto& [items, outcome] : outcomes()) {
        const double ratio = outcome.refreshMs / outcome.parseMs;
        const bool met = ratio <= targetRatio;
        allMet = allMet && met;
        std::printf(
            "  %7lld items, %6.1f MB: refresh %8.1f ms, bare parse %8.1f ms, ratio %.2f (target <= %.1f: %s);"
            " peak memory growth: refresh %.0f MB, bare parse %.0f MB\n",
            static_cast<long long>(items), outcome.fileMB, outcome.refreshMs, outcome.parseMs, ratio, targetRatio,
            met ? "met" : "NOT met", outcome.refreshPeakMB, outcome.parsePeakMB);
    }
    std::printf("Target %s\n", allMet ? "met" : "NOT met");
}

}  // namespace

// The model needs the application object of its thread before anything else.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 4 && std::string_view(argv[1]).starts_with("--child=")) {
        return runChild(std::string(argv[1]).substr(8), argv[2], argv[3]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printVerdict();
    return 0;
}
