#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/http/url.h"
#include "common/json/json_reader.h"
#include "core/model/drive_item.h"

// The answers of the service's drive API. All are decoded only.
namespace orvel {

// The largest file an upload or content replacement may announce: 5 GiB.
inline constexpr std::int64_t maxFileSize = 5LL * 1024 * 1024 * 1024;

// One page of the change feed of one space.
struct SyncPage {
    std::int64_t cursor = 0;           // feed position after this page
    bool more = false;                 // further pages follow
    std::vector<DriveItem> items;      // created or changed, trashed ones included
    std::vector<std::string> deleted;  // ids of items that are gone

    [[nodiscard]] static SyncPage decode(const json::Value& value);
    bool operator==(const SyncPage&) const = default;
};

// The listing of one folder or space root.
struct ListPage {
    std::vector<DriveItem> items;
    std::optional<std::string> role;
    std::optional<DriveItem> folder;  // the listed folder itself

    [[nodiscard]] static ListPage decode(const json::Value& value);
    bool operator==(const ListPage&) const = default;
};

// The answer to an upload start: the new item and where to PUT its bytes.
struct UploadTicket {
    DriveItem item;
    URL url;

    [[nodiscard]] static UploadTicket decode(const json::Value& value);
};

// The answer to a content-replacement start.
struct ContentTicket {
    std::string key;  // sent back by the completion call
    URL url;

    [[nodiscard]] static ContentTicket decode(const json::Value& value);
};

// An answer that carries one item.
struct ItemEnvelope {
    DriveItem item;

    [[nodiscard]] static ItemEnvelope decode(const json::Value& value);
};

// An answer that carries one signed download URL.
struct SignedURL {
    URL url;

    [[nodiscard]] static SignedURL decode(const json::Value& value);
};

// Storage used and quota, in bytes.
struct Usage {
    std::int64_t used = 0;
    std::int64_t quota = 0;

    [[nodiscard]] static Usage decode(const json::Value& value);
    bool operator==(const Usage&) const = default;
};

// Decodes a URL member; text the URL parser does not accept is a decoding error.
[[nodiscard]] URL decodeURL(const json::Value& value);

}  // namespace orvel
