/*
 * Implements the Unicode and calendar services over ICU, with simdjson for UTF-8 validation.
 * Conversions decode with utf8::decodeAt and encode with appendUTF8. Character splitting runs a
 * per-thread ICU break iterator over the bytes in place, with an ASCII shortcut. Equality and
 * ordering compare comparisonKey results, the NFC forms of valid text. Case mapping repairs text
 * with toValidUTF8, then calls ICU's root-locale mappers. ICU errors surface as std::runtime_error
 * through throwIfFailed, and piece refuses texts over INT32_MAX bytes with std::length_error.
 */
#include "common/text/unicode.h"

#include "common/text/utf8_sequence.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/gregocal.h>
#include <unicode/normalizer2.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace orvel::unicode {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

using utf8::decodeAt;
using utf8::Decoded;

// The form follows the range: under 0x80 one byte, under 0x800 two, under 0x10000 three, else
// four; U+00E9 gives 0xC3 0xA9. Surrogates and values above U+10FFFF are swapped for U+FFFD first,
// so the output is always valid UTF-8.
void appendUTF8(std::string& out, char32_t scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
        scalar = replacementCharacter;
    }
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | scalar >> 6);
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | scalar >> 12);
        out += static_cast<char>(0x80 | (scalar >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | scalar >> 18);
        out += static_cast<char>(0x80 | (scalar >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (scalar >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

bool isAscii(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// U_FAILURE is false for ICU warnings, so only real errors throw; the message names the step and
// ICU's error name.
void throwIfFailed(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU ") + what + ": " + u_errorName(status));
    }
}

// ICU takes int32_t lengths; a longer text throws here instead of having its size cut down.
icu::StringPiece piece(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw std::length_error("text too long for Unicode processing");
    }
    return icu::StringPiece(text.data(), static_cast<int32_t>(text.size()));
}

const icu::Normalizer2& nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
    throwIfFailed(status, "NFC data");
    return *instance;
}

// Break iterators are costly to create and not thread-safe: one per thread.
icu::BreakIterator& characterBreaks() {
    // Created on a thread's first call and kept for the thread's lifetime; each use rebinds it
    // with setText.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    if (!iterator) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        throwIfFailed(status, "character breaks");
    }
    return *iterator;
}

// The key that comparison works on: the composed form of valid text, the raw
// bytes of invalid text (which can never equal a valid composed form).
std::string comparisonKey(std::string_view text) { return isValidUTF8(text) ? composed(text) : std::string(text); }

enum class Case { upper, lower };

// Invalid input is repaired to U+FFFD first, so ICU only ever receives valid UTF-8. Only
// uppercasing has an ASCII shortcut, shifting a to z by byte; lowercasing always goes through ICU.
std::string mapCase(std::string_view text, Case target) {
    const std::string valid = isValidUTF8(text) ? std::string(text) : toValidUTF8(text);
    if (target == Case::upper && isAscii(valid)) {
        std::string result = valid;
        std::transform(result.begin(), result.end(), result.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        return result;
    }
    std::string result;
    icu::StringByteSink<std::string> sink(&result);
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale id is the root locale: no Turkish dotless i and the like.
    if (target == Case::upper) {
        // Options 0 and a null edits pointer: full case mapping, with no record of the edits.
        icu::CaseMap::utf8ToUpper("", 0, piece(valid), sink, nullptr, status);
    } else {
        icu::CaseMap::utf8ToLower("", 0, piece(valid), sink, nullptr, status);
    }
    throwIfFailed(status, "case mapping");
    return result;
}

}  // namespace

bool isValidUTF8(std::string_view text) noexcept {
    // simdjson's vectorised validator.
    return simdjson::validate_utf8(text.data(), text.size());
}

// Valid sequences are copied as they are; each ill-formed maximal subpart becomes one U+FFFD, and
// decodeAt's length of at least one byte keeps the loop moving. For "a\xE2\x82", decodeAt reports
// the cut-off three-byte sequence as length 2, giving "a" then a single U+FFFD.
std::string toValidUTF8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decodeAt(text, at);
        if (decoded.valid) {
            result.append(text.substr(at, decoded.length));
        } else {
            appendUTF8(result, replacementCharacter);
        }
        at += decoded.length;
    }
    return result;
}

std::optional<std::u32string> scalars(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decodeAt(text, at);
        if (!decoded.valid) {
            return std::nullopt;
        }
        result += decoded.scalar;
        at += decoded.length;
    }
    return result;
}

std::string fromScalars(std::u32string_view scalars) {
    std::string result;
    result.reserve(scalars.size());
    for (char32_t scalar : scalars) {
        appendUTF8(result, scalar);
    }
    return result;
}

std::optional<std::u16string> toUTF16(std::string_view text) {
    const auto decoded = scalars(text);
    if (!decoded) {
        return std::nullopt;
    }
    std::u16string result;
    result.reserve(decoded->size());
    for (char32_t scalar : *decoded) {
        // U+1F600 minus 0x10000 is 0xF600; its top ten bits, 0x3D, give 0xD83D and its low ten
        // bits, 0x200, give 0xDE00.
        if (scalar > 0xFFFF) {
            scalar -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (scalar >> 10));
            result += static_cast<char16_t>(0xDC00 + (scalar & 0x3FF));
        } else {
            result += static_cast<char16_t>(scalar);
        }
    }
    return result;
}

// Counts the same units as toUTF16 without building the string, decoding the bytes itself instead
// of going through scalars.
std::optional<std::size_t> utf16Length(std::string_view text) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decodeAt(text, at);
        if (!decoded.valid) {
            return std::nullopt;
        }
        length += utf16Length(decoded.scalar);
        at += decoded.length;
    }
    return length;
}

std::string fromUTF16(std::u16string_view units) {
    std::string result;
    result.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        // A high surrogate pairs only with a low one right after it; at the end of the input or
        // before any other unit it is written alone.
        const bool pairs = high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (pairs) {
            // 0xD83D followed by 0xDE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, written as
            // F0 9F 98 80.
            appendUTF8(result, 0x10000 + (char32_t{unit} - 0xD800) * 0x400 + (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else {
            appendUTF8(result, unit);  // a lone surrogate becomes U+FFFD there
        }
    }
    return result;
}

std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> result;
    if (text.empty()) {
        return result;
    }
    // Any CR sends the whole text to ICU, even a CR with no LF after it.
    if (isAscii(text) && text.find('\r') == std::string_view::npos) {
        // Every ASCII character but CR LF is a cluster of its own.
        result.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            result.push_back(text.substr(i, 1));
        }
        return result;
    }

    UErrorCode status = U_ZERO_ERROR;
    piece(text);  // rejects texts whose offsets ICU cannot report
    // The UText reads the bytes in place, so the boundaries ICU reports are byte offsets into
    // text; the deleter closes it on every exit, throws included.
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    throwIfFailed(status, "text access");
    icu::BreakIterator& breaks = characterBreaks();
    // setText also moves the shared iterator back to the start, so nothing carries over from an
    // earlier call.
    breaks.setText(utext.get(), status);
    throwIfFailed(status, "character breaks");

    std::size_t start = 0;
    // Each boundary closes the slice begun at the previous one; the last boundary is the end of
    // the text, so the slices cover every byte.
    for (int32_t end = breaks.next(); end != icu::BreakIterator::DONE; end = breaks.next()) {
        const auto boundary = static_cast<std::size_t>(end);
        result.push_back(text.substr(start, boundary - start));
        start = boundary;
    }
    return result;
}

std::size_t characterCount(std::string_view text) { return characters(text).size(); }

bool isWhitespaceOrNewline(char32_t scalar) noexcept {
    // Tab through carriage return and NEL are control characters, not category Z, so they are
    // named here; the mask covers Zs, Zl and Zp.
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85) {
        return true;
    }
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_Z_MASK) != 0;
}

std::string composed(std::string_view text) {
    // ASCII is already in NFC, and invalid text is returned unchanged.
    if (isAscii(text) || !isValidUTF8(text)) {
        return std::string(text);
    }
    const icu::Normalizer2& normalizer = nfc();
    UErrorCode status = U_ZERO_ERROR;
    // The quick check avoids a rebuild for text already in NFC; if the check itself fails, the
    // code falls through to a full normalisation with a fresh status.
    if (normalizer.isNormalizedUTF8(piece(text), status) && U_SUCCESS(status)) {
        return std::string(text);
    }
    std::string result;
    icu::StringByteSink<std::string> sink(&result);
    status = U_ZERO_ERROR;
    normalizer.normalizeUTF8(0, piece(text), sink, nullptr, status);
    throwIfFailed(status, "NFC");
    return result;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    // Two ASCII texts are their own NFC forms, so once their bytes differ they cannot be
    // equivalent, and ICU is skipped.
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return comparisonKey(a) == comparisonKey(b);
}

std::strong_ordering compareComposed(std::string_view a, std::string_view b) {
    // UTF-8 byte order, taken unsigned, is the order of the scalars.
    const auto byteOrder = [](std::string_view x, std::string_view y) {
        const int sign = x.compare(y);  // char_traits<char>::compare is unsigned (memcmp)
        return sign < 0   ? std::strong_ordering::less
               : sign > 0 ? std::strong_ordering::greater
                          : std::strong_ordering::equal;
    };
    if (isAscii(a) && isAscii(b)) {
        return byteOrder(a, b);
    }
    return byteOrder(comparisonKey(a), comparisonKey(b));
}

std::string uppercased(std::string_view text) { return mapCase(text, Case::upper); }

std::string lowercased(std::string_view text) { return mapCase(text, Case::lower); }

// The detected zone may be null or have an empty id; both give "Etc/Unknown".
std::string currentTimeZoneID() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone) zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text.empty() ? std::string("Etc/Unknown") : text;
}

DateParts dateParts(std::chrono::system_clock::time_point instant, std::string_view timeZoneID) {
    const auto idText = icu::UnicodeString::fromUTF8(piece(timeZoneID));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(idText));
    // An unrecognised id yields ICU's unknown zone rather than null, so the comparison catches it
    // and a GMT clone takes its place.
    if (!zone || *zone == icu::TimeZone::getUnknown()) {
        zone.reset(icu::TimeZone::getGMT()->clone());
    }

    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone.release(), icu::Locale::getRoot(), status);
    throwIfFailed(status, "calendar");
    // UDate counts milliseconds since 1970; flooring rounds instants before 1970 down too, so -1.5
    // ms becomes -2 ms, not -1.
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
    calendar.setTime(static_cast<UDate>(millis), status);

    // Each field starts from setTime's status, so a failed setTime makes every field 0; after a
    // success, one field can still fail alone.
    const auto field = [&](UCalendarDateFields which, int offset) {
        UErrorCode fieldStatus = status;
        const int32_t value = calendar.get(which, fieldStatus);
        return U_SUCCESS(fieldStatus) ? value + offset : 0;
    };
    return DateParts{
        .year = field(UCAL_YEAR, 0),
        .month = field(UCAL_MONTH, 1),  // ICU counts months from 0
        .day = field(UCAL_DATE, 0),
        .hour = field(UCAL_HOUR_OF_DAY, 0),
        .minute = field(UCAL_MINUTE, 0),
    };
}

}  // namespace orvel::unicode
