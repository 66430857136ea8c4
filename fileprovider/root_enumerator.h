#pragma once

#include <memory>

#include "core/index/index_store.h"
#include "platform/fileprovider/enumeration.h"
#include "platform/fileprovider/executor.h"

// Tests: tests/fileprovider/enumerator_answers_test.cpp, enumerator_invalidation_test.cpp.
namespace orvel {

// The domain's root: the two space folders, answered at once. Reports no
// changes; its anchor is the index's cursor.
class RootEnumerator final : public fp::Enumerator {
public:
    RootEnumerator(std::shared_ptr<IndexStore> store, fp::Executor& executor);

    void enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData startPage) override;
    void enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData anchor) override;
    void currentSyncAnchor(AnchorCompletion completion) override;
    // Nothing runs that could be stopped.
    void invalidate() override {}

private:
    std::shared_ptr<IndexStore> store_;
    fp::Executor& executor_;
};

}  // namespace orvel
