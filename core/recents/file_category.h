#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/item_kind.h"

namespace orvel {

// The type of a file as the views colour and badge it.
class FileCategory {
public:
    enum Value : std::uint8_t {
        folder,
        pdf,
        word,
        excel,
        powerpoint,
        image,
        video,
        audio,
        archive,
        text,
        code,
        other,
    };

    constexpr FileCategory(Value value) noexcept : value_(value) {}

    // Every category, in declaration order.
    static const std::array<FileCategory, 12> allCases;

    // By kind, then by the file name's extension, then by the media type.
    [[nodiscard]] static FileCategory of(std::string_view name, const std::optional<std::string>& mime, ItemKind kind);
    // The category whose raw value (its case name) is `text`.
    [[nodiscard]] static std::optional<FileCategory> fromRawValue(std::string_view text) noexcept;

    [[nodiscard]] std::string_view rawValue() const noexcept;
    // "#" and six upper-case hexadecimal digits.
    [[nodiscard]] std::string_view hex() const noexcept;
    // The short text drawn on the file tile; empty for most categories.
    [[nodiscard]] std::string_view badge() const noexcept;

    [[nodiscard]] constexpr Value value() const noexcept { return value_; }
    constexpr operator Value() const noexcept { return value_; }
    constexpr auto operator<=>(const FileCategory&) const = default;

private:
    Value value_;
};

}  // namespace orvel

template <>
struct std::hash<orvel::FileCategory> {
    std::size_t operator()(orvel::FileCategory category) const noexcept { return category.value(); }
};
