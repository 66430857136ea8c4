// The open popover's one-second refresh: how long the GUI thread is busy
// handling one changed() of the model with 20 recent files and 3 banners on
// screen (target: under 4 ms). Rows and banners are kept by id, so a refresh
// with the same entries only brings texts up to date; measured with the same
// values (the status card's transfer moving on) and with the recent files'
// ages ticking over.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/popover/popover_view.h"

namespace {

using namespace orvel;
using namespace orvel::app;

// The model's state as the popover reads it; no actions.
class StillModel final : public AppModelInterface {
public:
    Status statusValue = StatusCase::UpToDate{};
    std::vector<RecentEntry> recentsValue;
    std::vector<Banner> bannersValue;
    std::optional<Usage> usageValue = Usage{3'000'000'000, 16'000'000'000};

    void publish() { emit changed(); }

    [[nodiscard]] Phase phase() const override { return Phase::signedIn; }
    [[nodiscard]] const std::optional<std::string>& email() const override { return email_; }
    [[nodiscard]] const Status& status() const override { return statusValue; }
    [[nodiscard]] const std::vector<RecentEntry>& recents() const override { return recentsValue; }
    [[nodiscard]] const std::vector<Banner>& banners() const override { return bannersValue; }
    [[nodiscard]] const std::optional<Usage>& usage() const override { return usageValue; }
    [[nodiscard]] const std::map<Space, std::int64_t>& counts() const override { return counts_; }
    [[nodiscard]] const std::optional<std::string>& signInError() const override { return error_; }
    [[nodiscard]] bool launchesAtLogin() const override { return false; }
    [[nodiscard]] bool paused() const override { return false; }
    [[nodiscard]] const std::optional<Date>& lastSyncAt() const override { return lastSyncAt_; }

    void signIn() override {}
    void cancelSignIn() override {}
    void reopenSignInPage() override {}
    void confirmSignOut() override {}
    void togglePause() override {}
    void syncNow() override {}
    void openInFinder() override {}
    void openWeb() override {}
    void open(const RecentEntry&) override {}
    void reveal(const RecentEntry&) override {}
    void dismiss(const Banner&) override {}
    void refreshUsage(bool) override {}
    void setLaunchesAtLogin(bool) override {}
    void openExtensionSettings() override {}
    void openNotificationSettings() override {}

private:
    std::optional<std::string> email_ = std::string("someone@example.com");
    std::map<Space, std::int64_t> counts_;
    std::optional<std::string> error_;
    std::optional<Date> lastSyncAt_;
};

const Date start = dateFromEpochMilliseconds(1'800'000'000'000);

void fill(StillModel& model) {
    const FileCategory categories[] = {FileCategory::word, FileCategory::image, FileCategory::archive,
                                       FileCategory::other};
    for (int i = 0; i < 20; ++i) {
        model.recentsValue.push_back(RecentEntry{
            .id = "item-" + std::to_string(i),
            .name = "Quarterly report " + std::to_string(i) + (i % 5 == 0 ? " (conflict).docx" : ".docx"),
            .folder = "Documents",
            .category = categories[i % 4],
            .size = 1000 * i,
            .updatedAt = start - std::chrono::minutes(7 * i),
            .isConflict = i % 5 == 0,
        });
    }
    model.bannersValue = {Banner::problem(Problem::quota), Banner::conflict(model.recentsValue[0]),
                          Banner::problem(Problem::other)};
}

// One changed() handled, then the events it posted (layout, repaint
// requests) handled too, as the GUI thread would before the next tick.
void measureRefresh(benchmark::State& state, bool agesMove) {
    StillModel model;
    fill(model);
    Date now = start;
    PopoverHooks hooks{.now = [&now] { return now; }, .openServicePage = {}, .quit = {}};
    PopoverView popover(
        model, [] {}, hooks);
    popover.show();
    QApplication::processEvents();
    std::int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        if (agesMove) now = start + std::chrono::minutes(tick);
        model.statusValue = StatusCase::Transferring{Transfer{.uploading = true,
                                                              .filesDone = tick % 40,
                                                              .filesTotal = 40,
                                                              .bytesDone = tick * 1'000'000,
                                                              .bytesTotal = 80'000'000'000,
                                                              .fraction = static_cast<double>(tick % 40) / 40}};
        model.publish();
        QApplication::processEvents();
    }
}

void BM_PopoverRefreshSameEntries(benchmark::State& state) { measureRefresh(state, false); }
void BM_PopoverRefreshAgesMove(benchmark::State& state) { measureRefresh(state, true); }

BENCHMARK(BM_PopoverRefreshSameEntries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PopoverRefreshAgesMove)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
