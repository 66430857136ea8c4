#pragma once

#include <cstddef>
#include <memory>

#include "common/time/clock.h"
#include "core/index/index_store.h"
#include "fileprovider/enumeration_gate.h"
#include "fileprovider/error_mapping.h"
#include "platform/fileprovider/enumeration.h"
#include "platform/fileprovider/executor.h"
#include "shared/status/shared_state.h"

// Also tested in tests/fileprovider/enumerators_service_test.cpp, enumerator_invalidation_test.cpp.
namespace orvel {

// The extension's sync loop: lists every live item of the index after
// catching up with both spaces' change feeds, and reports the changes of
// both feeds since an anchor of the form "v1:p=<personal>;s=<shared>". Each
// success marks the shared status as synced; each failure is mapped (and its
// problem recorded). Invalidating it cancels the running task and silences
// every observer.
class WorkingSetEnumerator final : public fp::Enumerator {
public:
    // Live items go to the observer in calls of at most this many.
    static constexpr std::size_t batchSize = 200;

    // `supportsEviction` is handed to the items it reports.
    WorkingSetEnumerator(std::shared_ptr<IndexStore> store, ErrorMapping errors, SharedState status,
                         fp::Executor& executor, Clock clock = systemNow,
                         bool supportsEviction = fp::platformSupportsEviction());

    // The start page is ignored: the whole working set every time, no next page.
    void enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData startPage) override;
    // An anchor that does not parse is answered at once with "sync anchor
    // expired"; otherwise one pass over the feeds runs in a task.
    void enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData anchor) override;
    void currentSyncAnchor(AnchorCompletion completion) override;
    void invalidate() override;

private:
    struct Work;

    // Shared with the tasks, which may outlive the enumerator.
    std::shared_ptr<const Work> work_;
    std::shared_ptr<EnumerationGate> gate_ = std::make_shared<EnumerationGate>();
    fp::Executor& executor_;
};

}  // namespace orvel
