#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "core/model/space.h"

namespace orvel {

// The change-feed position reached in each space. The file manager stores it
// as opaque bytes (the text form); the index file stores it as JSON.
struct SyncAnchor {
    std::int64_t personal = 0;
    std::int64_t shared = 0;

    static const SyncAnchor zero;

    std::int64_t& operator[](Space space) noexcept { return space == Space::personal ? personal : shared; }
    std::int64_t operator[](Space space) const noexcept { return space == Space::personal ? personal : shared; }

    // A copy whose cursor for `space` is the greater of its own and `cursor`:
    // a cursor never moves backwards.
    [[nodiscard]] SyncAnchor advanced(Space space, std::int64_t cursor) const noexcept;

    // "v1:p=<personal>;s=<shared>".
    [[nodiscard]] std::string description() const;
    // The UTF-8 bytes of `description()`.
    [[nodiscard]] std::string data() const { return description(); }
    // The strict parser of the text form; none for anything else, negative cursors included.
    [[nodiscard]] static std::optional<SyncAnchor> fromData(std::string_view bytes);

    // {"personal": integer, "shared": integer}; both required, both JSON integers.
    [[nodiscard]] static SyncAnchor decode(const json::Value& value);
    void encode(json::Writer& writer) const;

    bool operator==(const SyncAnchor&) const = default;
};

inline const SyncAnchor SyncAnchor::zero{};

}  // namespace orvel
