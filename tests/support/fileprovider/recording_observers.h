#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fileprovider/enumeration.h"
#include "tests/support/fileprovider/answer_latch.h"

// Observers as the system gives them to enumerators: they record every call
// with its arguments and check the calls' contract through their latch.
namespace orvel::test {

class RecordingEnumerationObserver final : public fp::EnumerationObserver {
public:
    struct Call {
        enum class Kind { items, finish, error };
        Kind kind;
        fp::ItemList items;                    // items
        std::optional<fp::PageData> nextPage;  // finish
        std::optional<fp::Error> error;        // error
    };

    void didEnumerateItems(fp::ItemList items) override;
    void finishEnumerating(std::optional<fp::PageData> nextPage) override;
    void finishEnumeratingWithError(const fp::Error& error) override;

    [[nodiscard]] AnswerLatch& latch() { return latch_; }
    [[nodiscard]] ::testing::AssertionResult waitForFinish(
        std::chrono::milliseconds timeout = AnswerLatch::defaultTimeout) const {
        return latch_.waitForFinal(timeout);
    }

    [[nodiscard]] std::vector<Call> calls() const;
    // The identifiers of each `didEnumerateItems` call, in order.
    [[nodiscard]] std::vector<std::vector<fp::ItemIdentifier>> batches() const;
    // Every item reported, in order.
    [[nodiscard]] fp::ItemList items() const;
    [[nodiscard]] std::size_t itemCount() const;
    // Whether `finishEnumerating` came, and the next page it gave.
    [[nodiscard]] bool finished() const;
    [[nodiscard]] std::optional<fp::PageData> nextPage() const;
    [[nodiscard]] std::optional<fp::Error> error() const;

private:
    void record(Call call);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::size_t itemCount_ = 0;
    AnswerLatch latch_;
};

class RecordingChangeObserver final : public fp::ChangeObserver {
public:
    struct Call {
        enum class Kind { updates, deletions, finish, error };
        Kind kind;
        fp::ItemList items;                       // updates
        std::vector<fp::ItemIdentifier> deleted;  // deletions
        fp::SyncAnchorData anchor;                // finish
        bool moreComing = false;                  // finish
        std::optional<fp::Error> error;           // error
    };
    struct Finish {
        fp::SyncAnchorData anchor;
        bool moreComing = false;
        bool operator==(const Finish&) const = default;
    };

    void didUpdateItems(fp::ItemList items) override;
    void didDeleteItems(std::vector<fp::ItemIdentifier> identifiers) override;
    void finishEnumeratingChanges(fp::SyncAnchorData anchor, bool moreComing) override;
    void finishEnumeratingWithError(const fp::Error& error) override;

    [[nodiscard]] AnswerLatch& latch() { return latch_; }
    [[nodiscard]] ::testing::AssertionResult waitForFinish(
        std::chrono::milliseconds timeout = AnswerLatch::defaultTimeout) const {
        return latch_.waitForFinal(timeout);
    }

    [[nodiscard]] std::vector<Call> calls() const;
    // The kinds of the calls in order, to check that updates come before
    // deletions and both before the finish.
    [[nodiscard]] std::vector<Call::Kind> kinds() const;
    // Every updated item, in order, over all `didUpdateItems` calls.
    [[nodiscard]] fp::ItemList updatedItems() const;
    [[nodiscard]] std::vector<fp::ItemIdentifier> updated() const;
    [[nodiscard]] std::vector<fp::ItemIdentifier> deleted() const;
    [[nodiscard]] std::optional<Finish> finish() const;
    [[nodiscard]] std::optional<fp::Error> error() const;

private:
    void record(Call call);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    AnswerLatch latch_;
};

// The identifiers of `items`, in order.
[[nodiscard]] std::vector<fp::ItemIdentifier> identifiers(const fp::ItemList& items);

}  // namespace orvel::test
