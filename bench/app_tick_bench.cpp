// The application model's periodic refresh over an index file of 100,000
// items: how long the GUI thread is busy per tick() and per refreshRecents(),
// the loading itself running on the model's worker (target: the GUI thread
// busy under 16 ms per tick, one frame). Measured with the index unchanged
// since the last load (the summary is reused) and rewritten before every tick
// (the worker reads it again). The wall time until the model has settled is
// reported beside it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "Orvel_Drive/model/app_model.h"
#include "bench/offline_app_model.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace orvel;
using namespace orvel::app;

constexpr std::size_t itemCount = 100'000;

ItemIndex bigIndex() {
    std::mt19937_64 random(7);
    ItemIndex index;
    index.items.reserve(itemCount);
    for (std::size_t i = 0; i < itemCount; ++i) {
        DriveItem item;
        item.id = "item-" + std::to_string(i);
        item.space = i % 3 == 0 ? Space::shared : Space::personal;
        item.kind = i % 10 == 0 ? ItemKind::folder : ItemKind::file;
        item.name = (i % 97 == 0 ? "Отчёт (конфликт, pc, 2026-01-01 10.00) " : "Report ") + std::to_string(i) + ".pdf";
        item.size = static_cast<std::int64_t>(random() % 10'000'000);
        item.updatedAt = 1'700'000'000'000 + static_cast<std::int64_t>(random() % 10'000'000'000);
        item.version = 1;
        item.owner = "owner@example.com";
        if (i > 0 && i % 10 != 0) item.parentId = "item-" + std::to_string(i / 10 * 10);
        index.upsert(std::move(item));
    }
    return index;
}

// The application object of the benchmark, timing each event the GUI thread
// handles (the model's queued results among them); nested deliveries count once.
class TimedApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread() || depth_ > 0) return QCoreApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer clock;
        clock.start();
        bool handled = QCoreApplication::notify(receiver, event);
        busy_ += clock.nsecsElapsed();
        --depth_;
        return handled;
    }

    static void reset() { busy_ = 0; }
    [[nodiscard]] static qint64 busyNanoseconds() { return busy_; }

private:
    static inline qint64 busy_ = 0;
    int depth_ = 0;
};

struct Fixture {
    test::TempFolder folder;
    std::filesystem::path indexFile = folder / "container" / "FileProvider" / "index-v1.json";
    ItemIndex index = bigIndex();
    std::unique_ptr<AppModel> model;

    Fixture() {
        index.save(indexFile);
        model = bench::offlineModel(folder.path(), indexFile);
        model->start();
        settle();
    }
    void settle() const { bench::settle(*model); }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

template <typename Action>
void measure(benchmark::State& state, bool rewrite, Action action) {
    Fixture& f = fixture();
    double wall = 0;
    for (auto _ : state) {
        if (rewrite) f.index.save(f.indexFile);  // a new file, as the extension writes it
        QElapsedTimer clock;
        clock.start();
        TimedApplication::reset();
        action(*f.model);
        const qint64 direct = clock.nsecsElapsed();
        f.settle();
        state.SetIterationTime(static_cast<double>(direct + TimedApplication::busyNanoseconds()) / 1e9);
        wall += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    if (f.model->recents().size() != recentsLimit) throw std::runtime_error("recents were not loaded");
    state.counters["settled_ms"] = benchmark::Counter(wall / static_cast<double>(state.iterations()));
}

void BM_TickIndexUnchanged(benchmark::State& state) {
    measure(state, false, [](AppModel& model) { model.tick(); });
}

void BM_TickIndexRewritten(benchmark::State& state) {
    measure(state, true, [](AppModel& model) { model.tick(); });
}

void BM_RefreshRecentsIndexRewritten(benchmark::State& state) {
    measure(state, true, [](AppModel& model) { model.refreshRecents(); });
}

}  // namespace

BENCHMARK(BM_TickIndexUnchanged)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickIndexRewritten)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshRecentsIndexRewritten)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The model needs the application object of its thread before anything else.
int main(int argc, char** argv) {
    TimedApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
