/*
 * Moves a SyncAnchor between its forms: a versioned text "v1:p=<n>;s=<n>" for the file manager,
 * parsed strictly by fromData, and a JSON object with two integer members for the index file.
 * advanced keeps the per-space cursors from decreasing.
 */
#include "core/sync/sync_anchor.h"

#include "common/text/decimal.h"
#include "common/text/unicode.h"

namespace orvel {

SyncAnchor SyncAnchor::advanced(Space space, std::int64_t cursor) const noexcept {
    SyncAnchor copy = *this;
    // Only a greater cursor replaces the stored one, so a late or repeated answer cannot move it
    // back.
    if (cursor > copy[space]) copy[space] = cursor;
    return copy;
}

std::string SyncAnchor::description() const {
    return "v1:p=" + std::to_string(personal) + ";s=" + std::to_string(shared);
}

std::optional<SyncAnchor> SyncAnchor::fromData(std::string_view text) {
    if (!unicode::isValidUTF8(text)) return std::nullopt;
    constexpr std::string_view prefix = "v1:";
    // Checked before any part is read, so text of another version is refused whole.
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    text.remove_prefix(prefix.size());

    std::optional<std::int64_t> personal, shared;
    bool anyPart = false;
    while (!text.empty()) {
        std::size_t end = text.find(';');
        std::string_view part = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Empty parts are skipped, so "v1:p=1;;s=2;" parses as {1, 2}.
        if (part.empty()) continue;
        anyPart = true;

        std::size_t keyStart = part.find_first_not_of('=');
        if (keyStart == std::string_view::npos) return std::nullopt;
        std::size_t equals = part.find('=', keyStart);
        if (equals == std::string_view::npos || equals + 1 == part.size()) return std::nullopt;
        std::string_view key = part.substr(keyStart, equals - keyStart);
        auto value = parseDecimalInt64(part.substr(equals + 1));
        // The value must be non-empty and a non-negative int64, and a repeated key keeps its last
        // value.
        if (!value || *value < 0) return std::nullopt;
        if (key == "p") {
            personal = value;
        } else if (key == "s") {
            shared = value;
        } else {
            return std::nullopt;
        }
    }
    // Both keys are required, so "v1:" alone or "v1:p=3" gives none.
    if (!anyPart || !personal || !shared) return std::nullopt;
    return SyncAnchor{*personal, *shared};
}

SyncAnchor SyncAnchor::decode(const json::Value& value) {
    json::Object object = value.object();
    return SyncAnchor{object.required("personal").int64(), object.required("shared").int64()};
}

void SyncAnchor::encode(json::Writer& writer) const {
    writer.beginObject().member("personal", personal).member("shared", shared).endObject();
}

}  // namespace orvel
