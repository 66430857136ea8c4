#include "core/model/drive_item.h"

#include "core/model/flexible_int64.h"

namespace orvel {
namespace {

Space decodeSpace(const json::Value& value) {
    if (auto space = spaceFromRawValue(value.stringView())) return *space;
    value.fail("expected \"personal\" or \"shared\"");
}

ItemKind decodeKind(const json::Value& value) {
    if (auto kind = itemKindFromRawValue(value.stringView())) return *kind;
    value.fail("expected \"file\" or \"folder\"");
}

std::optional<std::string> optionalText(const json::Value& value) {
    if (value.isNull()) return std::nullopt;
    return value.string();
}

std::optional<std::int64_t> optionalNumber(const json::Value& value) {
    if (value.isNull()) return std::nullopt;
    return decodeFlexibleInt64(value);
}

}  // namespace

std::optional<Date> DriveItem::createdDate() const noexcept {
    if (!createdAt) return std::nullopt;
    return dateFromEpochMilliseconds(*createdAt);
}

DriveItem DriveItem::decode(const json::Value& value) {
    const json::Object object = value.object();
    DriveItem item;
    bool hasID = false, hasSpace = false, hasKind = false, hasName = false;
    // One pass over the members: items arrive by the hundred thousand when the index loads.
    for (auto [key, member] : object) {
        if (key == "id") {
            item.id = member.string();
            hasID = true;
        } else if (key == "space") {
            item.space = decodeSpace(member);
            hasSpace = true;
        } else if (key == "parentId") {
            item.parentId = optionalText(member);
        } else if (key == "kind") {
            item.kind = decodeKind(member);
            hasKind = true;
        } else if (key == "name") {
            item.name = member.string();
            hasName = true;
        } else if (key == "size") {
            item.size = optionalNumber(member).value_or(0);
        } else if (key == "mime") {
            item.mime = optionalText(member);
        } else if (key == "createdAt") {
            item.createdAt = optionalNumber(member);
        } else if (key == "updatedAt") {
            item.updatedAt = optionalNumber(member).value_or(0);
        } else if (key == "trashedAt") {
            item.trashedAt = optionalNumber(member);
        } else if (key == "version") {
            item.version = optionalNumber(member).value_or(0);
        } else if (key == "role") {
            item.role = optionalText(member);
        } else if (key == "owner") {
            item.owner = optionalText(member);
        } else if (key == "createdBy") {
            item.createdBy = optionalText(member);
        }
    }
    // Required members: a missing one, or one given as null, fails the item.
    if (!hasID) static_cast<void>(object.required("id"));
    if (!hasSpace) static_cast<void>(object.required("space"));
    if (!hasKind) static_cast<void>(object.required("kind"));
    if (!hasName) static_cast<void>(object.required("name"));
    return item;
}

void DriveItem::encode(json::Writer& writer) const {
    writer.beginObject();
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
    return writer.take();
}

}  // namespace orvel
