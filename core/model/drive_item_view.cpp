/*
 * Decodes one drive item from a parsed JSON object into a view whose texts point into the
 * document, and copies a view out into an owning `DriveItem`. `decode` walks the object's members
 * once and dispatches on each key, while flags record which required members were seen. The
 * required lookups run afterwards, and only for members that are missing, so the error comes from
 * `object.required`. The helpers turn JSON null into none and read numbers through
 * `decodeFlexibleInt64`. `item()` must be called while the document lives, because it copies the
 * texts out of it.
 */
#include "core/model/drive_item_view.h"

#include <string>

#include "core/model/flexible_int64.h"

namespace orvel {
namespace {

// Matches exactly "personal" or "shared", so other letter case fails too; any other text is
// reported through `value.fail` as a decoding error.
Space decodeSpace(const json::Value& value) {
    if (auto space = spaceFromRawValue(value.stringView())) return *space;
    value.fail("expected \"personal\" or \"shared\"");
}

ItemKind decodeKind(const json::Value& value) {
    if (auto kind = itemKindFromRawValue(value.stringView())) return *kind;
    value.fail("expected \"file\" or \"folder\"");
}

// Null becomes none; any other value goes through `stringView`, so a non-null member is still held
// to that reader's rules.
std::optional<std::string_view> optionalText(const json::Value& value) {
    if (value.isNull()) return std::nullopt;
    return value.stringView();
}

// Null becomes none; otherwise the lenient reader accepts an integer, an in-range float or decimal
// text, so "12" and 12.9 both give 12.
std::optional<std::int64_t> optionalNumber(const json::Value& value) {
    if (value.isNull()) return std::nullopt;
    return decodeFlexibleInt64(value);
}

// Owning copy, so the result outlives the document the view points into.
std::optional<std::string> copied(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

}  // namespace

DriveItemView DriveItemView::decode(const json::Value& value) {
    const json::Object object = value.object();
    DriveItemView item;
    bool hasID = false, hasSpace = false, hasKind = false, hasName = false;
    // One pass over the members: items arrive by the hundred thousand when the index loads.
    for (auto [key, member] : object) {
        // Keys are compared exactly. A repeated key is assigned again, so its last occurrence
        // wins, and unknown keys fall through every branch.
        if (key == "id") {
            item.id = member.stringView();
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
            item.name = member.stringView();
            hasName = true;
        } else if (key == "size") {
            // A null size gives 0, as an absent one does through the field's default; `updatedAt`
            // and `version` below follow the same rule.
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
    // The lookup's result is thrown away; it runs only for an absent key, to raise
    // `object.required`'s error for it.
    if (!hasSpace) static_cast<void>(object.required("space"));
    if (!hasKind) static_cast<void>(object.required("kind"));
    if (!hasName) static_cast<void>(object.required("name"));
    return item;
}

// `id`, `name` and each optional text are copied into owned strings, while numbers and enums pass
// as they are, so the result no longer depends on the document.
DriveItem DriveItemView::item() const {
    return DriveItem{
        .id = std::string(id),
        .space = space,
        .parentId = copied(parentId),
        .kind = kind,
        .name = std::string(name),
        .size = size,
        .mime = copied(mime),
        .createdAt = createdAt,
        .updatedAt = updatedAt,
        .trashedAt = trashedAt,
        .version = version,
        .role = copied(role),
        .owner = copied(owner),
        .createdBy = copied(createdBy),
    };
}

}  // namespace orvel
