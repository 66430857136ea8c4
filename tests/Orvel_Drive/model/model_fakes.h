#pragma once

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "Orvel_Drive/desktop/alerts.h"
#include "Orvel_Drive/desktop/login_item.h"
#include "Orvel_Drive/desktop/wake_watcher.h"
#include "Orvel_Drive/desktop/workspace.h"
#include "Orvel_Drive/model/index_summary_cache.h"
#include "Orvel_Drive/model/sign_in_attempt.h"
#include "Orvel_Drive/mount/mount_launcher.h"
#include "Orvel_Drive/notifications/notification_center.h"
#include "core/auth/token_storage.h"

// Stand-ins for what the model reaches, recording what it asked.
namespace orvel::app::test {

// What the model asked of the desktop, and on which thread: a file is
// inspected on a worker, everything else is asked on the GUI thread.
class FakeWorkspace final : public Workspace {
public:
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> openedOffGUIThread;
    std::vector<std::vector<std::filesystem::path>> selected;
    std::set<std::filesystem::path> refused;  // paths that could run code
    int notificationSettingsOpened = 0;

    std::optional<OpenableFile> inspect(const std::filesystem::path& path) const override {
        std::lock_guard lock(mutex_);
        inspected_.push_back(path);
        if (isGUIThread()) inspectedOnGUIThread_.push_back(path);
        if (refused.contains(path)) return std::nullopt;
        return OpenableFile{path};
    }
    bool open(const OpenableFile& file) override {
        opened.push_back(file.path);
        if (!isGUIThread()) openedOffGUIThread.push_back(file.path);
        return true;
    }
    std::vector<std::filesystem::path> inspected() const {
        std::lock_guard lock(mutex_);
        return inspected_;
    }
    std::vector<std::filesystem::path> inspectedOnGUIThread() const {
        std::lock_guard lock(mutex_);
        return inspectedOnGUIThread_;
    }
    std::vector<std::string> openedURLs;
    bool openURL(const URL& url) override {
        openedURLs.push_back(url.text);
        return true;
    }
    void select(const std::vector<std::filesystem::path>& paths) override { selected.push_back(paths); }
    bool openNotificationSettings() override {
        ++notificationSettingsOpened;
        return true;
    }

private:
    static bool isGUIThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

    mutable std::mutex mutex_;
    mutable std::vector<std::filesystem::path> inspected_;
    mutable std::vector<std::filesystem::path> inspectedOnGUIThread_;
};

// The autostart entry; counts the changes asked on the GUI thread, where
// writing the entry (fsync) must not happen.
class FakeLoginItem final : public LoginItem {
public:
    bool enabled = false;
    bool refuses = false;
    std::atomic<int> changedOnGUIThread{0};

    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++changedOnGUIThread;
        if (refuses) throw std::runtime_error("refused");
        enabled = value;
    }
};

class FakeWakeWatcher final : public WakeWatcher {
public:
    std::function<void()> handler;
    void onWake(std::function<void()> newHandler) override { handler = std::move(newHandler); }
};

class FakeAlerts final : public Alerts {
public:
    bool answer = true;
    std::vector<Confirmation> questions;
    int beeps = 0;

    bool confirm(const Confirmation& question) override {
        questions.push_back(question);
        return answer;
    }
    void beep() override { ++beeps; }
};

class FakeNotificationCenter final : public NotificationCenter {
public:
    void post(const Notification&) override {}
    void setActionHandler(ActionHandler) override {}
};

// A mount that runs once launched, until the test says it ended. Used from
// the model's workers.
class FakeMountLauncher final : public MountLauncher {
public:
    bool mountRuns() const override {
        std::lock_guard lock(mutex_);
        return running_;
    }
    void launch(const std::filesystem::path& mountPoint) override {
        std::lock_guard lock(mutex_);
        if (refuses_) throw std::runtime_error("no such program");
        launched_.push_back(mountPoint);
        running_ = true;
    }

    void setRunning(bool running) {
        std::lock_guard lock(mutex_);
        running_ = running;
    }
    void refuse(bool refuses) {
        std::lock_guard lock(mutex_);
        refuses_ = refuses;
    }
    std::vector<std::filesystem::path> launched() const {
        std::lock_guard lock(mutex_);
        return launched_;
    }

private:
    mutable std::mutex mutex_;
    bool running_ = false;
    bool refuses_ = false;
    std::vector<std::filesystem::path> launched_;
};

// Tokens in memory that can refuse to be saved or read, and that runs a probe
// whenever the item is deleted. Used from the model's workers.
class FakeTokenStorage final : public TokenStorage {
public:
    explicit FakeTokenStorage(std::optional<Tokens> tokens = std::nullopt) : tokens_(std::move(tokens)) {}

    std::optional<Tokens> load() override {
        std::lock_guard lock(mutex_);
        if (failLoad_) throw std::runtime_error("keychain locked");
        return tokens_;
    }
    void save(const Tokens& tokens) override {
        std::lock_guard lock(mutex_);
        if (failSave_) throw std::runtime_error("keychain refused");
        tokens_ = tokens;
    }
    void clear() override {
        std::lock_guard lock(mutex_);
        if (onClear_) onClear_();
        tokens_.reset();
        ++clears_;
    }

    void failLoad(bool fail) {
        std::lock_guard lock(mutex_);
        failLoad_ = fail;
    }
    void failSave(bool fail) {
        std::lock_guard lock(mutex_);
        failSave_ = fail;
    }
    void onClear(std::function<void()> probe) {
        std::lock_guard lock(mutex_);
        onClear_ = std::move(probe);
    }
    std::optional<Tokens> stored() {
        std::lock_guard lock(mutex_);
        return tokens_;
    }
    int clears() {
        std::lock_guard lock(mutex_);
        return clears_;
    }

private:
    std::mutex mutex_;
    std::optional<Tokens> tokens_;
    bool failLoad_ = false;
    bool failSave_ = false;
    std::function<void()> onClear_;
    int clears_ = 0;
};

// A sign-in whose outcome the test decides: a result or an error at once, or
// a wait that only `cancel` ends.
class ScriptedSignIn final : public SignInAttempt {
public:
    using Outcome = std::function<SignInFlow::Result()>;

    explicit ScriptedSignIn(Outcome outcome) : outcome_(std::move(outcome)) {}
    // Waits for `cancel`, then fails as cancelled.
    static std::shared_ptr<ScriptedSignIn> waitingForCancel() { return std::make_shared<ScriptedSignIn>(nullptr); }

    SignInFlow::Result run(const SignInFlow::Keep& keep) override {
        if (outcome_) {
            SignInFlow::Result result = outcome_();
            try {
                if (keep) keep(result);
            } catch (...) {
                // The browser is shown the failure page.
                std::lock_guard lock(mutex_);
                notKept_ = true;
                throw;
            }
            return result;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return cancelled_; });
        throw SignInError::cancelled();
    }
    void cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }
    std::optional<URL> authorizeURL() const override {
        return URL::parse("https://auth.example.com/authorize?state=s");
    }
    // Whether the model could not keep the sign-in it was handed.
    bool notKept() {
        std::lock_guard lock(mutex_);
        return notKept_;
    }

private:
    Outcome outcome_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool cancelled_ = false;
    bool notKept_ = false;
};

// Reads the index file as the model does, except that while held each read
// waits before it starts, as on a busy disk, until the test lets it through.
// Counts the reads that began. Used from the model's workers.
class HeldIndexReader {
public:
    IndexSummary read(const std::filesystem::path& file, const std::vector<std::string>& labels) {
        {
            std::unique_lock lock(mutex_);
            ++begun_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_ || passes_ > 0; });
            if (held_) --passes_;
        }
        return readIndexSummary(file, labels);
    }
    IndexSummaryReader reader() {
        return [this](const std::filesystem::path& file, const std::vector<std::string>& labels) {
            return read(file, labels);
        };
    }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
        passes_ = 0;
    }
    // Lets one read waiting now, or the next one, through; the hold stays.
    void letOneThrough() {
        std::lock_guard lock(mutex_);
        ++passes_;
        changed_.notify_all();
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    int begun() {
        std::lock_guard lock(mutex_);
        return begun_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int passes_ = 0;
    int begun_ = 0;
};

}  // namespace orvel::app::test
