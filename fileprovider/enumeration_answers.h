#pragma once

#include <exception>
#include <memory>

#include "core/index/index_store.h"
#include "fileprovider/enumeration_gate.h"
#include "fileprovider/error_mapping.h"
#include "platform/fileprovider/enumeration.h"
#include "platform/fileprovider/executor.h"

// What the enumerators answer alike.
namespace orvel {

// The two space folders, personal first.
[[nodiscard]] fp::ItemList spaceFolderItems();

// The answer of an enumerator that reports no changes: the very anchor it
// received, nothing more coming.
void answerNoChanges(fp::ChangeObserver& observer, const fp::SyncAnchorData& anchor);

// Answers the index's cursor from a task of `executor`; it cannot fail.
void answerCurrentAnchor(fp::Executor& executor, std::shared_ptr<IndexStore> store,
                         fp::Enumerator::AnchorCompletion completion);

// Whether `error` is the cancellation of the running task.
[[nodiscard]] bool isCancellation(const std::exception_ptr& error) noexcept;

// Ends an enumeration with the mapped `error`, which also records the
// shared problem. A cancelled task ends without a word: the system invalidated
// the enumerator, or the extension is going away, and nobody listens.
template <typename Observer>
void finishWithFailure(EnumerationGate& gate, const ErrorMapping& errors, Observer& observer,
                       const std::exception_ptr& error) {
    if (isCancellation(error)) return;
    // Mapped inside the gate: an invalidated enumeration records nothing either.
    gate.deliver([&] { observer.finishEnumeratingWithError(errors.fileProviderError(error)); });
}

}  // namespace orvel
