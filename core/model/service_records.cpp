/*
 * Decodes the drive API's answer objects into their records. Items go through `DriveItem::decode`,
 * counts and cursors through the lenient `decodeFlexibleInt64`, and URLs through `decodeURL`.
 * Required members are fetched with `object.required`, and optional ones fall back to empty or
 * false. Any failing member aborts the whole record with a decoding error.
 */
#include "core/model/service_records.h"

#include "core/model/flexible_int64.h"

namespace orvel {
namespace {

// Reserves the array's size up front; one element that fails to decode fails the whole list.
std::vector<DriveItem> decodeItems(const json::Value& value) {
    std::vector<DriveItem> items;
    json::Array array = value.array();
    items.reserve(array.size());
    for (json::Value element : array) items.push_back(DriveItem::decode(element));
    return items;
}

}  // namespace

// Text that `URL::parse` rejects is reported through `value.fail`.
URL decodeURL(const json::Value& value) {
    if (auto url = URL::parse(value.stringView())) return *url;
    value.fail("not a URL");
}

SyncPage SyncPage::decode(const json::Value& value) {
    json::Object object = value.object();
    SyncPage page;
    page.cursor = decodeFlexibleInt64(object.required("cursor"));
    // An absent "more" reads as false, and absent "items" or "deleted" members leave their lists
    // empty.
    page.more = object.optionalBool("more").value_or(false);
    if (auto items = object.optional("items")) page.items = decodeItems(*items);
    if (auto deleted = object.optional("deleted")) {
        // Each deleted entry is read with `string()`, in the order sent.
        for (json::Value id : deleted->array()) page.deleted.push_back(id.string());
    }
    return page;
}

ListPage ListPage::decode(const json::Value& value) {
    json::Object object = value.object();
    ListPage page;
    page.items = decodeItems(object.required("items"));
    page.role = object.optionalString("role");
    // The listed folder is decoded only when the member is present, so a root listing has none.
    if (auto folder = object.optional("folder")) page.folder = DriveItem::decode(*folder);
    return page;
}

UploadTicket UploadTicket::decode(const json::Value& value) {
    json::Object object = value.object();
    return UploadTicket{DriveItem::decode(object.required("item")), decodeURL(object.required("url"))};
}

ContentTicket ContentTicket::decode(const json::Value& value) {
    json::Object object = value.object();
    return ContentTicket{object.requiredString("key"), decodeURL(object.required("url"))};
}

ItemEnvelope ItemEnvelope::decode(const json::Value& value) {
    return ItemEnvelope{DriveItem::decode(value.object().required("item"))};
}

SignedURL SignedURL::decode(const json::Value& value) { return SignedURL{decodeURL(value.object().required("url"))}; }

Usage Usage::decode(const json::Value& value) {
    json::Object object = value.object();
    // Both members are required, and each is read leniently, so "1024" and 1024 give the same
    // value.
    return Usage{decodeFlexibleInt64(object.required("used")), decodeFlexibleInt64(object.required("quota"))};
}

}  // namespace orvel
