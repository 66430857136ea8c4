#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace orvel::fp {

// A task started on an executor: it can be asked to stop, which reaches every
// blocking call inside it that reads the current task's stop token (HTTP
// requests, lock waits). Copies share the task; a default handle names none.
class TaskHandle {
public:
    TaskHandle() = default;

    void cancel() const noexcept;
    [[nodiscard]] bool isFinished() const noexcept;

private:
    friend class Executor;
    struct State;
    explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

// Runs the extension's unstructured tasks, each on a thread of its own: task
// bodies block in libcurl and in token refreshes that wait for one another, so
// a small pool could starve. Destroying the executor asks every running task
// to stop and waits for it.
class Executor {
public:
    Executor() = default;
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Starts `body` with its own stop token made current for it. An exception
    // that escapes the body is dropped: bodies report through their completions.
    TaskHandle spawn(std::function<void()> body);

    // Waits until no task runs; false when `timeout` passed first.
    [[nodiscard]] bool waitIdle(std::chrono::milliseconds timeout);

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<TaskHandle::State> state;
    };
    // Shared with the task threads, so that a thread that outlives the
    // executor (it destroyed it) still has its count to update.
    struct Activity {
        std::mutex mutex;
        std::condition_variable idle;
        std::size_t active = 0;
    };
    // Joins the threads of finished tasks. Requires `activity_->mutex` held by `lock`.
    void reapFinished(std::unique_lock<std::mutex>& lock);

    std::shared_ptr<Activity> activity_ = std::make_shared<Activity>();
    std::list<Running> running_;  // guarded by `activity_->mutex`
};

}  // namespace orvel::fp
