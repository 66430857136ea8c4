/*
 * Checks four Naming helpers. splitExtension divides a file name into stem and extension, and
 * serverName cleans a local name for the server or gives nullopt. conflictName builds the name for
 * a conflicting copy, and fallbackMime guesses a MIME type from the extension.
 */
#include "core/naming/naming.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvel::Naming {
namespace {

using namespace std::chrono;
using namespace std::string_literals;

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(NamingSplitExtension, SplitsAtTheLastDotCountingCharacters) {
    struct Case {
        std::string name;
        SplitName split;
    };
    // The split is at the last dot, but there is no extension when that dot is the first or last
    // character, when what follows holds a U+0020 space or more than 15 characters, or when a
    // combining mark sits on the dot. Characters are counted as user-perceived, and non-UTF-8
    // bytes before the dot do not stop the split.
    const std::vector<Case> cases = {
        {"Report.docx", {"Report", ".docx"}},
        {"a.b.c", {"a.b", ".c"}},
        {"archive.tar.gz", {"archive.tar", ".gz"}},
        {"a..b", {"a.", ".b"}},
        {"photo.\U0001F600", {"photo", ".\U0001F600"}},
        {"README", {"README", ""}},
        {"", {"", ""}},
        {".profile", {".profile", ""}},  // the dot is the first character
        {"file.", {"file.", ""}},        // the dot alone
        {"..", {"..", ""}},
        {"x.tar gz", {"x.tar gz", ""}},        // a space in the extension
        {"x.\u00A0tar", {"x", ".\u00A0tar"}},  // only U+0020 counts as a space
        {"name." + repeated("a", 15), {"name", "." + repeated("a", 15)}},
        {"name." + repeated("a", 16), {"name." + repeated("a", 16), ""}},
        // Fifteen decomposed letters are fifteen characters, though thirty scalars.
        {"name." + repeated("e\u0301", 15), {"name", "." + repeated("e\u0301", 15)}},
        {"name." + repeated("e\u0301", 16), {"name." + repeated("e\u0301", 16), ""}},
        // A dot carrying a combining mark is not a dot.
        {"name.\u0307txt", {"name.\u0307txt", ""}},
        {"bad\xFF.txt", {"bad\xFF", ".txt"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitExtension(c.name), c.split) << c.name;
    }
}

TEST(NamingServerName, CleansTrimsAndCuts) {
    struct Case {
        const char* label;
        std::string name;
        std::optional<std::string> server;
    };
    // Separators, tab and NUL become spaces, then Unicode whitespace is trimmed from both ends.
    // The result is nullopt when empty, . or .., or not UTF-8. Otherwise it is cut to 255 units,
    // where an emoji counts two and a Cyrillic letter one. The cut drops an emoji it would split
    // but may separate a letter from its accent, and trimming is not redone afterwards.
    const std::vector<Case> cases = {
        {"separators become spaces", "  a/b\\c  ", "a b c"},
        {"tab inside", "a\tb", "a b"},
        {"NUL inside", "a\0b"s, "a b"},
        {"DEL stays", "a\x7F", "a\x7F"},
        {"line breaks trimmed", "\r\nname\n", "name"},
        {"unicode spaces trimmed, inner kept", "\u00A0my\u3000name\u2028\u0085", "my\u3000name"},
        {"zero-width space is not whitespace", "\u200Bname", "\u200Bname"},
        {"only spaces", "   ", std::nullopt},
        {"empty", "", std::nullopt},
        {"dot", ".", std::nullopt},
        {"dot dot", "..", std::nullopt},
        {"dot dot after trimming", " .. ", std::nullopt},
        {"single slash", "/", std::nullopt},
        {"three dots are a name", "...", "..."},
        {"not UTF-8", "name\xC0\xAF", std::nullopt},
        {"300 letters", repeated("x", 300), repeated("x", 255)},
        {"emoji straddling the limit goes", repeated("x", 254) + "\U0001F600", repeated("x", 254)},
        {"emoji ending at the limit stays", repeated("x", 253) + "\U0001F600z", repeated("x", 253) + "\U0001F600"},
        {"cut may split a combining sequence", repeated("x", 254) + "e\u0301", repeated("x", 254) + "e"},
        {"no trim after the cut", repeated("x", 254) + " y", repeated("x", 254) + " "},
        {"cyrillic counts one unit each", repeated("\u0416", 300), repeated("\u0416", 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serverName(c.name), c.server) << c.label;
    }
}

TEST(NamingConflictName, PutsLabelDeviceAndLocalTimeBeforeTheExtension) {
    // The instant is 14:07 UTC; each zone shifts the clock shown, and Auckland moves it into the
    // next day.
    const sys_seconds instant = sys_days{2024y / March / 5} + 14h + 7min;
    struct Case {
        std::string name;
        const char* zone;
        std::string conflict;
    };
    // The conflict suffix goes before the extension as splitExtension finds it. So archive.tar.gz
    // keeps only .gz after it, and .profile, having no extension, gets the suffix at the end.
    const std::vector<Case> cases = {
        {"Report.docx", "UTC", "Report (conflict, Mac, 2024-03-05 14-07).docx"},
        {"notes", "UTC", "notes (conflict, Mac, 2024-03-05 14-07)"},
        {"archive.tar.gz", "UTC", "archive.tar (conflict, Mac, 2024-03-05 14-07).gz"},
        {".profile", "UTC", ".profile (conflict, Mac, 2024-03-05 14-07)"},
        {"Report.docx", "Europe/Moscow", "Report (conflict, Mac, 2024-03-05 17-07).docx"},
        {"Report.docx", "America/New_York", "Report (conflict, Mac, 2024-03-05 09-07).docx"},
        {"Report.docx", "Asia/Tokyo", "Report (conflict, Mac, 2024-03-05 23-07).docx"},
        {"Report.docx", "Pacific/Auckland", "Report (conflict, Mac, 2024-03-06 03-07).docx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conflictName(c.name, "conflict", "Mac", instant, c.zone), c.conflict) << c.zone;
    }
    // Label and device are inserted as given, Cyrillic included, and a time five minutes past
    // midnight shows as 00-05.
    EXPECT_EQ(conflictName("a.txt", "конфликт", "Мой Linux", sys_days{2025y / January / 9} + 5min, "UTC"),
              "a (конфликт, Мой Linux, 2025-01-09 00-05).txt");
}

TEST(NamingFallbackMime, LooksUpTheLowerCasedExtension) {
    struct Case {
        const char* filename;
        const char* mime;
    };
    // Lookup uses the lower-cased extension as splitExtension would split it. No extension
    // (README, .md, or odd.pdf with its trailing space) or one missing from the table (.gz, .webp)
    // gives application/octet-stream.
    const std::vector<Case> cases = {
        {"Scan.PDF", "application/pdf"},
        {"song.MP3", "audio/mpeg"},
        {"notes.md", "text/plain"},
        {"photo.JpEg", "image/jpeg"},
        {"page.htm", "text/html"},
        {"logo.svg", "image/svg+xml"},
        {"clip.mov", "video/quicktime"},
        {"Budget.xls", "application/vnd.ms-excel"},
        {"Budget.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"Deck.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"archive.tar.gz", "application/octet-stream"},
        {"README", "application/octet-stream"},
        {".md", "application/octet-stream"},
        {"picture.webp", "application/octet-stream"},
        {"odd.pdf ", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fallbackMime(c.filename), c.mime) << c.filename;
    }
}

}  // namespace
}  // namespace orvel::Naming
