/*
 * Turns a signed byte count into localized text. It divides by 1024 into KB, then moves up a unit
 * while the value, rounded at that unit's precision, still reaches 1024. The rounded value loses
 * its trailing zeros through neededDigits, gets its sign back and is put into the unit's table
 * text.
 */
#include "Orvel_Drive/views/components/byte_text.h"

#include <array>
#include <cmath>
#include <string_view>

#include "Orvel_Drive/views/components/ui_text.h"
#include "platform/text_format.h"

namespace orvel::app {
namespace {

struct ByteUnit {
    std::string_view key;
    int fractionDigits;
};

constexpr std::array<ByteUnit, 4> units{{
    {"bytes.kb %@", 0},
    {"bytes.mb %@", 1},
    {"bytes.gb %@", 2},
    {"bytes.tb %@", 2},
}};

double roundedTo(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// The fewest fraction digits, up to `most`, that show `value` exactly.
int neededDigits(double value, int most) {
    for (int digits = 0; digits < most; ++digits) {
        if (roundedTo(value, digits) == value) return digits;
    }
    return most;
}

}  // namespace

std::string byteText(std::int64_t bytes, const LocalizationTable& table) {
    const double magnitude = std::fabs(static_cast<double>(bytes));
    std::size_t unit = 0;
    double value = magnitude / 1024;
    // The test uses the rounded value: 1048575 bytes is 1023.999 KB, which rounds to 1024 at zero
    // digits, so it moves on and reads "1 MB", never "1024 KB".
    while (unit + 1 < units.size() && roundedTo(value, units[unit].fractionDigits) >= 1024) {
        value /= 1024;
        ++unit;
    }
    value = roundedTo(value, units[unit].fractionDigits);
    // 100 bytes is 0.098 KB and rounds to 0; it reads "1 KB" instead.
    if (value == 0 && bytes != 0) value = 1;
    const int digits = neededDigits(value, units[unit].fractionDigits);
    const QString number = localeOf(table).toString(bytes < 0 ? -value : value, 'f', digits);
    return formatText(table.text(units[unit].key), {number.toStdString()});
}

std::string byteText(std::int64_t bytes) { return byteText(bytes, LocalizationTable::current()); }

}  // namespace orvel::app
