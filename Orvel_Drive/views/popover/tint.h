#pragma once

#include <QColor>

#include <string_view>

namespace orvel::app {

// The colour roles the popover's badges, banners and meters are tinted with.
enum class Tint { accent, ok, warning, error, gray };

[[nodiscard]] QColor tintColor(Tint tint);

// "accent", "ok", ...: the case name, for test output.
[[nodiscard]] std::string_view rawValue(Tint tint) noexcept;

}  // namespace orvel::app
