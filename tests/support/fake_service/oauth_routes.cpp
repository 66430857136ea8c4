/*
 * Registers the fake authorization server's endpoints on a RouteTable. Every handler except the
 * metadata one is wrapped by answeringOAuthFailures. The parsing helpers below and the
 * AuthorizationServer calls can therefore throw OAuthFailure and have it answered as an RFC 6749
 * error body. The handlers only check the wire form, while `auth` decides clients, codes, tokens
 * and redirects. `auth` is captured by reference, so it must outlive every use of the routes.
 */
#include "tests/support/fake_service/oauth_routes.h"

#include "tests/support/fake_service/http_answers.h"
#include "tests/support/fake_service/request_params.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace orvel::fake {

namespace {

// Adapts a two-argument handler to a RouteHandler and ignores the captures, since none of these
// paths has a "{}" placeholder. Only OAuthFailure is caught; any other exception leaves the
// handler.
template <typename Serve>
RouteHandler answeringOAuthFailures(Serve serve) {
    return [serve = std::move(serve)](const httplib::Request& request, httplib::Response& response, const Captures&) {
        try {
            serve(request, response);
        } catch (const OAuthFailure& failure) {
            answerOAuthFailure(response, failure);
        }
    };
}

// The Content-Type is checked before the body is decoded, so a wrong media type is refused even
// when the body would parse. A repeated parameter is also refused, as invalid_request.
Params formBody(const httplib::Request& request) {
    if (mediaType(request.get_header_value("Content-Type")) != "application/x-www-form-urlencoded") {
        throw OAuthFailure::invalidRequest("the body must be application/x-www-form-urlencoded");
    }
    std::optional<Params> params = uniqueParams(request.body);
    if (!params) throw OAuthFailure::invalidRequest("the form does not decode or repeats a parameter");
    return *params;
}

// A parameter that is present but empty counts as missing. For example, "code=" gives "code is
// required".
std::string required(const Params& params, const std::string& name) {
    const auto found = params.find(name);
    if (found == params.end() || found->second.empty()) throw OAuthFailure::invalidRequest(name + " is required");
    return found->second;
}

// Reads dynamic-registration metadata. An absent field becomes nullopt, an absent redirect_uris
// becomes an empty list, and a present field of the wrong type throws invalid_client_metadata with
// status 400. A list containing any non-string element is refused whole.
ClientMetadata clientMetadata(const nlohmann::json& body) {
    const auto refuse = [](const std::string& why) { return OAuthFailure(400, "invalid_client_metadata", why); };
    const auto text = [&](const char* key) -> std::optional<std::string> {
        if (!body.contains(key)) return std::nullopt;
        if (!body[key].is_string()) throw refuse(std::string(key) + " must be a string");
        return body[key].get<std::string>();
    };
    const auto texts = [&](const char* key) -> std::optional<std::vector<std::string>> {
        if (!body.contains(key)) return std::nullopt;
        const nlohmann::json& list = body[key];
        if (!list.is_array()) throw refuse(std::string(key) + " must be a list of strings");
        std::vector<std::string> out;
        for (const nlohmann::json& value : list) {
            if (!value.is_string()) throw refuse(std::string(key) + " must be a list of strings");
            out.push_back(value.get<std::string>());
        }
        return out;
    };
    // Braced initialisation evaluates left to right, so when several fields are wrong the refusal
    // names the first in this order.
    return {text("client_name"),
            texts("redirect_uris").value_or(std::vector<std::string>{}),
            texts("grant_types"),
            texts("response_types"),
            text("token_endpoint_auth_method"),
            text("scope")};
}

// The success answer of the token endpoint. It is always status 200 with token_type "Bearer", and
// the no-store and no-cache headers keep the tokens out of caches.
void answerTokens(httplib::Response& response, const IssuedTokens& tokens) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("Pragma", "no-cache");
    answerJSON(response, 200,
               {{"access_token", tokens.accessToken},
                {"token_type", "Bearer"},
                {"expires_in", tokens.expiresIn},
                {"refresh_token", tokens.refreshToken},
                {"scope", tokens.scope}});
}

}  // namespace

void addOAuthRoutes(RouteTable& routes, AuthorizationServer& auth, const std::string& issuer) {
    routes.add("GET", "/.well-known/oauth-authorization-server",
               [issuer](const httplib::Request&, httplib::Response& response, const Captures&) {
                   answerJSON(response, 200,
                              {{"issuer", issuer},
                               {"authorization_endpoint", issuer + "/oauth/authorize"},
                               {"token_endpoint", issuer + "/oauth/token"},
                               {"registration_endpoint", issuer + "/oauth/register"},
                               {"revocation_endpoint", issuer + "/oauth/revoke"},
                               {"response_types_supported", {"code"}},
                               {"grant_types_supported", {"authorization_code", "refresh_token"}},
                               {"token_endpoint_auth_methods_supported", {"none"}},
                               {"code_challenge_methods_supported", {"S256"}},
                               {"scopes_supported", {"drive", "offline_access"}}});
               });

    routes.add("POST", "/oauth/register",
               answeringOAuthFailures([&auth](const httplib::Request& request, httplib::Response& response) {
                   // With exceptions turned off, a parse error yields a discarded value instead of
                   // throwing. A bad media type, unparsable JSON and a non-object body all give
                   // the same refusal.
                   const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
                   if (mediaType(request.get_header_value("Content-Type")) != "application/json" ||
                       body.is_discarded() || !body.is_object()) {
                       throw OAuthFailure(400, "invalid_client_metadata", "the body must be a JSON object");
                   }
                   const RegisteredClient client = auth.registerClient(clientMetadata(body));
                   // client_id_issued_at is real wall-clock seconds, not ServiceClock time. The
                   // grant types, response types and auth method are fixed values, not echoes of
                   // what was requested.
                   nlohmann::json answer{
                       {"client_id", client.clientId},
                       {"client_id_issued_at", std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count()},
                       {"redirect_uris", client.redirectURIs},
                       {"grant_types", {"authorization_code", "refresh_token"}},
                       {"response_types", {"code"}},
                       {"token_endpoint_auth_method", "none"}};
                   if (client.clientName) answer["client_name"] = *client.clientName;
                   answerJSON(response, 201, answer);
               }));

    routes.add("GET", "/oauth/authorize",
               answeringOAuthFailures([&auth](const httplib::Request& request, httplib::Response& response) {
                   // Reads the raw target, so each value is decoded exactly once, and a repeated
                   // parameter is refused.
                   const std::optional<Params> query = queryParams(request);
                   if (!query) throw OAuthFailure::invalidRequest("the query does not decode or repeats a parameter");
                   // Whatever URL authorize returns becomes the Location of a 302.
                   response.set_redirect(auth.authorize(*query), 302);
               }));

    routes.add(
        "POST", "/oauth/token",
        answeringOAuthFailures([&auth](const httplib::Request& request, httplib::Response& response) {
            const Params form = formBody(request);
            // grant_type is required before branching. A missing or empty one gives
            // invalid_request; an unknown one gives unsupported_grant_type.
            const std::string grantType = required(form, "grant_type");
            if (grantType == "authorization_code") {
                // A missing verifier fails verification like a wrong one (RFC 7636, section 4.6).
                const auto verifier = form.find("code_verifier");
                // The required parameters are checked inside the argument list, whose evaluation
                // order is unspecified, so which missing name is reported first may vary.
                answerTokens(response,
                             auth.exchangeCode(required(form, "code"), verifier == form.end() ? "" : verifier->second,
                                               required(form, "client_id"), required(form, "redirect_uri")));
            } else if (grantType == "refresh_token") {
                answerTokens(response, auth.refresh(required(form, "refresh_token"), required(form, "client_id")));
            } else {
                throw OAuthFailure(400, "unsupported_grant_type", "unknown grant_type");
            }
        }));

    routes.add("POST", "/oauth/revoke",
               answeringOAuthFailures([&auth](const httplib::Request& request, httplib::Response& response) {
                   const Params form = formBody(request);
                   // Answers 200 with an empty body whenever revoke returns without throwing.
                   auth.revoke(required(form, "token"), required(form, "client_id"));
                   response.status = 200;
               }));
}

}  // namespace orvel::fake
