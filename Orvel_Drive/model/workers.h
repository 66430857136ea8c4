#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvel::app {

// Work that must not run on the GUI thread: one worker takes the local-file
// jobs (keychain, preferences, domain) in the order they were asked for, one
// more the reads of the index file, which may take seconds and must not hold
// the short local jobs up, and a few more take the network. A job's
// continuation comes back to the GUI thread, and is dropped once the object
// it belongs to is gone. Everything but the jobs themselves is used on the GUI thread only.
class Workers {
public:
    Workers() {
        local_.setMaxThreadCount(1);
        index_.setMaxThreadCount(1);
        network_.setMaxThreadCount(4);
    }
    // Waits for the jobs that run; their continuations are dropped.
    ~Workers() { waitForDone(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Runs `work` after the local-file jobs asked for before it, then `then`
    // with its result on the GUI thread while `context` lives. A job absorbs
    // its own failures: one that throws ends quietly, without `then`.
    template <typename Work, typename Then>
    void runLocal(QObject& context, Work work, Then then) {
        run(local_, context, std::move(work), std::move(then));
    }
    // The same beside the local jobs, one at a time, for reads of the index file.
    template <typename Work, typename Then>
    void runIndexRead(QObject& context, Work work, Then then) {
        run(index_, context, std::move(work), std::move(then));
    }
    // The same beside the local jobs, for network calls.
    template <typename Work, typename Then>
    void runNetwork(QObject& context, Work work, Then then) {
        run(network_, context, std::move(work), std::move(then));
    }
    // From a job of another pool (never from a local one): runs `work` in
    // its turn among the local-file jobs and waits for it; its result, or
    // its failure thrown here.
    template <typename Work>
    std::invoke_result_t<Work&> callLocal(Work work) {
        std::packaged_task<std::invoke_result_t<Work&>()> task(std::move(work));
        std::future<std::invoke_result_t<Work&>> done = task.get_future();
        local_.start([&task] { task(); });
        return done.get();
    }
    // A local-file job whose result nobody waits for (a preference written).
    void post(std::function<void()> job) {
        runLocal(
            *QCoreApplication::instance(),
            [job = std::move(job)] {
                job();
                return true;
            },
            [](bool) {});
    }

    // Jobs asked for whose continuation has not run yet; zero when settled.
    [[nodiscard]] int pending() const { return *pending_; }
    // Blocks until no job runs or waits; continuations still queued run later.
    void waitForDone() {
        local_.waitForDone();
        index_.waitForDone();
        network_.waitForDone();
    }

private:
    template <typename Work, typename Then>
    void run(QThreadPool& pool, QObject& context, Work work, Then then) {
        Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "Workers",
                   "jobs are asked for on the GUI thread");
        using Result = std::invoke_result_t<Work&>;
        static_assert(!std::is_void_v<Result>, "work answers a value for its continuation");
        ++*pending_;
        // Made here, on the GUI thread, and read only there.
        QPointer<QObject> owner(&context);
        pool.start([pending = pending_, owner, work = std::move(work), then = std::move(then)]() mutable {
            auto result = std::make_shared<std::optional<Result>>();
            try {
                result->emplace(work());
            } catch (...) {
            }
            // The application outlives every context, so the call is never
            // queued to an object that is being destroyed meanwhile.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [pending, owner, result, then = std::move(then)]() mutable {
                    --*pending;
                    if (owner && *result) then(std::move(**result));
                },
                Qt::QueuedConnection);
        });
    }

    QThreadPool local_;
    QThreadPool index_;
    QThreadPool network_;
    // Shared with the continuations, which may run after this is gone.
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};

}  // namespace orvel::app
