/*
 * Checks an AuthorizationRequest two ways: the sign-in URL it builds from an endpoint and a scope,
 * and how it sorts a callback target into Code, Denied or NotOurs. One shared request with "+" in
 * its client id and state drives both tests, so every expectation also shows how that character is
 * escaped going out and decoded coming back.
 */
#include <gtest/gtest.h>

#include "core/auth/authorization_request.h"
#include "core/auth/oauth_constants.h"

namespace orvel {
namespace {

using Result = AuthorizationRequest::CallbackResult;
using Code = AuthorizationRequest::Code;
using Denied = AuthorizationRequest::Denied;
using NotOurs = AuthorizationRequest::NotOurs;

// Flattens a result into text so EXPECT_EQ can compare and print the variant; a Denied with no
// description reads "none", so Denied{"x", nullopt} becomes "denied(x, none)".
std::string describe(const Result& result) {
    if (auto code = std::get_if<Code>(&result)) return "code(" + code->value + ")";
    if (auto denied = std::get_if<Denied>(&result)) {
        return "denied(" + denied->error + ", " + denied->description.value_or("none") + ")";
    }
    return "notOurs";
}

// The state "st+ate" only matches when a callback carries it as st%2Bate, because a bare "+"
// decodes to a space.
const AuthorizationRequest request("client+1", "http://127.0.0.1:49152/callback",
                                   PKCE("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "st+ate");

TEST(AuthorizationRequest, URLKeepsTheEndpointsQueryFirstThenTheSevenItems) {
    const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
    const std::string seven =
        "response_type=code&client_id=client%2B1"
        "&redirect_uri=http://127.0.0.1:49152/callback&scope=drive%20offline_access"
        "&state=st%2Bate&code_challenge=" +
        challenge + "&code_challenge_method=S256";
    // The endpoint's own query stays ahead of the seven items, with its "+" re-escaped as %2B and
    // the valueless "x" kept as is; a trailing "?" is reused rather than doubled.
    const std::pair<std::string_view, std::string> cases[] = {
        {"https://drive.example/oauth/authorize", "https://drive.example/oauth/authorize?" + seven},
        {"https://drive.example/oauth/authorize?", "https://drive.example/oauth/authorize?" + seven},
        {"https://drive.example/oauth/authorize?tenant=a+b&x",
         "https://drive.example/oauth/authorize?tenant=a%2Bb&x&" + seven},
    };
    for (const auto& [endpoint, expected] : cases) {
        EXPECT_EQ(request.url(URL::parse(endpoint).value(), OAuth::scope).text, expected);
    }
}

TEST(AuthorizationRequest, CallbackClassification) {
    // A matching state is needed first; then a non-empty error gives Denied even when a code is
    // present, and otherwise a non-empty, well-formed code gives Code. With repeated keys the
    // first occurrence wins, so a later matching state does not rescue an earlier wrong one.
    const std::pair<std::string_view, Result> cases[] = {
        {"/callback?state=st%2Bate&code=abc", Code{"abc"}},
        {"/callback?code=a+b&state=st%2Bate", Code{"a b"}},
        {"/callback?code=a%2Bb&state=st%2Bate", Code{"a+b"}},
        {"/callback?state=st%2Bate&code=first&code=second", Code{"first"}},
        {"/callback?state=st%2Bate&error=access_denied", Denied{"access_denied", std::nullopt}},
        {"/callback?state=st%2Bate&error=access_denied&error_description=User%20said%20no&code=abc",
         Denied{"access_denied", "User said no"}},
        {"/callback?state=st%2Bate&error=access_denied&error_description=End-User+aborted+interaction",
         Denied{"access_denied", "End-User aborted interaction"}},
        {"/callback?state=st%2Bate&error=invalid+request&error_description=1%2B1+%3D+2",
         Denied{"invalid request", "1+1 = 2"}},
        {"/callback?state=st%2Bate&error", Denied{"", std::nullopt}},
        // The state is checked before anything else.
        {"/callback?state=other&error=access_denied", NotOurs{}},
        {"/callback?error=access_denied&code=abc", NotOurs{}},
        {"/callback?state=st+ate&code=abc", NotOurs{}},  // "+" is a space: another state
        {"/callback?state=ST%2BATE&code=abc", NotOurs{}},
        {"/callback?state=st%2Bate&state=other&code=abc", Code{"abc"}},
        {"/callback?state=other&state=st%2Bate&code=abc", NotOurs{}},
        {"/callback?state=st%2Bate&code=", NotOurs{}},
        {"/callback?state=st%2Bate&code", NotOurs{}},
        {"/callback?state=st%2Bate", NotOurs{}},
        {"/callback/?state=st%2Bate&code=abc", NotOurs{}},
        {"/Callback?state=st%2Bate&code=abc", NotOurs{}},
        {"/favicon.ico", NotOurs{}},
        {"/callback?state=st%2Bate&code=%zz", NotOurs{}},
        {"/callback?state=st%2Bate&code=%FF", NotOurs{}},
        {"/callback?state=st%2Bate&code=a b", NotOurs{}},
        {"//evil.example/callback?state=st%2Bate&code=abc", NotOurs{}},
        {"", NotOurs{}},
    };
    // The target is streamed on failure so the output names the failing case.
    for (const auto& [target, expected] : cases) {
        EXPECT_EQ(describe(request.parseCallback(target)), describe(expected)) << target;
    }
}

}  // namespace
}  // namespace orvel
