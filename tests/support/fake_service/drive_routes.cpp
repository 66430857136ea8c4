/*
 * Binds the drive API and the signed storage URLs into the route table. Every drive route is
 * wrapped by authorized, which turns the bearer verdict into a 401 or 403 answer before the
 * operation runs, sends the operation's JSON with status 200, and turns a thrown DriveFailure into
 * the service's error body. The parameter helpers throw DriveFailure, so a bad request never
 * reaches the drive. Storage routes skip the bearer check but refuse any Authorization header.
 * Routes hold the drive and the authorization server by reference, so both must outlive the route
 * table.
 */
#include "tests/support/fake_service/drive_routes.h"

#include "tests/support/fake_service/http_answers.h"
#include "tests/support/fake_service/request_params.h"
#include "tests/support/fake_service/wire_json.h"

#include <charconv>
#include <functional>

namespace orvel::fake {

namespace {

using Operation = std::function<nlohmann::json(const httplib::Request&, const Captures&)>;

// Checks the bearer token as the service does, then runs the operation and
// answers its JSON, or the service's error body.
RouteHandler authorized(const AuthorizationServer& auth, Operation operation) {
    // auth is captured by reference and the operation is moved into the handler.
    return [&auth, operation = std::move(operation)](const httplib::Request& request, httplib::Response& response,
                                                     const Captures& captures) {
        switch (auth.checkBearer(request.get_header_value("Authorization"))) {
            case BearerVerdict::missing:
                // With no token at all, the challenge carries no error code, as RFC 6750 asks.
                response.set_header("WWW-Authenticate", "Bearer realm=\"orvel\"");
                answerError(response, 401, "unauthorized", "an access token is required");
                return;
            case BearerVerdict::invalid:
                response.set_header("WWW-Authenticate", "Bearer realm=\"orvel\", error=\"invalid_token\"");
                answerError(response, 401, "unauthorized", "the access token is expired, revoked or unknown");
                return;
            // A known token that lacks the scope is answered 403, not 401, so the client knows a
            // new token of the same grant will not help.
            case BearerVerdict::insufficientScope:
                response.set_header("WWW-Authenticate", "Bearer realm=\"orvel\", error=\"insufficient_scope\"");
                answerError(response, 403, "insufficient_scope", "the token does not grant drive access");
                return;
            case BearerVerdict::valid: break;
        }
        // Only DriveFailure becomes an answer here; any other exception leaves the handler.
        try {
            answerJSON(response, 200, operation(request, captures));
        } catch (const DriveFailure& failure) {
            answerFailure(response, failure);
        }
    };
}

Params query(const httplib::Request& request) {
    std::optional<Params> params = queryParams(request);
    // A query that fails to decode and one that repeats a parameter get the same refusal.
    if (!params) throw DriveFailure::badRequest("the query does not decode or repeats a parameter");
    return *params;
}

std::string requiredParam(const Params& params, const std::string& name) {
    const auto found = params.find(name);
    if (found == params.end()) throw DriveFailure::badRequest(name + " is required");
    return found->second;
}

// Takes the whole text as a signed integer: "12" gives 12, "12a" stops early and "" fails, so both
// give bad_cursor, and overflow fails too. A negative number parses and, like 0, reads the feed
// from its start.
std::int64_t parseCursor(const std::string& text) {
    std::int64_t cursor = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, cursor);
    if (text.empty() || error != std::errc{} || stop != end) throw DriveFailure(400, "bad_cursor", "not a cursor");
    return cursor;
}

// Wraps an item as {"item": ...}, the shape every single-item answer uses.
nlohmann::json envelope(const FakeItem& item) { return {{"item", itemJSON(item)}}; }

// Parent of a new item: absent or null for the space root.
std::optional<std::string> newParent(const nlohmann::json& body) { return optionalText(body, "parentId"); }

}  // namespace

// Every path here is prefixed with "/api/drive". The add helper is called only while this function
// runs, so capturing by reference is enough for it.
void addDriveRoutes(RouteTable& routes, FakeDrive& drive, const AuthorizationServer& auth, const std::string& baseURL) {
    const auto add = [&](const char* method, const std::string& path, Operation operation) {
        routes.add(method, "/api/drive" + path, authorized(auth, std::move(operation)));
    };

    // Both space and cursor are required; a cursor that is not a whole number answers bad_cursor.
    add("GET", "/sync", [&drive](const httplib::Request& request, const Captures&) {
        const Params params = query(request);
        return changePageJSON(
            drive.changes(requiredParam(params, "space"), parseCursor(requiredParam(params, "cursor"))));
    });
    add("GET", "/list", [&drive](const httplib::Request& request, const Captures&) {
        const Params params = query(request);
        // A missing parent lists the space root, while an empty parent value is an ID like any
        // other and finds no folder.
        const auto parent = params.find("parent");
        return listingJSON(drive.list(requiredParam(params, "space"),
                                      parent == params.end() ? std::nullopt : std::optional(parent->second)));
    });
    add("GET", "/usage", [&drive](const httplib::Request&, const Captures&) {
        const StorageUsage usage = drive.usage();
        return nlohmann::json{{"used", usage.used}, {"quota", usage.quota}};
    });
    add("POST", "/folders", [&drive](const httplib::Request& request, const Captures&) {
        const nlohmann::json body = jsonObjectBody(request);
        return envelope(drive.addFolder(requiredText(body, "space"), requiredText(body, "name"), newParent(body)));
    });
    // baseURL is copied into the handler because this function's parameter does not outlive it.
    add("POST", "/uploads", [&drive, baseURL](const httplib::Request& request, const Captures&) {
        const nlohmann::json body = jsonObjectBody(request);
        const UploadStart start =
            drive.startUpload(requiredText(body, "space"), requiredText(body, "name"), newParent(body),
                              requiredInteger(body, "size"), requiredText(body, "mime"));
        // The upload URL is baseURL followed by the signed upload path and the token, which
        // addStorageRoutes reads back as the last path segment.
        return nlohmann::json{{"item", itemJSON(start.item)}, {"url", baseURL + signedUploadPath + start.token}};
    });
    add("POST", "/uploads/{}/complete", [&drive](const httplib::Request& request, const Captures& captures) {
        // The body is parsed only to require a JSON object; its contents are ignored.
        jsonObjectBody(request);
        return envelope(drive.completeUpload(captures[0]));
    });
    add("POST", "/items/{}/content", [&drive, baseURL](const httplib::Request& request, const Captures& captures) {
        const nlohmann::json body = jsonObjectBody(request);
        const ContentStart start =
            drive.startContent(captures[0], requiredInteger(body, "size"), requiredText(body, "mime"));
        // The client must send this key back to the complete route, and the bytes go to the
        // returned URL.
        return nlohmann::json{{"key", start.key}, {"url", baseURL + signedUploadPath + start.token}};
    });
    add("POST", "/items/{}/content/complete", [&drive](const httplib::Request& request, const Captures& captures) {
        const nlohmann::json body = jsonObjectBody(request);
        return envelope(drive.completeContent(captures[0], requiredText(body, "key")));
    });
    add("PATCH", "/items/{}", [&drive](const httplib::Request& request, const Captures& captures) {
        const nlohmann::json body = jsonObjectBody(request);
        // Three states: an empty outer optional leaves the parent alone, an empty inner one moves
        // to the space root, and a value moves into that folder.
        std::optional<std::optional<std::string>> parent;
        if (body.contains("parentId")) parent.emplace(optionalText(body, "parentId"));
        const std::optional<std::string> name =
            body.contains("name") ? std::optional(requiredText(body, "name")) : std::nullopt;
        // When the body has neither field, update refuses it as having nothing to change.
        return envelope(drive.update(captures[0], name, parent));
    });
    add("POST", "/items/{}/trash", [&drive](const httplib::Request& request, const Captures& captures) {
        jsonObjectBody(request);
        return envelope(drive.trash(captures[0]));
    });
    add("GET", "/items/{}/url", [&drive, baseURL](const httplib::Request&, const Captures& captures) {
        // Each call issues a fresh download token; folders and trashed items are refused by
        // downloadToken.
        return nlohmann::json{{"url", baseURL + signedDownloadPath + drive.downloadToken(captures[0])}};
    });
}

void addStorageRoutes(RouteTable& routes, FakeDrive& drive) {
    // Storage refuses a request that also carries credentials: a bearer token
    // has no business travelling to a signed URL.
    const auto signedOnly =
        [](std::function<void(const httplib::Request&, httplib::Response&, const std::string&)> serve) {
            return [serve = std::move(serve)](const httplib::Request& request, httplib::Response& response,
                                              const Captures& captures) {
                // The header check sits inside the try so its refusal is answered in the same way
                // as the drive's own failures.
                try {
                    if (request.has_header("Authorization")) {
                        throw DriveFailure(400, "unexpected_authorization", "signed URLs take no Authorization header");
                    }
                    // captures[0] is the token, the segment after the signed path.
                    serve(request, response, captures[0]);
                } catch (const DriveFailure& failure) {
                    answerFailure(response, failure);
                }
            };
        };
    routes.add(
        "PUT", std::string(signedUploadPath) + "{}",
        signedOnly([&drive](const httplib::Request& request, httplib::Response& response, const std::string& token) {
            // The drive checks the Content-Type against the media type announced when the upload
            // started.
            drive.receiveUpload(token, request.body, request.get_header_value("Content-Type"));
            // A successful PUT answers 200 with an empty body.
            response.status = 200;
        }));
    routes.add("GET", std::string(signedDownloadPath) + "{}",
               signedOnly([&drive](const httplib::Request&, httplib::Response& response, const std::string& token) {
                   const Download download = drive.download(token);
                   response.status = 200;
                   // The download is served with the item's media type as its Content-Type.
                   response.set_content(download.bytes, download.mime);
               }));
}

}  // namespace orvel::fake
