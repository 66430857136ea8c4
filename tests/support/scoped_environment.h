#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace orvel::test {

// Sets or unsets environment variables and restores them at scope end.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // None unsets the variable.
    void set(const std::string& name, std::optional<std::string> value) {
        const char* previous = ::getenv(name.c_str());
        saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        apply(name, value);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A throw-away home: HOME and the XDG base folders point into a fresh
// folder, so nothing a test writes reaches the real user's files.
class IsolatedHome {
public:
    IsolatedHome() {
        environment_.set("HOME", (folder_ / "home").string());
        environment_.set("XDG_DATA_HOME", (folder_ / "data").string());
        environment_.set("XDG_CONFIG_HOME", (folder_ / "config").string());
        environment_.set("XDG_CACHE_HOME", (folder_ / "cache").string());
    }

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path data() const { return folder_ / "data"; }
    std::filesystem::path config() const { return folder_ / "config"; }
    std::filesystem::path cache() const { return folder_ / "cache"; }
    ScopedEnvironment& environment() { return environment_; }

private:
    TempFolder folder_;
    ScopedEnvironment environment_;
};

}  // namespace orvel::test
