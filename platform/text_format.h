#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvel {

// Stands in for the platform's formatting of localised texts with arguments.
using FormatArgument = std::variant<std::string, std::int64_t>;

// Fills the placeholders of a localised format in order: "%@" takes a text,
// "%lld" an integer (written in decimal), "%%" is a percent sign. A
// placeholder without an argument left for it stays as written; any other
// "%" is copied as is.
[[nodiscard]] std::string formatText(std::string_view format, const std::vector<FormatArgument>& arguments);

}  // namespace orvel
