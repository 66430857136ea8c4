/*
 * Reads and writes one JSON preferences file per suite. Reads parse the whole file anew for each
 * call, with no lock, and treat a missing or unreadable file as empty. Every write goes through
 * change, which creates the folder, takes an exclusive flock on a sibling ".lock" file, re-reads
 * the current file, applies one key's change and replaces the file atomically, so writers in
 * different processes take turns and each keeps the others' keys. File system errors during a
 * write become PreferencesError.
 */
#include "platform/preferences.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/files/atomic_file.h"
#include "common/files/path_component.h"
#include "common/files/private_folder.h"
#include "common/files/unique_fd.h"
#include "platform/user_folders.h"

namespace orvel {
namespace {

// "General.json" gives "General.lock"; the lock is a separate file, so replacing the data file
// never replaces the locked one.
std::filesystem::path lockFileOf(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock.replace_extension(".lock");
    return lock;
}

template <typename T>
std::optional<T> held(const std::optional<PreferenceValue>& value) {
    if (!value) return std::nullopt;
    if (const T* found = std::get_if<T>(&value->value)) return *found;
    return std::nullopt;
}

// An exclusive flock on the suite's lock file for the lifetime of the object.
class SuiteLock {
public:
    explicit SuiteLock(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (!fd_) throw PreferencesError("preferences lock: " + std::string(std::strerror(errno)));
        // flock blocks until the lock is free; a signal interrupting the wait gives EINTR and the
        // wait is retried, any other error throws.
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) throw PreferencesError("preferences lock: " + std::string(std::strerror(errno)));
        }
    }
    // Unlocks in the destructor body, before the fd_ member itself is destroyed.
    ~SuiteLock() { ::flock(fd_.get(), LOCK_UN); }
    SuiteLock(const SuiteLock&) = delete;
    SuiteLock& operator=(const SuiteLock&) = delete;

private:
    UniqueFd fd_;
};

}  // namespace

std::filesystem::path Preferences::defaultFolder() { return configHome() / "orvel-drive"; }

std::optional<Preferences> Preferences::suite(std::string_view name) { return suite(defaultFolder(), name); }

std::optional<Preferences> Preferences::suite(const std::filesystem::path& folder, std::string_view name) {
    // Rejects names such as "", ".." or "a/b", so the suite file always lies directly in folder.
    if (!isSafePathComponent(name)) return std::nullopt;
    return Preferences(folder / (std::string(name) + ".json"));
}

PreferenceEntries Preferences::entries() const {
    try {
        std::optional<std::string> text = readFileIfPresent(file_);
        // A missing file and unparsable text both read as no entries.
        return text ? parsePreferenceEntries(*text) : PreferenceEntries();
    } catch (const std::system_error&) {
        return {};
    }
}

std::optional<PreferenceValue> Preferences::value(std::string_view key) const {
    PreferenceEntries all = entries();
    auto found = all.find(key);
    if (found == all.end()) return std::nullopt;
    // all is a local copy, so its value can be moved out.
    return std::move(found->second);
}

std::optional<std::string> Preferences::string(std::string_view key) const { return held<std::string>(value(key)); }

std::optional<bool> Preferences::boolean(std::string_view key) const { return held<bool>(value(key)); }

std::optional<double> Preferences::number(std::string_view key) const {
    std::optional<PreferenceValue> found = value(key);
    // The integer is tried first: a stored 5 gives 5.0, while a stored 5.5 comes from
    // held<double>.
    if (auto integer = held<std::int64_t>(found)) return static_cast<double>(*integer);
    return held<double>(found);
}

std::optional<std::int64_t> Preferences::integer(std::string_view key) const { return held<std::int64_t>(value(key)); }

std::optional<std::vector<std::string>> Preferences::stringList(std::string_view key) const {
    auto list = held<PreferenceValue::List>(value(key));
    if (!list) return std::nullopt;
    std::vector<std::string> texts;
    for (const PreferenceValue& item : *list) {
        const auto* text = std::get_if<std::string>(&item.value);
        // One non-text entry makes the whole result none rather than a shorter list.
        if (text == nullptr) return std::nullopt;
        texts.push_back(*text);
    }
    return texts;
}

bool Preferences::contains(std::string_view key) const { return value(key).has_value(); }

void Preferences::setString(std::string_view key, std::string_view value) const {
    change(key, PreferenceValue{std::string(value)});
}

void Preferences::setBool(std::string_view key, bool value) const { change(key, PreferenceValue{value}); }

void Preferences::setDouble(std::string_view key, double value) const { change(key, PreferenceValue{value}); }

void Preferences::setInteger(std::string_view key, std::int64_t value) const { change(key, PreferenceValue{value}); }

void Preferences::setStringList(std::string_view key, const std::vector<std::string>& value) const {
    PreferenceValue::List list;
    for (const std::string& text : value) list.push_back(PreferenceValue{text});
    change(key, PreferenceValue{std::move(list)});
}

// Passing none makes change erase the key.
void Preferences::remove(std::string_view key) const { change(key, std::nullopt); }

void Preferences::change(std::string_view key, std::optional<PreferenceValue> value) const {
    try {
        // The folder must exist before the lock file can be created inside it.
        createPrivateFolders(file_.parent_path());
        // The lock lasts to the end of the try block, covering read, change and replace, so no
        // other writer can replace the file between this read and this write.
        SuiteLock lock(lockFileOf(file_));
        std::optional<std::string> text = readFileIfPresent(file_);
        // Re-reading under the lock keeps keys another process wrote since any earlier read.
        PreferenceEntries all = text ? parsePreferenceEntries(*text) : PreferenceEntries();
        auto found = all.find(key);
        if (value) {
            // An equal value, like a missing key on removal below, returns without rewriting the
            // file.
            if (found != all.end() && found->second == *value) return;
            all.insert_or_assign(std::string(key), std::move(*value));
        } else {
            if (found == all.end()) return;
            all.erase(found);
        }
        // 0600 keeps the preferences readable by the user alone.
        replaceFileAtomically(file_, serializePreferenceEntries(all), 0600);
    } catch (const std::system_error& error) {
        // The message names the file and the system error's text.
        throw PreferencesError("preferences " + file_.filename().string() + ": " + error.what());
    }
}

}  // namespace orvel
