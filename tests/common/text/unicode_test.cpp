/*
 * Tests the unicode helpers. They cover UTF-8 validity and repair, and conversion among UTF-8,
 * UTF-16 and scalars. They also cover counting user-perceived characters, whitespace classes,
 * comparison by canonical equivalence, full case mapping and local calendar fields of an instant.
 * Validity is checked three ways per case, so isValidUTF8, scalars and toUTF16 must agree. Invalid
 * bytes are treated differently by the helpers: comparison and composed keep them as they are,
 * while case mapping replaces them.
 */
#include "common/text/unicode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvel::unicode {
namespace {

using namespace std::chrono;
using namespace std::string_literals;

TEST(UnicodeValidity, AcceptsWellFormedAndRejectsIllFormedUTF8) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // The s suffix keeps the embedded NUL, so a NUL byte counts as valid text.
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"ascii with NUL", "a\0b"s, true},
        {"cyrillic", "Мой диск", true},
        {"emoji", "\xF0\x9F\x98\x80", true},
        {"largest scalar", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation byte", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated at the end", "ok\xE2\x82", false},
        {"FF byte", "\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUTF8(c.bytes), c.valid) << c.name;
        // scalars and toUTF16 give an empty optional exactly when the input is not valid.
        EXPECT_EQ(scalars(c.bytes).has_value(), c.valid) << c.name;
        EXPECT_EQ(toUTF16(c.bytes).has_value(), c.valid) << c.name;
    }
}

TEST(UnicodeValidity, RepairReplacesEachMaximalIllFormedPartOnce) {
    EXPECT_EQ(toValidUTF8("ok"), "ok");
    // The two bytes of a three-byte sequence that stops early become one replacement, not two.
    EXPECT_EQ(toValidUTF8("a\xE2\x82"), "a\uFFFD");      // one truncated sequence
    EXPECT_EQ(toValidUTF8("\xF0\x9F\x98x"), "\uFFFDx");  // truncated emoji before a letter
    EXPECT_EQ(toValidUTF8("\xC0\xAF"), "\uFFFD\uFFFD");  // neither byte can start anything
    // The surrogate encoding gives three replacements, one for each byte.
    EXPECT_EQ(toValidUTF8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");
}

TEST(UnicodeScalars, ConvertBetweenUTF8UTF16AndScalars) {
    const std::string text = "a\u00E9\u4E2D\U0001F600";
    EXPECT_EQ(scalars(text), std::u32string(U"a\u00E9\u4E2D\U0001F600"));
    EXPECT_EQ(fromScalars(U"a\u00E9\u4E2D\U0001F600"), text);
    EXPECT_EQ(toUTF16(text), std::u16string(u"a\u00E9\u4E2D\U0001F600"));
    // UTF-16 counts the emoji as two units: 1 + 1 + 1 + 2 = 5.
    EXPECT_EQ(utf16Length(text), 5u);
    EXPECT_EQ(fromUTF16(u"a\u00E9\u4E2D\U0001F600"), text);

    // Values that are not scalars never make ill-formed UTF-8.
    EXPECT_EQ(fromScalars(std::u32string{0xD800, 'x', 0x110000}), "\uFFFDx\uFFFD");
    // An unpaired high surrogate at the end becomes U+FFFD.
    EXPECT_EQ(fromUTF16(std::u16string{u'a', 0xD83D}), "a\uFFFD");
    // A low surrogate with no high surrogate before it becomes U+FFFD, and the unit after it is
    // kept.
    EXPECT_EQ(fromUTF16(std::u16string{0xDE00, u'b'}), "\uFFFDb");
}

TEST(UnicodeCharacters, CountsUserPerceivedCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t count;
    };
    // These each count as one character: CR LF, a base with combining marks, emoji joined by
    // zero-width joiners, each regional-indicator pair and a Hangul jamo syllable. An invalid byte
    // counts as one character on its own.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"CR LF is one", "a\r\nb", 3},
        {"decomposed accent", "e\u0301x", 2},
        {"dot with combining mark", ".\u0307", 1},
        {"family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
        {"two flags", "\U0001F1F7\U0001F1FA\U0001F1E6\U0001F1FF", 2},
        {"hangul jamo", "\u1100\u1161\u11A8", 1},
        {"stray byte between letters",
         "a\xFF"
         "b",
         3},
    };
    for (const auto& c : cases) {
        const auto parts = characters(c.text);
        EXPECT_EQ(parts.size(), c.count) << c.name;
        // characterCount must agree with the number of views from characters.
        EXPECT_EQ(characterCount(c.text), c.count) << c.name;
        std::string joined;
        for (auto part : parts) {
            joined += part;
        }
        EXPECT_EQ(joined, c.text) << c.name;  // the views cover every byte, in order
    }
    // The first view holds the base letter together with its combining accent.
    EXPECT_EQ(characters("e\u0301x")[0], "e\u0301");
}

TEST(UnicodeWhitespace, IsCategoryZPlusLineBreaksAndTab) {
    // Besides ASCII spaces and controls, the list includes NEL, no-break space, line and paragraph
    // separators, ideographic space and thin space.
    for (char32_t yes : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', char32_t{0x85}, U'\u00A0', U'\u2028', U'\u2029',
                         U'\u3000', U'\u2009'}) {
        EXPECT_TRUE(isWhitespaceOrNewline(yes)) << static_cast<unsigned>(yes);
    }
    // DEL, a control below space, zero-width space and the byte order mark are not whitespace.
    for (char32_t no : {U'a', char32_t{0x7F}, char32_t{0x1F}, U'\u200B', U'\uFEFF', U'_'}) {
        EXPECT_FALSE(isWhitespaceOrNewline(no)) << static_cast<unsigned>(no);
    }
}

TEST(UnicodeComparison, CanonicallyEquivalentTextsAreEqualAndCaseMatters) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool equal;
    };
    // Canonical equivalence merges composed and decomposed forms, different orders of combining
    // marks and singletons like the Kelvin sign. It does not merge compatibility forms like the fi
    // ligature.
    const std::vector<Case> cases = {
        {"same ascii", "Report", "Report", true},
        {"case differs", "report", "Report", false},
        {"composed and decomposed", "caf\u00E9", "cafe\u0301", true},
        {"reordered combining marks", "a\u0323\u0301", "a\u0301\u0323", true},
        {"kelvin sign and K", "\u212A", "K", true},
        {"compatibility is not canonical", "\uFB01", "fi", false},
        {"invalid equals the same bytes", "a\xFF", "a\xFF", true},
        {"invalid differs from its repair", "a\xFF", "a\uFFFD", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal) << c.name;
        // compareComposed must return equal exactly when canonicallyEqual does.
        EXPECT_EQ(compareComposed(c.a, c.b) == 0, c.equal) << c.name;
    }
    EXPECT_EQ(composed("cafe\u0301"), "caf\u00E9");
    // Text holding an invalid byte comes back unchanged from composed, including its decomposed
    // part.
    EXPECT_EQ(composed("a\xFF"
                       "e\u0301"),
              "a\xFF"
              "e\u0301");
}

TEST(UnicodeComparison, OrdersByScalarsOfTheComposedForm) {
    struct Case {
        const char* name;
        std::string lower;
        std::string higher;
    };
    // Order is by scalar value after composition. 'Z' (0x5A) sorts before 'a' (0x61). U+FF61 sorts
    // before U+1F600 even though the emoji's first UTF-16 unit, a surrogate, is lower than U+FF61.
    const std::vector<Case> cases = {
        {"ascii bytes", "Z", "a"},
        {"prefix first", "ab", "abc"},
        {"decomposed e-acute sorts as U+00E9, after f", "f", "e\u0301"},
        {"scalars, not UTF-16 units", "\uFF61", "\U0001F600"},
        {"non-ascii after ascii", "z", "\u00E0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareComposed(c.lower, c.higher), std::strong_ordering::less) << c.name;
        EXPECT_EQ(compareComposed(c.higher, c.lower), std::strong_ordering::greater) << c.name;
    }
}

TEST(UnicodeCase, MapsWithFullCaseMappingInEveryLocale) {
    struct Case {
        std::string text;
        std::string upper;
    };
    // Full mappings can change length: ß becomes SS and the fi ligature becomes FI. An invalid
    // byte becomes U+FFFD.
    const std::vector<Case> cases = {
        {"ab", "AB"},
        {"stra\u00DFe", "STRASSE"},
        {"\uFB01le", "FILE"},
        {"istanbul", "ISTANBUL"},  // no Turkish dotted capital I
        {"\u00E9\u0444", "\u00C9\u0424"},
        {"a\xFF", "A\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uppercased(c.text), c.upper) << c.text;
    }
    EXPECT_EQ(lowercased(".PDF"), ".pdf");
    // The Kelvin sign lowercases to ASCII k.
    EXPECT_EQ(lowercased("\u212A"), "k");
}

TEST(UnicodeCalendar, GivesLocalFieldsOfAnInstant) {
    const sys_seconds instant = sys_days{2024y / March / 5} + 14h + 7min;
    struct Case {
        const char* zone;
        DateParts parts;
    };
    // The instant is 14:07 UTC, and each zone shifts it by its offset. Moscow at +3 gives 17:07
    // and Los Angeles at -8 gives 06:07. Kathmandu at +5:45 gives 19:52, and Kiritimati at +14
    // crosses into the next day at 04:07. An empty zone name also reads as UTC.
    const std::vector<Case> cases = {
        {"UTC", {2024, 3, 5, 14, 7}},
        {"Europe/Moscow", {2024, 3, 5, 17, 7}},
        {"America/Los_Angeles", {2024, 3, 5, 6, 7}},
        {"Asia/Kathmandu", {2024, 3, 5, 19, 52}},
        {"Pacific/Kiritimati", {2024, 3, 6, 4, 7}},
        {"Mars/Olympus_Mons", {2024, 3, 5, 14, 7}},  // unknown zones read as UTC
        {"", {2024, 3, 5, 14, 7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateParts(instant, c.zone), c.parts) << c.zone;
    }

    // Daylight saving time and instants before 1970.
    EXPECT_EQ(dateParts(sys_days{2024y / July / 1} + 12h, "Europe/Berlin"), (DateParts{2024, 7, 1, 14, 0}));
    EXPECT_EQ(dateParts(sys_days{1970y / January / 1} - 1min, "UTC"), (DateParts{1969, 12, 31, 23, 59}));
    // One millisecond before the epoch still lands in the previous minute, so the split rounds
    // toward negative infinity, not toward zero.
    EXPECT_EQ(dateParts(sys_days{1970y / January / 1} - 1ms, "UTC"), (DateParts{1969, 12, 31, 23, 59}));
}

}  // namespace
}  // namespace orvel::unicode
