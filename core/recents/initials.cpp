/*
 * Derives avatar initials and a colour from a text, usually an e-mail address. `of` splits the
 * text at "@" into characters and keeps the first non-empty part as the local part. It then splits
 * that part into words and upper-cases the chosen letters. `colorHex` hashes the text's scalars
 * into one of eight palette entries, so equal texts always get the same colour.
 */
#include "core/recents/initials.h"

#include <array>
#include <cstdint>
#include <vector>

#include "common/text/unicode.h"

namespace orvel::Initials {
namespace {

constexpr std::array<std::string_view, 8> palette{
    "#2C5CFF", "#7C4DFF", "#00A389", "#E5484D", "#F2711C", "#0B8BD9", "#C2298A", "#3E7C17",
};

using Characters = std::vector<std::string_view>;

// Splits a run of user-perceived characters at every separator, dropping empty parts.
template <typename IsSeparator>
std::vector<Characters> splitAt(const Characters& characters, IsSeparator isSeparator) {
    // Starts with one empty part, and runs of separators open no empty parts: "a..b" gives ["a",
    // "b"], and "@b" gives just ["b"].
    std::vector<Characters> parts(1);
    for (std::string_view character : characters) {
        if (isSeparator(character)) {
            if (!parts.back().empty()) parts.emplace_back();
        } else {
            parts.back().push_back(character);
        }
    }
    if (parts.back().empty()) parts.pop_back();
    return parts;
}

}  // namespace

std::string of(const std::optional<std::string>& text) {
    if (!text) return "?";
    auto parts = splitAt(unicode::characters(*text), [](std::string_view c) { return c == "@"; });
    // An empty text, or one made only of "@", leaves no parts.
    if (parts.empty()) return "?";
    const Characters& local = parts.front();
    auto words = splitAt(local, [](std::string_view c) { return c == "." || c == "-" || c == "_" || c == "+"; });

    std::string initials;
    if (words.size() >= 2) {
        // "ann.lee" splits into ["ann", "lee"] and gives "AL".
        initials.append(words[0].front()).append(words[1].front());
    } else {
        // With one word, the first two characters of the whole local part are taken, separators
        // included: "x_" gives "X_".
        for (std::size_t i = 0; i < local.size() && i < 2; ++i) initials.append(local[i]);
    }
    return unicode::uppercased(initials);
}

std::string_view colorHex(const std::optional<std::string>& text) {
    // A missing or empty text gets the last palette entry.
    if (!text || text->empty()) return palette[7];
    std::uint32_t hash = 7;
    // Invalid UTF-8 is repaired before hashing, and the hash wraps modulo 2^32. For "a" (97):
    // 7*31+97 = 314, and 314 % 8 = 2, so palette entry 2 is chosen.
    for (char32_t scalar : unicode::scalars(unicode::toValidUTF8(*text)).value_or(std::u32string())) {
        hash = hash * 31 + static_cast<std::uint32_t>(scalar);
    }
    return palette[hash % palette.size()];
}

}  // namespace orvel::Initials
