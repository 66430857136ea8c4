/*
 * Reads and writes each status value directly in the optional preferences suite, one key per
 * value. Reads of an absent suite give none or false. Every write goes through write, which runs
 * the change only when the suite exists and turns a PreferencesError into false. markSynced and
 * reset are sequences of the single setters, each a write of its own, so the other program can
 * read a state between two of them.
 */
#include "shared/status/shared_state.h"

#include <cmath>

#include "shared/config/configuration.h"

namespace orvel {

SharedState::SharedState() : SharedState(Bundle::main()) {}

SharedState::SharedState(const Bundle& bundle) : suite_(Preferences::suite(appGroupIdentifier(bundle))) {}

SharedState::SharedState(std::optional<Preferences> suite) : suite_(std::move(suite)) {}

// The change gets the open suite. Only a PreferencesError is caught; any other exception leaves
// the call.
template <typename Write>
bool SharedState::write(Write&& change) const {
    if (!suite_) return false;
    try {
        change(*suite_);
        return true;
    } catch (const PreferencesError&) {
        // The shared status is advisory; a lost write is repaired by the next one.
        return false;
    }
}

std::optional<Date> SharedState::lastSyncAt() const {
    if (!suite_) return std::nullopt;
    std::optional<double> seconds = suite_->number(lastSyncAtKey);
    // A stored NaN or infinity counts as no value, so a Date is only built from a finite count of
    // seconds.
    if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
    return Date(std::chrono::duration<double>(*seconds));
}

void SharedState::setLastSyncAt(std::optional<Date> date) const {
    write([&](const Preferences& suite) {
        // The 0 is never stored: without a date the else branch removes the key.
        double seconds = date ? secondsSince1970(*date) : 0;
        if (date && std::isfinite(seconds)) {
            suite.setDouble(lastSyncAtKey, seconds);
        } else {
            suite.remove(lastSyncAtKey);
        }
    });
}

std::optional<Problem> SharedState::problem() const {
    if (!suite_) return std::nullopt;
    std::optional<std::string> text = suite_->string(problemKey);
    return text ? problemFromRawValue(*text) : std::nullopt;
}

void SharedState::setProblem(std::optional<Problem> problem) const {
    write([&](const Preferences& suite) {
        if (problem) {
            suite.setString(problemKey, rawValue(*problem));
        } else {
            suite.remove(problemKey);
        }
    });
}

std::optional<std::string> SharedState::email() const { return suite_ ? suite_->string(emailKey) : std::nullopt; }

void SharedState::setEmail(std::optional<std::string_view> email) const {
    write([&](const Preferences& suite) {
        if (email) {
            suite.setString(emailKey, *email);
        } else {
            suite.remove(emailKey);
        }
    });
}

bool SharedState::paused() const { return suite_ && suite_->boolean(pausedKey).value_or(false); }

bool SharedState::setPaused(bool paused) const {
    return write([&](const Preferences& suite) { suite.setBool(pausedKey, paused); });
}

std::optional<std::string> SharedState::clientID(std::string_view issuer) const {
    return suite_ ? suite_->string(std::string(clientKeyPrefix) + std::string(issuer)) : std::nullopt;
}

void SharedState::setClientID(std::string_view issuer, std::optional<std::string_view> clientID) const {
    write([&](const Preferences& suite) {
        // The issuer text is appended unchanged, so issuers that differ in any character, even a
        // trailing slash, use separate keys.
        std::string key = std::string(clientKeyPrefix) + std::string(issuer);
        if (clientID) {
            suite.setString(key, *clientID);
        } else {
            suite.remove(key);
        }
    });
}

void SharedState::markSynced(Date now) const {
    // The time is written first and the problem removed second, as two writes. If the second write
    // fails, the new time stays beside the old problem.
    setLastSyncAt(now);
    setProblem(std::nullopt);
}

void SharedState::reset() const {
    setPaused(false);
    setLastSyncAt(std::nullopt);
    setProblem(std::nullopt);
}

}  // namespace orvel
