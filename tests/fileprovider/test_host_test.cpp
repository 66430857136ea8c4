#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "fileprovider/file_provider_item.h"
#include "tests/support/fileprovider/completion_recorder.h"
#include "tests/support/fileprovider/enumerator_host.h"

// The test host must catch the faults it exists for; a host that let them
// pass would make every enumerator test worthless.
namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Answers each call the way a test sets it: on the calling thread, or from a thread of its own.
class ScriptedEnumerator final : public fp::Enumerator {
public:
    std::function<void(std::shared_ptr<fp::EnumerationObserver>)> items;
    std::function<void(std::shared_ptr<fp::ChangeObserver>)> changes;

    void enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData) override {
        items(std::move(observer));
    }
    void enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData) override {
        changes(std::move(observer));
    }
    void currentSyncAnchor(AnchorCompletion completion) override { completion("v1:p=1;s=1"); }
    void invalidate() override {}
};

TEST(TestHost, TellsAnAnswerAtOnceFromOneFromAnotherThread) {
    auto enumerator = std::make_shared<ScriptedEnumerator>();
    std::thread later;
    enumerator->items = [&](auto observer) {
        later = std::thread([observer] { observer->finishEnumerating(std::nullopt); });
    };
    enumerator->changes = [](auto observer) { observer->finishEnumeratingChanges("v1:p=2;s=3", true); };
    EnumeratorHost host(enumerator);

    auto items = host.enumerateItems();
    ASSERT_TRUE(items->waitForFinish());
    later.join();
    EXPECT_EQ(items->latch().finalAtOnce(), false);

    auto changes = host.enumerateChanges("v1:p=0;s=0");
    EXPECT_EQ(changes->latch().finalAtOnce(), true);
    EXPECT_EQ(changes->finish(), (RecordingChangeObserver::Finish{"v1:p=2;s=3", true}));

    auto anchor = host.currentSyncAnchor();
    EXPECT_EQ(anchor.answeredAtOnce(), true);
    EXPECT_EQ(anchor.count(), 1u);
}

TEST(TestHost, FailsOnASecondFinalAnswerAndOnAnyAnswerAfterIt) {
    auto enumerator = std::make_shared<ScriptedEnumerator>();
    enumerator->items = [](auto observer) {
        observer->finishEnumerating(std::nullopt);
        observer->finishEnumeratingWithError(fp::Error::fileProvider(fp::FileProviderCode::noSuchItem));
    };
    enumerator->changes = [](auto observer) {
        observer->finishEnumeratingChanges("v1:p=0;s=0", false);
        observer->didDeleteItems({"late"});
    };
    EnumeratorHost host(enumerator);
    EXPECT_NONFATAL_FAILURE(static_cast<void>(host.enumerateItems()), "after the final answer");
    EXPECT_NONFATAL_FAILURE(static_cast<void>(host.enumerateChanges("v1:p=0;s=0")), "after the final answer");
}

TEST(TestHost, FailsOnAnyCallAfterInvalidate) {
    auto enumerator = std::make_shared<ScriptedEnumerator>();
    enumerator->items = [](auto) {};
    EnumeratorHost host(enumerator);
    auto observer = host.enumerateItems();
    host.invalidate();
    EXPECT_NONFATAL_FAILURE(observer->didEnumerateItems({}), "after the system stopped listening");
    EXPECT_EQ(observer->latch().answersAfterStop(), 1u);
}

TEST(TestHost, AWaitWithoutAnAnswerTimesOut) {
    auto enumerator = std::make_shared<ScriptedEnumerator>();
    enumerator->items = [](auto) {};
    EnumeratorHost host(enumerator);
    EXPECT_FALSE(host.enumerateItems()->waitForFinish(0ms));
}

TEST(TestHost, ACompletionRecorderKeepsTheArgumentsAndFailsOnASecondCall) {
    CompletionRecorder<std::shared_ptr<const fp::Item>, std::optional<fp::Error>> answer;
    const auto item = std::make_shared<FileProviderItem>(Space::shared);
    std::thread worker;
    const int returned = answer.call([&](auto completion) {
        worker = std::thread([completion, item] { completion(item, std::nullopt); });
        return 7;
    });
    EXPECT_EQ(returned, 7);
    ASSERT_TRUE(answer.waitForAnswer());
    worker.join();
    EXPECT_EQ(answer.answeredAtOnce(), false);
    EXPECT_EQ(std::get<0>(*answer.answer()), item);

    EXPECT_NONFATAL_FAILURE(answer.handler()(nullptr, fp::Error::cocoa(fp::CocoaCode::userCancelled)),
                            "after the final answer");
    EXPECT_EQ(answer.count(), 2u);
}

}  // namespace
}  // namespace orvel::test
