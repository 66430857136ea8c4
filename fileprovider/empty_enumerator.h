#pragma once

#include <optional>

#include "core/sync/sync_anchor.h"
#include "fileprovider/enumeration_answers.h"
#include "platform/fileprovider/enumeration.h"

// Tests: tests/fileprovider/enumerator_answers_test.cpp, enumerator_invalidation_test.cpp.
namespace orvel {

// A container that never holds anything (the trash: deletions go to the
// service's trash, which the system does not show). Everything is answered at once.
class EmptyEnumerator final : public fp::Enumerator {
public:
    void enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData) override {
        observer->finishEnumerating(std::nullopt);
    }
    void enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData anchor) override {
        answerNoChanges(*observer, anchor);
    }
    void currentSyncAnchor(AnchorCompletion completion) override { completion(SyncAnchor::zero.data()); }
    void invalidate() override {}
};

}  // namespace orvel
