// Downloads and uploads of a 256 MiB file between Transfers and the fake
// service's signed URLs on 127.0.0.1, side by side with the curl program on
// the same URLs (curl -s -o FILE URL; curl -s -T FILE URL). Each iteration
// times one transfer of ours and one of curl's. Counters:
//   - ours_s, curl_s: seconds per transfer; vs_curl: ours over curl's
//     (target: within 1.5);
//   - ours_cpu_s, curl_cpu_s: processor time per transfer (user and system),
//     of this process and of the curl process: on loopback the service sets
//     the pace, so this is where the clients' own cost shows;
//   - rss_growth_MiB: how far this process's resident memory rose above where
//     it stood when our transfer began (peak, VmHWM after resetting it through
//     /proc/self/clear_refs; target: under 32 MiB): the file must stream, not
//     sit in memory.
// The fake service keeps every file in memory and copies a body more than once
// while it serves it, so it runs in a child process forked before anything
// else starts: its memory is not ours and does not count. The file is served
// as application/octet-stream, which the service's HTTP library never
// compresses, so both clients get the bytes as they are.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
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

#include "common/files/remove_quietly.h"
#include "common/http/url.h"
#include "fileprovider/transfers.h"
#include "platform/fileprovider/progress.h"
#include "tests/support/fake_service/drive_routes.h"
#include "tests/support/fake_service/fake_drive_service.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t fileBytes = std::size_t{256} * 1024 * 1024;
constexpr const char* fileMIME = "application/octet-stream";

// What the parent needs of the service in the child.
struct ServiceURLs {
    std::string base;
    std::string download;
    std::string upload;
};

// The child's whole life: serve a seeded 256 MiB file and an upload slot of
// that size until the parent closes `control`.
[[noreturn]] void serveInChild(int report, int control) {
    try {
        orvel::fake::FakeDriveService service;
        orvel::fake::FakeDrive& drive = service.drive();
        std::string bytes(fileBytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>(i / 4096);
        const orvel::fake::FakeItem item = drive.addFile("personal", "large.bin", std::move(bytes), {}, fileMIME);
        const orvel::fake::UploadStart upload =
            drive.startUpload("personal", "sent.bin", {}, static_cast<std::int64_t>(fileBytes), fileMIME);
        const std::string lines = service.baseURL() + "\n" + service.baseURL() + orvel::fake::signedDownloadPath +
                                  drive.downloadToken(item.id) + "\n" + service.baseURL() +
                                  orvel::fake::signedUploadPath + upload.token + "\n";
        if (::write(report, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) _exit(1);
        ::close(report);
        char ignored = 0;
        while (::read(control, &ignored, 1) > 0) {
        }
    } catch (...) {
        _exit(1);
    }
    _exit(0);
}

class ServiceProcess {
public:
    ServiceProcess() {
        int report[2];
        int control[2];
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(control, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        child_ = ::fork();
        if (child_ < 0) throw std::runtime_error("fork");
        if (child_ == 0) {
            ::close(report[0]);
            ::close(control[1]);
            serveInChild(report[1], control[0]);
        }
        ::close(report[1]);
        ::close(control[0]);
        control_ = control[1];
        std::string text;
        char buffer[512];
        ssize_t got = 0;
        while ((got = ::read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
        ::close(report[0]);
        std::vector<std::string> lines;
        for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        if (lines.size() != 3) throw std::runtime_error("the fake service did not start");
        urls_ = {lines[0], lines[1], lines[2]};
    }
    ~ServiceProcess() {
        ::close(control_);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }

    const ServiceURLs& urls() const { return urls_; }

private:
    pid_t child_ = -1;
    int control_ = -1;
    ServiceURLs urls_;
};

ServiceProcess* service = nullptr;

const fs::path& benchFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "orvel-transfers-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        return fs::path(pattern);
    }();
    return folder;
}

const fs::path& sourceFile() {
    static const fs::path file = [] {
        const fs::path path = benchFolder() / "source.bin";
        std::ofstream out(path, std::ios::binary);
        const std::string block(1024 * 1024, 'u');
        for (std::size_t written = 0; written < fileBytes; written += block.size()) out << block;
        return path;
    }();
    return file;
}

const orvel::Transfers& transfers() {
    static const orvel::Transfers instance(orvel::curl::Session(orvel::Transfers::sessionSettings("bench")),
                                           orvel::URL::parse(service->urls().base).value());
    return instance;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
std::int64_t statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    }
    return 0;
}

// Lowers the peak (VmHWM) to the present resident size, so the next reading
// shows the peak of what follows.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

double processorSeconds(const rusage& usage) { return seconds(usage.ru_utime) + seconds(usage.ru_stime); }

double ownProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return processorSeconds(usage);
}

struct CurlRun {
    int status = 0;  // exit status; 127 when it cannot start
    double processorSeconds = 0;
};

CurlRun runCurl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "curl");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0) return {127, 0};
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, processorSeconds(usage)};
}

struct Totals {
    double ours = 0;
    double curl = 0;
    double oursProcessor = 0;
    double curlProcessor = 0;
    std::int64_t peakGrowthKiB = 0;
};

// Times `ours` with the memory it adds, then `theirs`.
template <typename Ours, typename Theirs>
bool measure(benchmark::State& state, Totals& totals, Ours ours, Theirs theirs) {
    const bool peakReset = resetPeak();
    const std::int64_t before = statusKiB("VmRSS");
    const double processorBefore = ownProcessorSeconds();
    const auto start = Clock::now();
    try {
        ours();
    } catch (const std::exception& error) {
        state.SkipWithError((std::string("our transfer failed: ") + error.what()).c_str());
        return false;
    }
    const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    totals.oursProcessor += ownProcessorSeconds() - processorBefore;
    const std::int64_t peak = peakReset ? statusKiB("VmHWM") : statusKiB("VmRSS");
    totals.peakGrowthKiB = std::max(totals.peakGrowthKiB, peak - before);
    totals.ours += oursSeconds;
    state.SetIterationTime(oursSeconds);

    const auto curlStart = Clock::now();
    const CurlRun run = theirs();
    totals.curl += std::chrono::duration<double>(Clock::now() - curlStart).count();
    totals.curlProcessor += run.processorSeconds;
    if (run.status != 0) {
        state.SkipWithError(("the curl program failed with status " + std::to_string(run.status)).c_str());
        return false;
    }
    return true;
}

void report(benchmark::State& state, const Totals& totals) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ours_s"] = totals.ours / iterations;
    state.counters["curl_s"] = totals.curl / iterations;
    state.counters["vs_curl"] = totals.ours / totals.curl;
    state.counters["ours_cpu_s"] = totals.oursProcessor / iterations;
    state.counters["curl_cpu_s"] = totals.curlProcessor / iterations;
    state.counters["rss_growth_MiB"] = static_cast<double>(totals.peakGrowthKiB) / 1024.0;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileBytes));
}

void BM_Download(benchmark::State& state) {
    const orvel::URL url = orvel::URL::parse(service->urls().download).value();
    const fs::path into = benchFolder() / "downloads";
    fs::create_directories(into);
    const fs::path curlFile = benchFolder() / "curl-download.bin";
    Totals totals;
    for (auto _ : state) {
        std::optional<fs::path> file;
        const bool ran = measure(
            state, totals, [&] { file = transfers().download(url, into, orvel::fp::Progress::make(100)); },
            [&] {
                return runCurl({"-s", "-f", "-o", curlFile.string(), url.text});
            });
        if (!ran) return;
        const bool complete = fs::file_size(*file) == fileBytes && fs::file_size(curlFile) == fileBytes;
        fs::remove(*file);
        fs::remove(curlFile);
        if (!complete) return state.SkipWithError("a download came out short");
    }
    report(state, totals);
}

void BM_Upload(benchmark::State& state) {
    const orvel::URL url = orvel::URL::parse(service->urls().upload).value();
    const fs::path source = sourceFile();
    Totals totals;
    for (auto _ : state) {
        // The same request as ours: the signed content type, no "Expect: 100-continue" wait.
        const bool ran = measure(
            state, totals, [&] { transfers().upload(source, url, fileMIME, orvel::fp::Progress::make(100)); },
            [&] {
                return runCurl({"-s", "-f", "-o", "/dev/null", "-H", std::string("Content-Type: ") + fileMIME, "-H",
                                "Expect:", "-T", source.string(), url.text});
            });
        if (!ran) return;
    }
    report(state, totals);
}

BENCHMARK(BM_Download)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Upload)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Forked first, while this process has a single thread.
    ServiceProcess child;
    service = &child;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    static_cast<void>(sourceFile());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvel::removeAllQuietly(benchFolder());
    return 0;
}
