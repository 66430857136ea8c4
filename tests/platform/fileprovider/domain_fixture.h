#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>

#include "platform/fileprovider/domain_registry.h"
#include "platform/fileprovider/error.h"
#include "tests/support/temp_folder.h"

namespace orvel::fp {

inline void PrintTo(const Error& error, std::ostream* out) { *out << error.what(); }

namespace test {

// The fp::Error that `body` throws, or none when it returns normally.
template <typename Body>
std::optional<Error> errorOf(Body&& body) {
    try {
        body();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

inline const Error domainNotFound = Error::fileProvider(FileProviderCode::providerDomainNotFound);
inline const Error noSuchItem = Error::fileProvider(FileProviderCode::noSuchItem);
inline const Error invalidName = Error::cocoa(CocoaCode::fileWriteInvalidFileName);

// A group container of its own with the drive's domain registered, a clock
// the test sets, and a second registry over the same container that stands
// for the other program.
class DomainFixture : public ::testing::Test {
protected:
    orvel::test::TempFolder container;
    Date now = Date(std::chrono::seconds(1'800'000'000));
    DomainRegistry registry{container.path(), [this] { return now; }};
    DomainRegistry otherProgram{container.path(), [this] { return now; }};
    const Domain drive{"orvel-drive", "Orvel Drive"};

    void SetUp() override { registry.add(drive); }

    DomainManager manager() { return registry.manager(drive).value(); }
    DomainManager otherManager() { return otherProgram.manager(drive).value(); }
    DomainFolder folder() const { return DomainFolder(registry.domainsFolder(), drive.identifier); }
};

}  // namespace test
}  // namespace orvel::fp
