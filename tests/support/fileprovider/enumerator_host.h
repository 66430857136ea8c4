#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/fileprovider/enumeration.h"
#include "tests/support/fileprovider/completion_recorder.h"
#include "tests/support/fileprovider/recording_observers.h"

// Tests: tests/fileprovider/test_host_test.cpp.
namespace orvel::test {

// Plays the system's side of one enumerator: every enumeration gets a fresh
// recording observer that knows when the call returned, and once `invalidate`
// has returned, any call on an observer handed out before fails the test.
class EnumeratorHost {
public:
    using AnchorAnswer = CompletionRecorder<std::optional<fp::SyncAnchorData>>;

    explicit EnumeratorHost(std::shared_ptr<fp::Enumerator> enumerator);

    [[nodiscard]] std::shared_ptr<RecordingEnumerationObserver> enumerateItems(
        fp::PageData startPage = fp::PageData(fp::initialPageSortedByName));
    [[nodiscard]] std::shared_ptr<RecordingChangeObserver> enumerateChanges(fp::SyncAnchorData anchor);
    [[nodiscard]] AnchorAnswer currentSyncAnchor();
    void invalidate();

    [[nodiscard]] fp::Enumerator& enumerator() { return *enumerator_; }

private:
    // Runs the system's call between the latch's start and return marks.
    template <typename Call>
    void during(AnswerLatch& latch, Call&& call) {
        latch.callStarted();
        std::forward<Call>(call)();
        latch.callReturned();
    }

    std::shared_ptr<fp::Enumerator> enumerator_;
    std::mutex mutex_;
    std::vector<std::function<void()>> stopListening_;
};

}  // namespace orvel::test
