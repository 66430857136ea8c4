#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/time/clock.h"
#include "common/time/date.h"
#include "platform/bundle.h"
#include "platform/preferences.h"
#include "shared/status/problem.h"

namespace orvel {

// The status the application and the extension share through the
// application-group preferences suite. Every call reads or writes the suite
// anew, so one program sees the other's last write at its next read. A suite
// that cannot be opened (no usable group) reads as empty and drops writes, as
// does a write that fails.
class SharedState {
public:
    static constexpr std::string_view lastSyncAtKey = "lastSyncAt";
    static constexpr std::string_view problemKey = "problem";
    static constexpr std::string_view pausedKey = "paused";
    static constexpr std::string_view emailKey = "email";
    // Followed by the issuer text: the OAuth client id registered there.
    static constexpr std::string_view clientKeyPrefix = "client:";

    // The suite named by the main bundle's application group.
    SharedState();
    // The suite named by `bundle`'s application group.
    explicit SharedState(const Bundle& bundle);
    // `suite` itself; none is a suite that cannot be opened.
    explicit SharedState(std::optional<Preferences> suite);

    // Seconds since 1970 stored as a number; anything else, or a number that
    // is not finite, reads as none. None (or a non-finite date) removes the key.
    [[nodiscard]] std::optional<Date> lastSyncAt() const;
    void setLastSyncAt(std::optional<Date> date) const;

    // A stored text that is not exactly a raw value reads as none.
    [[nodiscard]] std::optional<Problem> problem() const;
    void setProblem(std::optional<Problem> problem) const;

    [[nodiscard]] std::optional<std::string> email() const;
    void setEmail(std::optional<std::string_view> email) const;

    // False when absent or not a Boolean.
    [[nodiscard]] bool paused() const;
    // True when the flag was written: the extension follows only a written
    // flag, so pausing must not act on one that was not.
    bool setPaused(bool paused) const;

    // The client id under exactly "client:" + `issuer`.
    [[nodiscard]] std::optional<std::string> clientID(std::string_view issuer) const;
    // None removes the key.
    void setClientID(std::string_view issuer, std::optional<std::string_view> clientID) const;

    // A successful sync: `lastSyncAt` becomes `now`, then the problem is removed.
    void markSynced(Date now = systemNow()) const;

    // Clears the sync status of a fresh sign-in or a sign-out: paused false,
    // then `lastSyncAt` and `problem` removed. E-mail and client ids stay.
    void reset() const;

private:
    // False when the suite cannot be opened or the write failed.
    template <typename Write>
    bool write(Write&& change) const;

    std::optional<Preferences> suite_;
};

}  // namespace orvel
