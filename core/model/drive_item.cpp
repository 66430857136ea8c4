/*
 * Converts a DriveItem to and from JSON and turns its epoch-millisecond stamps into dates.
 */
#include "core/model/drive_item.h"

#include "core/model/drive_item_view.h"

namespace orvel {

std::optional<Date> DriveItem::createdDate() const noexcept {
    if (!createdAt) return std::nullopt;
    return dateFromEpochMilliseconds(*createdAt);
}

// Decoding goes through DriveItemView, and the item is taken out of that view.
DriveItem DriveItem::decode(const json::Value& value) { return DriveItemView::decode(value).item(); }

void DriveItem::encode(json::Writer& writer) const {
    writer.beginObject();
    // Keys are written in alphabetical order; absent optional members are left out rather than
    // written as null.
    if (createdAt) writer.member("createdAt", *createdAt);
    if (createdBy) writer.member("createdBy", *createdBy);
    writer.member("id", id);
    writer.member("kind", rawValue(kind));
    if (mime) writer.member("mime", *mime);
    writer.member("name", name);
    if (owner) writer.member("owner", *owner);
    if (parentId) writer.member("parentId", *parentId);
    if (role) writer.member("role", *role);
    writer.member("size", size);
    writer.member("space", rawValue(space));
    if (trashedAt) writer.member("trashedAt", *trashedAt);
    writer.member("updatedAt", updatedAt);
    writer.member("version", version);
    writer.endObject();
}

std::string DriveItem::encoded() const {
    json::Writer writer;
    encode(writer);
    // The writer's text is returned once the single object has been closed.
    return writer.take();
}

}  // namespace orvel
