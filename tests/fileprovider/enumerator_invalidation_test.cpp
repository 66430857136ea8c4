#include <gtest/gtest.h>

#include <functional>

#include "tests/fileprovider/enumerator_fixture.h"

// Once the system invalidates an enumerator, it hears nothing more from it,
// and nothing is recorded on its behalf.
namespace orvel::test {
namespace {

class EnumeratorInvalidationTest : public EnumeratorTest {};

TEST_F(EnumeratorInvalidationTest, InvalidatingDuringARequestSilencesTheEnumeration) {
    // How the held request ends once released: the service answers (the task is
    // past its last point of cancellation), or the transport notices the stop.
    enum class Ending { answered, cancelled };
    struct Case {
        std::string name;
        std::function<std::shared_ptr<fp::Enumerator>(std::shared_ptr<IndexStore>)> make;
        // Starts the enumeration; returns how many observer calls it got.
        std::function<std::function<std::size_t()>(EnumeratorHost&)> start;
        std::string answer;
    };
    const Case cases[] = {
        {"working-set items", [this](auto store) { return workingSet(store); },
         [](EnumeratorHost& host) {
             auto observer = host.enumerateItems();
             return std::function([observer] { return observer->calls().size(); });
         },
         pageJSON(1, false, {fileItem("a")})},
        {"working-set changes", [this](auto store) { return workingSet(store); },
         [](EnumeratorHost& host) {
             auto observer = host.enumerateChanges("v1:p=0;s=0");
             return std::function([observer] { return observer->calls().size(); });
         },
         pageJSON(9, true, {fileItem("a")})},
        {"folder items", [this](auto store) { return folderOf("f", store); },
         [](EnumeratorHost& host) {
             auto observer = host.enumerateItems();
             return std::function([observer] { return observer->calls().size(); });
         },
         listJSON({fileItem("a", Space::personal, "f")})},
    };
    for (const Case& c : cases) {
        for (Ending ending : {Ending::answered, Ending::cancelled}) {
            SCOPED_TRACE(c.name + (ending == Ending::answered ? ", answered" : ", cancelled"));
            auto store = storeWith({folderItem("f")});
            HeldRequest held;
            transport->then(held.step([&](const HTTPRequest&) {
                if (ending == Ending::cancelled) checkCancellation();
                return HTTPResponse{200, {}, c.answer};
            }));
            recordEarlierStatus();

            EnumeratorHost host(c.make(store));
            auto observerCalls = c.start(host);
            ASSERT_TRUE(held.waitUntilHeld());
            host.invalidate();
            held.release();
            ASSERT_TRUE(tasksEnded());

            EXPECT_TRUE(held.stopRequested()) << "invalidate did not cancel the task";
            EXPECT_EQ(observerCalls(), 0u);
            EXPECT_EQ(status.lastSyncAt(), earlier);
            EXPECT_EQ(status.problem(), Problem::quota);
        }
    }
}

// Invalidates its enumerator from inside the final call, as a host that drops
// an enumerator once it has its answer may do.
class InvalidatingObserver final : public fp::ChangeObserver {
public:
    std::shared_ptr<fp::Enumerator> enumerator;
    std::promise<void> finished;

    void didUpdateItems(fp::ItemList) override {}
    void didDeleteItems(std::vector<fp::ItemIdentifier>) override {}
    void finishEnumeratingChanges(fp::SyncAnchorData, bool) override { finish(); }
    void finishEnumeratingWithError(const fp::Error&) override { finish(); }

private:
    void finish() {
        enumerator->invalidate();
        finished.set_value();
    }
};

TEST_F(EnumeratorInvalidationTest, AnObserverMayInvalidateItsEnumeratorFromInsideACall) {
    auto store = storeWith();
    transport->answer(200, pageJSON(1, false)).answer(200, pageJSON(1, false));
    const std::shared_ptr<fp::Enumerator> enumerators[] = {workingSet(store), folderOf("space.personal", store)};
    for (const auto& enumerator : enumerators) {
        auto observer = std::make_shared<InvalidatingObserver>();
        observer->enumerator = enumerator;
        enumerator->enumerateChanges(observer, "v1:p=0;s=0");
        EXPECT_EQ(observer->finished.get_future().wait_for(10s), std::future_status::ready);
        observer->enumerator.reset();
    }
    ASSERT_TRUE(tasksEnded());
}

}  // namespace
}  // namespace orvel::test
