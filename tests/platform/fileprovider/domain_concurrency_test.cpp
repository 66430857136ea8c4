#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>

#include "tests/platform/fileprovider/domain_fixture.h"

namespace orvel::fp::test {
namespace {

using DomainConcurrencyTest = DomainFixture;

// Each program changes the same files through its own registry, as the
// application and a host do; the domain's lock keeps every update.
TEST_F(DomainConcurrencyTest, TwoProgramsWritingAtOnceLoseNoUpdate) {
    constexpr int rounds = 40;
    std::latch start(2);
    auto write = [&](const DomainRegistry& program, int firstCode) {
        start.arrive_and_wait();
        try {
            DomainManager domain = program.manager(drive).value();
            for (int round = 0; round < rounds; ++round) {
                domain.signalEnumerator(workingSetContainer);
                domain.signalErrorResolved(Error::cocoa(firstCode + round));
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    };
    std::thread application(write, std::cref(registry), 10'000);
    std::thread host(write, std::cref(otherProgram), 20'000);
    application.join();
    host.join();

    EXPECT_EQ(manager().signalCount(workingSetContainer), 2 * rounds);
    std::set<int> codes;
    for (const Error& error : manager().resolvedErrors()) codes.insert(error.code());
    EXPECT_EQ(codes.size(), 2u * rounds);
}

}  // namespace
}  // namespace orvel::fp::test
