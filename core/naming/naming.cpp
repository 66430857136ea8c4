/*
 * Turns local file names into service names, splits off extensions, names conflict copies and
 * picks a fallback media type. `splitExtension` counts user-perceived characters from
 * `unicode::characters`. `conflictName` and `fallbackMime` both build on it. `serverName` instead
 * works on Unicode scalars so that it can replace, trim and cut by UTF-16 length.
 */
#include "core/naming/naming.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "common/text/unicode.h"

namespace orvel::Naming {
namespace {

// A limit of 16 characters including the dot allows at most 15 characters after it.
constexpr std::size_t maxExtensionCharacters = 16;  // the dot included
constexpr std::size_t maxServerNameUnits = 255;     // UTF-16 code units

// Searched in order against the lower-cased extension with its dot, so entries must stay lower
// case and keep the leading dot to ever match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> mimeByExtension = {{
    {".pdf", "application/pdf"},
    {".txt", "text/plain"},
    {".md", "text/plain"},
    {".csv", "text/csv"},
    {".html", "text/html"},
    {".htm", "text/html"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".heic", "image/heic"},
    {".svg", "image/svg+xml"},
    {".zip", "application/zip"},
    {".mp4", "video/mp4"},
    {".mov", "video/quicktime"},
    {".mp3", "audio/mpeg"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".doc", "application/msword"},
    {".xls", "application/vnd.ms-excel"},
}};
constexpr std::string_view unknownMIME = "application/octet-stream";

// Covers U+0000 to U+001F and both slashes.
bool replacedBySpace(char32_t scalar) { return scalar <= 0x1F || scalar == U'/' || scalar == U'\\'; }

}  // namespace

SplitName splitExtension(std::string_view name) {
    const SplitName whole{std::string(name), ""};
    const auto characters = unicode::characters(name);
    // Searching from the end finds the last "." character.
    const auto dot = std::find(characters.rbegin(), characters.rend(), ".");
    // No dot at all, or a dot that is the first character (`rend() - 1`), keeps the name whole;
    // ".profile" takes the second case.
    if (dot == characters.rend() || dot == characters.rend() - 1) {
        return whole;
    }
    // Counts the characters from the dot to the end: in "a.b.c" the last dot lies one step from
    // the end, which gives 2 characters, ".c".
    const auto extensionCharacters = static_cast<std::size_t>(dot - characters.rbegin()) + 1;
    // The characters are views into `name`, so the pointer difference is the dot's byte offset.
    const auto dotOffset = static_cast<std::size_t>(dot->data() - name.data());
    const std::string_view extension = name.substr(dotOffset);
    // A count of 1 means the dot is the last character, as in "file."; the space test looks only
    // for the ASCII space.
    if (extensionCharacters == 1 || extensionCharacters > maxExtensionCharacters ||
        extension.find(' ') != std::string_view::npos) {
        return whole;
    }
    return {std::string(name.substr(0, dotOffset)), std::string(extension)};
}

std::optional<std::string> serverName(std::string_view name) {
    auto scalars = unicode::scalars(name);
    if (!scalars) {
        return std::nullopt;
    }
    // Replacing before trimming lets a leading "/" become a space that is then trimmed away.
    std::replace_if(scalars->begin(), scalars->end(), replacedBySpace, U' ');

    std::u32string_view cleaned = *scalars;
    while (!cleaned.empty() && unicode::isWhitespaceOrNewline(cleaned.front())) {
        cleaned.remove_prefix(1);
    }
    while (!cleaned.empty() && unicode::isWhitespaceOrNewline(cleaned.back())) {
        cleaned.remove_suffix(1);
    }

    // Keep whole scalars up to 255 UTF-16 units: a pair that would straddle
    // the limit goes entirely. Combining sequences may still be cut.
    std::size_t units = 0;
    std::size_t kept = 0;
    // If 254 units are kept and the next scalar lies above U+FFFF, it needs 2 units (256 > 255),
    // so the loop stops at 254.
    while (kept < cleaned.size() && units + unicode::utf16Length(cleaned[kept]) <= maxServerNameUnits) {
        units += unicode::utf16Length(cleaned[kept]);
        ++kept;
    }

    std::string result = unicode::fromScalars(cleaned.substr(0, kept));
    // Tested after trimming and cutting, so a name of only spaces or slashes gives none.
    if (result.empty() || result == "." || result == "..") {
        return std::nullopt;
    }
    return result;
}

std::string conflictName(std::string_view name, std::string_view label, std::string_view device,
                         std::chrono::system_clock::time_point date, std::string_view timeZone) {
    // The stamp uses the date's local parts in `timeZone`, with a hyphen between hour and minute.
    const unicode::DateParts parts = unicode::dateParts(date, timeZone);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d-%02d", parts.year, parts.month, parts.day, parts.hour,
                  parts.minute);

    const SplitName split = splitExtension(name);
    std::string result = split.base;
    // The suffix goes between base and extension, so the extension stays last; "notes" with no
    // extension gets the suffix at the very end.
    result.append(" (").append(label).append(", ").append(device).append(", ").append(stamp).append(")");
    result.append(split.extension);
    return result;
}

std::string fallbackMime(std::string_view filename) {
    // "Photo.JPG" gives ".jpg" and then "image/jpeg"; a name with no extension compares "" and
    // falls through to the unknown type.
    const std::string extension = unicode::lowercased(splitExtension(filename).extension);
    for (const auto& [known, mime] : mimeByExtension) {
        if (extension == known) {
            return std::string(mime);
        }
    }
    return std::string(unknownMIME);
}

}  // namespace orvel::Naming
