#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/concurrency/cancellation.h"
#include "common/json/json_writer.h"
#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "core/index/index_store.h"
#include "fileprovider/error_mapping.h"
#include "fileprovider/folder_enumerator.h"
#include "fileprovider/working_set_enumerator.h"
#include "platform/fileprovider/executor.h"
#include "shared/status/shared_state.h"
#include "tests/support/fake_transport.h"
#include "tests/support/fileprovider/enumerator_host.h"
#include "tests/support/temp_folder.h"

namespace orvel::test {

using namespace std::chrono_literals;

inline DriveItem driveItem(std::string id, ItemKind kind, Space space = Space::personal,
                           std::optional<std::string> parent = std::nullopt, std::int64_t version = 1) {
    return DriveItem{.id = id,
                     .space = space,
                     .parentId = std::move(parent),
                     .kind = kind,
                     .name = "name of " + id,
                     .updatedAt = 1'700'000'000'000,
                     .version = version};
}
inline DriveItem fileItem(std::string id, Space space = Space::personal,
                          std::optional<std::string> parent = std::nullopt, std::int64_t version = 1) {
    return driveItem(std::move(id), ItemKind::file, space, std::move(parent), version);
}
inline DriveItem folderItem(std::string id, Space space = Space::personal,
                            std::optional<std::string> parent = std::nullopt, std::int64_t version = 1) {
    return driveItem(std::move(id), ItemKind::folder, space, std::move(parent), version);
}
inline DriveItem trashed(DriveItem item) {
    item.trashedAt = item.updatedAt + 1;
    return item;
}

// A change-feed page as the service sends it.
inline std::string pageJSON(std::int64_t cursor, bool more, const std::vector<DriveItem>& items = {},
                            const std::vector<std::string>& deleted = {}) {
    json::Writer writer;
    writer.beginObject().member("cursor", cursor).key("more").boolean(more).key("items").beginArray();
    for (const DriveItem& item : items) item.encode(writer);
    writer.endArray().key("deleted").beginArray();
    for (const std::string& id : deleted) writer.string(id);
    writer.endArray().endObject();
    return writer.take();
}

// A folder listing as the service sends it.
inline std::string listJSON(const std::vector<DriveItem>& items) {
    json::Writer writer;
    writer.beginObject().key("items").beginArray();
    for (const DriveItem& item : items) item.encode(writer);
    writer.endArray().endObject();
    return writer.take();
}

inline std::string syncURL(Space space, std::int64_t cursor) {
    return "https://drive.example/api/drive/sync?cursor=" + std::to_string(cursor) +
           "&space=" + std::string(rawValue(space));
}

inline std::string listURL(Space space, std::optional<std::string> parent = std::nullopt) {
    std::string url = "https://drive.example/api/drive/list?";
    if (parent) url += "parent=" + *parent + "&";
    return url + "space=" + std::string(rawValue(space));
}

inline std::vector<std::string> requestedURLs(const FakeTransport& transport) {
    std::vector<std::string> urls;
    for (const HTTPRequest& request : transport.requests()) urls.push_back(request.url);
    return urls;
}

// A request the transport keeps until the test lets it go, as a slow network would.
class HeldRequest {
public:
    // The step to queue on the transport: it waits for `release`, then notes
    // whether its task was asked to stop and runs `then`.
    FakeTransport::Handler step(FakeTransport::Handler then) {
        return [this, then = std::move(then)](const HTTPRequest& request) {
            entered_.set_value();
            released_.wait();
            stopRequested_ = currentStopToken().stop_requested();
            return then(request);
        };
    }
    [[nodiscard]] ::testing::AssertionResult waitUntilHeld() {
        if (entered_.get_future().wait_for(10s) == std::future_status::ready) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the request never came";
    }
    void release() { release_.set_value(); }
    // Read after the task ended.
    [[nodiscard]] bool stopRequested() const { return stopRequested_; }

private:
    std::promise<void> entered_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    bool stopRequested_ = false;
};

// The enumerators over a scripted transport, an index file in a fresh folder,
// a shared-status suite of their own and a fixed clock.
class EnumeratorTest : public ::testing::Test {
protected:
    static constexpr double tokenTime = 1'700'000'000;

    TempFolder folder;
    // The file of the latest store from storeWith, and how many there were.
    std::filesystem::path indexFile;
    int indexFiles = 0;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    Preferences suite = *Preferences::suite(folder.path(), "group.test");
    SharedState status{suite};
    ErrorMapping errors{status, LocalizationTable()};
    const Date now = Date(std::chrono::duration<double>(1'800'000'000.25));
    const Date earlier = Date(std::chrono::duration<double>(1'750'000'000.5));
    DriveAPI api = makeAPI();
    // Declared last, so destroyed first: its tasks end before what they use goes.
    fp::Executor executor;

    DriveAPI makeAPI() {
        auto storage = std::make_shared<MemoryTokenStorage>(
            Tokens{"T", "R", tokenTime + 3600, "client-1", "drive offline_access"});
        auto tokenClock = [] { return Date(std::chrono::duration<double>(tokenTime)); };
        const URL base = URL::parse("https://drive.example").value();
        auto tokens = std::make_shared<TokenManager>(storage, OAuthClient(transport, base, tokenClock),
                                                     ServerMetadata::fallback(base), nullptr, tokenClock);
        return DriveAPI(base, transport, tokens);
    }

    // The store over an index file holding `items` at `cursor`. Each store
    // has a file of its own: a store that a finishing task still holds saves
    // its last changes when it ends, which must not reach the next one's file.
    std::shared_ptr<IndexStore> storeWith(const std::vector<DriveItem>& items = {},
                                          SyncAnchor cursor = SyncAnchor::zero) {
        indexFile = folder / "FileProvider" / ("index-" + std::to_string(++indexFiles) + ".json");
        ItemIndex index;
        for (const DriveItem& item : items) index.upsert(item);
        index.cursor = cursor;
        index.save(indexFile);
        return std::make_shared<IndexStore>(indexFile, api);
    }

    std::shared_ptr<WorkingSetEnumerator> workingSet(std::shared_ptr<IndexStore> store) {
        return std::make_shared<WorkingSetEnumerator>(std::move(store), errors, status, executor,
                                                      [this] { return now; });
    }
    std::shared_ptr<FolderEnumerator> folderOf(std::string_view identifier, std::shared_ptr<IndexStore> store) {
        return std::make_shared<FolderEnumerator>(ItemRef(identifier), std::move(store), api, errors, executor);
    }

    // A status that shows an earlier sync and a problem, to see whether an enumeration touched it.
    void recordEarlierStatus(Problem problem = Problem::quota) {
        status.setLastSyncAt(earlier);
        status.setProblem(problem);
    }

    [[nodiscard]] ::testing::AssertionResult tasksEnded() {
        if (executor.waitIdle(10s)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a task is still running";
    }
};

}  // namespace orvel::test
