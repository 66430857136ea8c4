/*
 * Tests PKCE: the S256 challenge of a known verifier, that both the constructor and generate
 * derive the challenge from the verifier, and the length and uniqueness of randomToken output.
 */
#include "core/auth/pkce.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvel {
namespace {

TEST(PKCE, ChallengeOfTheRfc7636Example) {
    EXPECT_EQ(PKCE::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(PKCE::method, "S256");
}

TEST(PKCE, ConstructorAndGenerateDeriveTheChallengeFromTheVerifier) {
    const PKCE fixed("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(fixed.verifier(), "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(fixed.challenge(), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

    const PKCE generated = PKCE::generate();
    // 43 characters matches the length of randomToken(32).
    EXPECT_EQ(generated.verifier().size(), 43u);
    EXPECT_EQ(generated.challenge(), PKCE::challenge(generated.verifier()));
    EXPECT_EQ(generated, PKCE(generated.verifier()));
    EXPECT_NE(generated, PKCE::generate());
}

TEST(PKCE, RandomTokenLengthsAndUniqueness) {
    // Lengths match unpadded base64 of n bytes, rounded up: 32 bytes gives ceil(32 × 4 / 3) = 43,
    // 16 gives 22 and 100 000 gives 133 334.
    EXPECT_EQ(PKCE::randomToken(32).size(), 43u);
    EXPECT_EQ(PKCE::randomToken(16).size(), 22u);
    EXPECT_EQ(PKCE::randomToken(0), "");
    // A large request also exercises the loop over partial reads.
    EXPECT_EQ(PKCE::randomToken(100'000).size(), 133'334u);

    std::set<std::string> tokens;
    for (int i = 0; i < 100; ++i) {
        tokens.insert(PKCE::randomToken(16));
    }
    // 100 draws of 16 bytes must give 100 distinct tokens.
    EXPECT_EQ(tokens.size(), 100u);
}

}  // namespace
}  // namespace orvel
