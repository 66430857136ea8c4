#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <filesystem>
#include <memory>

#include "Orvel_Drive/model/app_model.h"
#include "core/auth/memory_token_storage.h"
#include "core/errors/drive_error.h"

// The application's model as the benchmarks run it: signed in, its stores in
// a folder of the benchmark's own, no network and no timers.
namespace orvel::app::bench {

// Every request fails at once.
class OfflineTransport final : public HTTPTransport {
public:
    HTTPResponse send(const HTTPRequest&) override { throw DriveError::transport("offline"); }
};

// A signed-in model over `indexFile`, its other stores under `folder`; not
// started yet. Ticks only when the benchmark says.
inline std::unique_ptr<AppModel> offlineModel(const std::filesystem::path& folder,
                                              const std::filesystem::path& indexFile) {
    AppModelDependencies deps;
    deps.storage = std::make_shared<MemoryTokenStorage>(Tokens{"access", "refresh", 4e9, "client", "drive"});
    deps.domains = std::make_shared<fp::DomainRegistry>(folder / "container");
    deps.shared = SharedState(Preferences::suite(folder / "prefs", "group.bench"));
    deps.baseURL = URL::parse("http://127.0.0.1:9/").value();
    deps.makeTransport = [] { return std::make_shared<OfflineTransport>(); };
    deps.indexFile = indexFile;
    deps.refreshLockFile = folder / "container" / "Auth" / "refresh.lock";
    deps.slowInterval = std::chrono::hours(24);
    deps.fastInterval = std::chrono::hours(24);
    return std::make_unique<AppModel>(std::move(deps));
}

// Runs the GUI thread's events until the model's work has all come back.
inline void settle(const AppModel& model) {
    while (model.backgroundJobs() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace orvel::app::bench
