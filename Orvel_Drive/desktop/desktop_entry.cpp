/*
 * Handles the parts of the desktop entry format that the autostart entry needs: quoting one Exec
 * argument, escaping a value for the file, and reading the keys of the [Desktop Entry] group.
 * Writers apply quotedExecArgument and then escapedEntryValue. The reader returns values still
 * escaped, so a comparison must use the escaped form.
 */
#include "Orvel_Drive/desktop/desktop_entry.h"

namespace orvel::app {
namespace {

// Any of these characters puts the whole argument in double quotes.
constexpr std::string_view reservedInExec = " \t\n\"'\\><~|&;$*?#()`";
// Inside the quotes, these four characters get a backslash.
constexpr std::string_view escapedInQuotes = "\"`$\\";

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    std::size_t begin = text.find_first_not_of(blanks);
    // A line of blanks trims to empty, and the parser then skips it.
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string quotedExecArgument(std::string_view argument) {
    // An empty argument is quoted so that it stays as "" instead of vanishing.
    bool quote = argument.empty() || argument.find_first_of(reservedInExec) != std::string_view::npos;
    std::string out;
    if (quote) out += '"';
    for (char character : argument) {
        // Example: "50%" has no reserved character, so it stays bare and becomes "50%%".
        if (character == '%') {
            out += "%%";
            continue;
        }
        // Example: "my$x" is quoted because of '$', and becomes "my\$x" inside the quotes.
        if (quote && escapedInQuotes.find(character) != std::string_view::npos) out += '\\';
        out += character;
    }
    if (quote) out += '"';
    return out;
}

std::string escapedEntryValue(std::string_view value) {
    std::string out;
    for (std::size_t at = 0; at < value.size(); ++at) {
        char character = value[at];
        switch (character) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            // Only a space at the start becomes "\s", because desktopEntryKeys trims the value's
            // leading blanks when reading; later spaces stay as they are.
            case ' ': out += at == 0 ? "\\s" : " "; break;
            default: out += character;
        }
    }
    return out;
}

std::map<std::string, std::string> desktopEntryKeys(std::string_view text) {
    std::map<std::string, std::string> keys;
    bool inEntryGroup = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline is still read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header stops the collection until a [Desktop Entry] header appears
            // again.
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inEntryGroup || equals == std::string_view::npos) continue;
        // A repeated key keeps its last value, as GLib's reader does.
        keys[std::string(trimmed(line.substr(0, equals)))] = std::string(trimmed(line.substr(equals + 1)));
    }
    return keys;
}

}  // namespace orvel::app
