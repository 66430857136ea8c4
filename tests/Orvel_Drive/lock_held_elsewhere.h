#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orvel::app::test {

// Holds the exclusive flock of a lock file, as another program's write does,
// until released: whoever takes the lock meanwhile waits. A GUI thread that
// waited would hang the test, so the lock also goes after a generous
// deadline, and `outwaited` then tells that someone waited that long.
class LockHeldElsewhere {
public:
    explicit LockHeldElsewhere(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor_ < 0 || ::flock(descriptor_, LOCK_EX) != 0) throw std::runtime_error("cannot take the lock");
        deadline_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!released_.wait_for(lock, std::chrono::seconds(20), [this] { return releasing_; })) outwaited_ = true;
            ::close(descriptor_);
        });
    }
    ~LockHeldElsewhere() { release(); }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    void release() {
        {
            std::lock_guard lock(mutex_);
            releasing_ = true;
        }
        released_.notify_all();
        if (deadline_.joinable()) deadline_.join();
    }
    [[nodiscard]] bool outwaited() {
        std::lock_guard lock(mutex_);
        return outwaited_;
    }

private:
    int descriptor_ = -1;
    std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    bool outwaited_ = false;
    std::thread deadline_;
};

}  // namespace orvel::app::test
