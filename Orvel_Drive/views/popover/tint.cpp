/*
 * Maps each Tint to its palette colour and to its case name.
 */
#include "Orvel_Drive/views/popover/tint.h"

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

QColor tintColor(Tint tint) {
    switch (tint) {
        case Tint::accent: return Palette::accent();
        case Tint::ok: return Palette::ok();
        case Tint::warning: return Palette::warning();
        case Tint::error: return Palette::error();
        // Gray breaks out of the switch to the neutral colour below, and any value outside the
        // enumeration ends up there too.
        case Tint::gray: break;
    }
    // A neutral grey that reads on light and dark backgrounds alike.
    return QColor(0x8E, 0x8E, 0x93);
}

std::string_view rawValue(Tint tint) noexcept {
    switch (tint) {
        case Tint::accent: return "accent";
        case Tint::ok: return "ok";
        case Tint::warning: return "warning";
        case Tint::error: return "error";
        case Tint::gray: return "gray";
    }
    // Reached only for a value outside the enumeration, which is then named gray, matching its
    // colour.
    return "gray";
}

}  // namespace orvel::app
