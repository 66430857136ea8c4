#pragma once

#include <memory>

#include "core/api/drive_api.h"
#include "core/index/index_store.h"
#include "core/naming/item_ref.h"
#include "fileprovider/enumeration_gate.h"
#include "fileprovider/error_mapping.h"
#include "platform/fileprovider/enumeration.h"
#include "platform/fileprovider/executor.h"

// Also tested in tests/fileprovider/enumerators_service_test.cpp, enumerator_invalidation_test.cpp.
namespace orvel {

// One space folder or one service folder, listed live from the service; the
// listed items also go into the index. Reports no changes: the working set
// does. A reference that names no live folder (a file, a trashed folder, an
// id unknown even after a catch-up) ends with "no such item".
class FolderEnumerator final : public fp::Enumerator {
public:
    // `supportsEviction` is handed to the items it reports.
    FolderEnumerator(ItemRef ref, std::shared_ptr<IndexStore> store, DriveAPI api, ErrorMapping errors,
                     fp::Executor& executor, bool supportsEviction = fp::platformSupportsEviction());

    // The start page is ignored: the whole listing every time, no next page.
    void enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData startPage) override;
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
