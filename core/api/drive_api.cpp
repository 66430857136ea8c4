/*
 * Builds, authorises and decodes every drive API call. Each operation composes a request with
 * getRequest or bodyRequest, whose URLs requestURL checks. It passes the request to perform for
 * the bearer token, one 401 resend and status mapping, then decodes the body with decodeAnswer
 * into the record it returns. JSON bodies come from json::Writer with their keys in alphabetical
 * order, ids enter paths through pathSegment, and transport exceptions are routed through send.
 */
#include "core/api/drive_api.h"

#include <algorithm>

#include "common/http/percent_encoding.h"
#include "common/json/json_writer.h"
#include "core/errors/drive_error.h"
#include "core/errors/failure_folding.h"

namespace orvel {
namespace {

constexpr std::string_view jsonType = "application/json";

// Decodes a success answer; an empty body reads as "{}". Anything that does
// not decode is the service's fault, reported as "bad_json".
template <typename Decode>
auto decodeAnswer(const HTTPResponse& response, Decode decode) {
    // A 2xx answer with no body reads as "{}", so decoders see an empty object rather than a parse
    // failure.
    std::string_view body = response.body.empty() ? std::string_view("{}") : std::string_view(response.body);
    try {
        return json::decodeDocument(body, decode);
    } catch (const json::DecodeError& error) {
        // The error carries the response's own 2xx status together with "bad_json".
        throw DriveError::server(response.status, "bad_json", error.what());
    }
}

// `trash` accepts any JSON value as its answer.
bool acceptAnything(const json::Value&) { return true; }

void checkSize(std::int64_t size) {
    // A size of exactly maxFileSize passes; only larger sizes throw, before any token is fetched
    // or request built.
    if (size > maxFileSize) throw DriveError::tooLarge();
}

void writePlace(json::Writer& writer, const ServerPlace& place) {
    // Without a parent the member is left out entirely; move writes an explicit null instead.
    if (place.parentId) writer.member("parentId", *place.parentId);
}

// Only owners containing "@" count; items with no owner or another kind of owner are skipped, and
// the first match in list order wins.
std::optional<std::string> firstEmailOwner(const std::vector<DriveItem>& items) {
    for (const auto& item : items) {
        if (item.owner && item.owner->find('@') != std::string::npos) return item.owner;
    }
    return std::nullopt;
}

}  // namespace

DriveAPI::DriveAPI(URL base, std::shared_ptr<HTTPTransport> transport, std::shared_ptr<TokenManager> tokens)
    : base_(std::move(base)), transport_(std::move(transport)), tokens_(std::move(tokens)) {}

std::string DriveAPI::pathSegment(std::string_view id) { return percentEncode(id, "-_"); }

// A base that is not http(s) is refused before anything is built. Query items are sorted, so the
// same parameters always give the same URL: cursor 0 and a space become "?cursor=0&space=...". The
// final parse refuses a base whose joined path does not form a URL.
std::string DriveAPI::requestURL(std::string_view path, QueryItems query) const {
    if (!base_.isHTTP()) throw DriveError::transport("the service base URL is not an http(s) URL");
    std::string text = appendingPath(base_, path);
    if (!query.empty()) {
        std::sort(query.begin(), query.end());
        text += '?';
        text += queryString(query);
    }
    if (!URL::parse(text)) throw DriveError::transport("the service base URL does not form request URLs");
    return text;
}

HTTPRequest DriveAPI::getRequest(std::string_view path, QueryItems query) const {
    // A GET carries no body and asks only for JSON.
    return HTTPRequest{"GET", requestURL(path, std::move(query)), {{"Accept", std::string(jsonType)}}, std::nullopt};
}

HTTPRequest DriveAPI::bodyRequest(std::string_view method, std::string_view path, std::string body) const {
    return HTTPRequest{std::string(method),
                       requestURL(path, {}),
                       {{"Accept", std::string(jsonType)}, {"Content-Type", std::string(jsonType)}},
                       std::move(body)};
}

// Any exception from the transport, of any type, goes to rethrowAsDriveError from inside the
// handler, where the current exception can still be rethrown.
HTTPResponse DriveAPI::send(const HTTPRequest& request) const {
    try {
        return transport_->send(request);
    } catch (...) {
        rethrowAsDriveError();
    }
}

HTTPResponse DriveAPI::perform(HTTPRequest request) const {
    // The token is read once and kept, so the same value is passed to refresh if the service
    // answers 401.
    const std::string token = tokens_->accessToken();
    request.headers["Authorization"] = "Bearer " + token;
    HTTPResponse response = send(request);
    if (response.status == 401) {
        // One resend with refreshed tokens; its answer is final, a second 401 included.
        request.headers["Authorization"] = "Bearer " + tokens_->refresh(token).accessToken;
        response = send(request);
    }
    // Any status outside 200 to 299 after the possible resend, a second 401 and 3xx included,
    // becomes DriveError::from with the response body.
    if (response.status < 200 || response.status > 299) throw DriveError::from(response.status, response.body);
    return response;
}

SyncPage DriveAPI::sync(Space space, std::int64_t cursor) const {
    auto request =
        getRequest("/api/drive/sync", {{"cursor", std::to_string(cursor)}, {"space", std::string(rawValue(space))}});
    return decodeAnswer(perform(std::move(request)), SyncPage::decode);
}

ListPage DriveAPI::list(Space space, const std::optional<std::string>& parent) const {
    QueryItems query{{"space", std::string(rawValue(space))}};
    if (parent) query.emplace_back("parent", *parent);
    return decodeAnswer(perform(getRequest("/api/drive/list", std::move(query))), ListPage::decode);
}

URL DriveAPI::downloadURL(std::string_view id) const {
    auto request = getRequest("/api/drive/items/" + pathSegment(id) + "/url", {});
    // Only the url field of the SignedURL answer is kept.
    return decodeAnswer(perform(std::move(request)), SignedURL::decode).url;
}

Usage DriveAPI::usage() const { return decodeAnswer(perform(getRequest("/api/drive/usage", {})), Usage::decode); }

std::optional<std::string> DriveAPI::whoAmI() const {
    // May cost two requests: the personal root listing first, then the change feed from cursor 0
    // only when the listing has no e-mail owner; errors from either pass to the caller.
    if (auto email = firstEmailOwner(list(Space::personal).items)) return email;
    return firstEmailOwner(sync(Space::personal, 0).items);
}

DriveItem DriveAPI::createFolder(const ServerPlace& in, std::string_view name) const {
    json::Writer body;
    body.beginObject().member("name", name);
    writePlace(body, in);
    body.member("space", rawValue(in.space)).endObject();
    auto request = bodyRequest("POST", "/api/drive/folders", body.take());
    return decodeAnswer(perform(std::move(request)), ItemEnvelope::decode).item;
}

UploadTicket DriveAPI::startUpload(const ServerPlace& in, std::string_view name, std::int64_t size,
                                   std::string_view mime) const {
    checkSize(size);
    json::Writer body;
    body.beginObject().member("mime", mime).member("name", name);
    writePlace(body, in);
    body.member("size", size).member("space", rawValue(in.space)).endObject();
    auto request = bodyRequest("POST", "/api/drive/uploads", body.take());
    return decodeAnswer(perform(std::move(request)), UploadTicket::decode);
}

DriveItem DriveAPI::completeUpload(std::string_view id) const {
    // Completion sends a literal empty object as its body.
    auto request = bodyRequest("POST", "/api/drive/uploads/" + pathSegment(id) + "/complete", "{}");
    return decodeAnswer(perform(std::move(request)), ItemEnvelope::decode).item;
}

ContentTicket DriveAPI::startContent(std::string_view id, std::int64_t size, std::string_view mime) const {
    checkSize(size);
    json::Writer body;
    body.beginObject().member("mime", mime).member("size", size).endObject();
    auto request = bodyRequest("POST", "/api/drive/items/" + pathSegment(id) + "/content", body.take());
    return decodeAnswer(perform(std::move(request)), ContentTicket::decode);
}

DriveItem DriveAPI::completeContent(std::string_view id, std::string_view key) const {
    json::Writer body;
    body.beginObject().member("key", key).endObject();
    auto request = bodyRequest("POST", "/api/drive/items/" + pathSegment(id) + "/content/complete", body.take());
    return decodeAnswer(perform(std::move(request)), ItemEnvelope::decode).item;
}

DriveItem DriveAPI::rename(std::string_view id, std::string_view to) const {
    json::Writer body;
    body.beginObject().member("name", to).endObject();
    auto request = bodyRequest("PATCH", "/api/drive/items/" + pathSegment(id), body.take());
    return decodeAnswer(perform(std::move(request)), ItemEnvelope::decode).item;
}

DriveItem DriveAPI::move(std::string_view id, const std::optional<std::string>& toParent) const {
    json::Writer body;
    body.beginObject().key("parentId");
    // A missing parent is sent as "parentId": null rather than left out, so the body still names
    // the field.
    if (toParent) body.string(*toParent);
    else body.null();
    body.endObject();
    auto request = bodyRequest("PATCH", "/api/drive/items/" + pathSegment(id), body.take());
    return decodeAnswer(perform(std::move(request)), ItemEnvelope::decode).item;
}

void DriveAPI::trash(std::string_view id) const {
    auto request = bodyRequest("POST", "/api/drive/items/" + pathSegment(id) + "/trash", "{}");
    // The answer is only checked to be JSON; its value is discarded.
    decodeAnswer(perform(std::move(request)), acceptAnything);
}

}  // namespace orvel
