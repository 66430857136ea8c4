#pragma once

#include <chrono>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one place where the core works with Unicode and calendars (over ICU), so
// that texts count, compare and case-map as users expect. Texts are UTF-8.
//
// Invalid UTF-8 never crashes anything here. Each function says what it does
// with it: conversions answer none, comparisons fall back to the raw bytes,
// and character splitting and case mapping read every ill-formed sequence as
// one U+FFFD (the replacement character).
namespace orvel::unicode {

// --- Validity and Unicode scalars ---

[[nodiscard]] bool isValidUTF8(std::string_view text) noexcept;

// The text with every ill-formed sequence (its maximal subpart) replaced by U+FFFD.
[[nodiscard]] std::string toValidUTF8(std::string_view text);

// The Unicode scalars of the text in order; none when it is not valid UTF-8.
[[nodiscard]] std::optional<std::u32string> scalars(std::string_view text);

// UTF-8 of the scalars; a value that is not a scalar (a surrogate, or above
// U+10FFFF) is written as U+FFFD.
[[nodiscard]] std::string fromScalars(std::u32string_view scalars);

// --- UTF-16 ---

// Code units a scalar takes in UTF-16: 2 above U+FFFF, else 1.
[[nodiscard]] constexpr std::size_t utf16Length(char32_t scalar) noexcept { return scalar > 0xFFFF ? 2 : 1; }

// UTF-16 code units of the text; none when it is not valid UTF-8.
[[nodiscard]] std::optional<std::u16string> toUTF16(std::string_view text);
[[nodiscard]] std::optional<std::size_t> utf16Length(std::string_view text);

// UTF-8 of UTF-16 code units; an unpaired surrogate is written as U+FFFD.
[[nodiscard]] std::string fromUTF16(std::u16string_view units);

// --- User-perceived characters (extended grapheme clusters) ---

// The characters of the text, as views into it, in order; together they cover
// every byte. An ill-formed sequence counts like U+FFFD (usually a character
// of its own). Throws std::length_error for texts of 2 GiB or more.
[[nodiscard]] std::vector<std::string_view> characters(std::string_view text);
[[nodiscard]] std::size_t characterCount(std::string_view text);

// --- Whitespace ---

// Foundation's whitespacesAndNewlines: general category Z (space, line and
// paragraph separators), U+0009 to U+000D and U+0085.
[[nodiscard]] bool isWhitespaceOrNewline(char32_t scalar) noexcept;

// --- Normalisation and comparison ---

// The canonical composition (NFC); invalid UTF-8 comes back unchanged.
[[nodiscard]] std::string composed(std::string_view text);

// Equal as the platform compares texts: canonically equivalent texts are
// equal (a composed é equals e followed by a combining acute), case matters.
// A text that is not valid UTF-8 equals only the very same bytes.
[[nodiscard]] bool canonicallyEqual(std::string_view a, std::string_view b);

// A total order: the Unicode scalars of the composed (NFC) forms, compared one
// by one (plain byte order for ASCII). Canonically equivalent texts compare
// equal. Invalid UTF-8 takes part with its raw bytes.
[[nodiscard]] std::strong_ordering compareComposed(std::string_view a, std::string_view b);

// --- Case ---

// Full Unicode case mapping, the same in every locale: "ß" becomes "SS". An
// ill-formed sequence becomes U+FFFD.
[[nodiscard]] std::string uppercased(std::string_view text);
[[nodiscard]] std::string lowercased(std::string_view text);

// --- Calendar ---

// An instant as Gregorian calendar fields in one time zone.
struct DateParts {
    int year = 0;
    int month = 0;   // 1 to 12
    int day = 0;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;  // 0 to 59

    bool operator==(const DateParts&) const = default;
};

// The fields of `instant` in the IANA time zone `timeZoneID` (for example
// "Europe/Moscow"). An id that names no zone reads as UTC; a field the
// calendar cannot supply is 0.
[[nodiscard]] DateParts dateParts(std::chrono::system_clock::time_point instant, std::string_view timeZoneID);

// The IANA id of this computer's time zone (from TZ or the system's
// setting), "Etc/Unknown" when it cannot be told.
[[nodiscard]] std::string currentTimeZoneID();

}  // namespace orvel::unicode
