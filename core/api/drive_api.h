#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/http/http_types.h"
#include "common/http/query_string.h"
#include "common/http/url.h"
#include "core/auth/token_manager.h"
#include "core/model/drive_item.h"
#include "core/model/service_records.h"
#include "core/model/space.h"
#include "core/naming/server_place.h"

namespace orvel {

// The client of the service's drive HTTP API under "/api/drive/". Every
// operation authorises its request with a bearer token, resends it once with
// refreshed tokens after a 401, maps failure statuses to `DriveError` and
// decodes the answer. Failures: `DriveError`; the token manager's own
// failures and `Cancelled` pass through unchanged. Copies share the transport
// and the token manager; operations may run concurrently.
class DriveAPI {
public:
    DriveAPI(URL base, std::shared_ptr<HTTPTransport> transport, std::shared_ptr<TokenManager> tokens);

    [[nodiscard]] SyncPage sync(Space space, std::int64_t cursor) const;
    // `parent` is sent whenever given, even when empty.
    [[nodiscard]] ListPage list(Space space, const std::optional<std::string>& parent = std::nullopt) const;
    [[nodiscard]] URL downloadURL(std::string_view id) const;
    [[nodiscard]] Usage usage() const;
    // The account's e-mail: the first owner holding "@" in the personal
    // root listing, else in the first change-feed page; none otherwise.
    [[nodiscard]] std::optional<std::string> whoAmI() const;

    [[nodiscard]] DriveItem createFolder(const ServerPlace& in, std::string_view name) const;
    // `tooLarge` above `maxFileSize`, before anything is fetched or sent.
    [[nodiscard]] UploadTicket startUpload(const ServerPlace& in, std::string_view name, std::int64_t size,
                                           std::string_view mime) const;
    [[nodiscard]] DriveItem completeUpload(std::string_view id) const;
    // `tooLarge` above `maxFileSize`, before anything is fetched or sent.
    [[nodiscard]] ContentTicket startContent(std::string_view id, std::int64_t size, std::string_view mime) const;
    [[nodiscard]] DriveItem completeContent(std::string_view id, std::string_view key) const;
    [[nodiscard]] DriveItem rename(std::string_view id, std::string_view to) const;
    // No parent: to the root of the item's space.
    [[nodiscard]] DriveItem move(std::string_view id, const std::optional<std::string>& toParent) const;
    void trash(std::string_view id) const;

    // An item id as one path segment: everything but ASCII letters, digits,
    // "-" and "_" percent-encoded, "/" and "." included.
    [[nodiscard]] static std::string pathSegment(std::string_view id);

private:
    HTTPRequest getRequest(std::string_view path, QueryItems query) const;
    [[nodiscard]] HTTPRequest bodyRequest(std::string_view method, std::string_view path, std::string body) const;
    // Authorises and sends one request, resends it once after a 401 and
    // maps a failure status; returns the successful answer.
    HTTPResponse perform(HTTPRequest request) const;
    HTTPResponse send(const HTTPRequest& request) const;
    [[nodiscard]] std::string requestURL(std::string_view path, QueryItems query) const;

    URL base_;
    std::shared_ptr<HTTPTransport> transport_;
    std::shared_ptr<TokenManager> tokens_;
};

}  // namespace orvel
