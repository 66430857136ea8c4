#pragma once

#include <gtest/gtest.h>

namespace orvel::test {

// True inside scripts/test-session: a private session bus whose gnome-keyring
// has an unlocked default collection.
bool insideTestSession();

// Skips the current test when the session's keyring is not there. CI always
// runs the tests inside it.
#define ORVEL_SKIP_OUTSIDE_TEST_SESSION()                                                                          \
    do {                                                                                                           \
        if (!::orvel::test::insideTestSession())                                                                   \
            GTEST_SKIP() << "needs the private keyring of scripts/test-session (run the tests with scripts/test)"; \
    } while (false)

// Locks the default keyring collection, as the desktop does on screen lock.
void lockDefaultKeyring();
// Unlocks it again with the session's throw-away password, through
// gnome-keyring's own password call: the Secret Service's unlock would prompt.
void unlockDefaultKeyring();

}  // namespace orvel::test
