/*
 * Fills the "%@" and "%lld" placeholders of a format from the arguments in order, turns "%%" into
 * "%" and copies everything else; "%@ has %lld files" with "Ann" and 3 gives "Ann has 3 files".
 */
#include "platform/text_format.h"

namespace orvel {
namespace {

void append(std::string& out, const FormatArgument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument)) {
        out += *text;
    } else {
        // With only two alternatives, an argument that is not text is the integer.
        out += std::to_string(std::get<std::int64_t>(argument));
    }
}

}  // namespace

std::string formatText(std::string_view format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    out.reserve(format.size());
    std::size_t next = 0;
    while (!format.empty()) {
        std::size_t percent = format.find('%');
        out += format.substr(0, percent);
        if (percent == std::string_view::npos) break;
        format.remove_prefix(percent);

        std::size_t length = 0;
        if (format.starts_with("%%")) {
            out += '%';
            format.remove_prefix(2);
            continue;
        }
        if (format.starts_with("%@")) {
            length = 2;
        } else if (format.starts_with("%lld")) {
            length = 4;
        }
        // Arguments are used in order whatever their type, so a "%@" given an integer prints its
        // decimal; once they run out, placeholders are copied as written.
        if (length != 0 && next < arguments.size()) {
            append(out, arguments[next++]);
        } else {
            // An unknown sequence such as "%d" copies only the "%" and moves on one character, so
            // "d" is then copied as plain text.
            out += format.substr(0, length == 0 ? 1 : length);
        }
        format.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

}  // namespace orvel
