#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// How local file names become names on the service, how conflict copies are
// named, and which media type a file gets when nothing better is known.
namespace orvel::Naming {

struct SplitName {
    std::string base;
    std::string extension;  // empty, or "." and 1 to 15 more characters without a space

    bool operator==(const SplitName&) const = default;
};

// Splits off the extension, counting user-perceived characters: from the last
// "." to the end, when that dot is not the first character and the extension
// has 2 to 16 characters (dot included) and no space. Otherwise the whole
// name is the base: "a.b.c" gives ("a.b", ".c"); ".profile", "file." and
// "x.tar gz" stay whole.
[[nodiscard]] SplitName splitExtension(std::string_view name);

// The name to send to the service for a local name: control characters, "/"
// and "\" become spaces, whitespace and line breaks are trimmed from both
// ends, and the result is cut to 255 UTF-16 code units without leaving half a
// surrogate pair. None when the name is not valid UTF-8 or comes out empty,
// "." or "..".
[[nodiscard]] std::optional<std::string> serverName(std::string_view name);

// The name of a conflict copy: "Report.docx" with label "conflict", device
// "Mac" and 5 March 2024 14:07 in `timeZone` (an IANA id; unknown ids read as
// UTC) gives "Report (conflict, Mac, 2024-03-05 14-07).docx".
[[nodiscard]] std::string conflictName(std::string_view name, std::string_view label, std::string_view device,
                                       std::chrono::system_clock::time_point date, std::string_view timeZone);

// A media type from the file name's extension, case-insensitively;
// "application/octet-stream" for anything unknown and for no extension.
[[nodiscard]] std::string fallbackMime(std::string_view filename);

}  // namespace orvel::Naming
