#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::app {

// One argument of a desktop entry's Exec= line as the exec rules want it:
// kept bare when it holds no reserved character, otherwise in double quotes
// with '"', '`', '$' and '\' escaped; '%' doubled in both cases so that it is
// never read as a field code.
[[nodiscard]] std::string quotedExecArgument(std::string_view argument);

// A value as written after "key=" in a desktop entry: '\' as "\\", newline,
// tab and carriage return as "\n", "\t", "\r", a leading space as "\s".
// The exec quoting comes first, so a quoted '\' ends up as four.
[[nodiscard]] std::string escapedEntryValue(std::string_view value);

// The keys of the [Desktop Entry] group with their values as written, still
// escaped. Localised keys ("Name[ru]") keep their brackets; other groups and
// comments are skipped.
[[nodiscard]] std::map<std::string, std::string> desktopEntryKeys(std::string_view text);

}  // namespace orvel::app
