/*
 * Table-driven checks of FileCategory: which category a name, an optional media type and an item
 * kind map to, and the fixed raw string, colour and badge of each category. The first test feeds
 * every case to FileCategory::of. The second walks FileCategory::allCases in step with a table of
 * rows, so the table must list the categories in allCases order. It also checks that fromRawValue
 * inverts rawValue, that categories order and that their hashes differ.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/recents/file_category.h"

namespace orvel {
namespace {

// One input to FileCategory::of with the category it must give; mime is std::nullopt when no media
// type is known.
struct CategoryCase {
    std::string name;
    std::optional<std::string> mime;
    ItemKind kind;
    FileCategory expected;
};

// The cases fix the order of the decision. A folder kind wins even over a ".pdf" name. Extensions
// and media types match in any letter case. An unknown extension such as ".unknown" falls through
// to the media type. A media type with parameters appended matches nothing and gives other. So
// does "x.tar gz", whose space stops the extension from being recognised.
TEST(FileCategoryOf, DecidesByKindThenExtensionThenMediaType) {
    const CategoryCase cases[] = {
        {"Report.pdf", std::nullopt, ItemKind::folder, FileCategory::folder},
        {"Photo.JPG", std::nullopt, ItemKind::file, FileCategory::image},
        {"archive.tar.gz", std::nullopt, ItemKind::file, FileCategory::archive},
        {"notes.rtfd", std::nullopt, ItemKind::file, FileCategory::text},
        {"letter.rtf", std::nullopt, ItemKind::file, FileCategory::word},
        {"data.csv", "text/csv", ItemKind::file, FileCategory::excel},
        {"deck.key", std::nullopt, ItemKind::file, FileCategory::powerpoint},
        {"index.html", std::nullopt, ItemKind::file, FileCategory::code},
        {"clip.WebM", std::nullopt, ItemKind::file, FileCategory::video},
        {"song.flac", std::nullopt, ItemKind::file, FileCategory::audio},
        {"README", "text/markdown", ItemKind::file, FileCategory::text},
        {"README", std::nullopt, ItemKind::file, FileCategory::other},
        {"scan", "application/pdf", ItemKind::file, FileCategory::pdf},
        {"scan", "Application/PDF", ItemKind::file, FileCategory::pdf},
        {"scan", "application/pdf; charset=binary", ItemKind::file, FileCategory::other},
        {"movie.unknown", "video/mp4", ItemKind::file, FileCategory::video},
        {"sound", "AUDIO/ogg", ItemKind::file, FileCategory::audio},
        {"picture", "image/png", ItemKind::file, FileCategory::image},
        {".pdf", std::nullopt, ItemKind::file, FileCategory::other},  // a hidden file, no extension
        {"x.tar gz", std::nullopt, ItemKind::file, FileCategory::other},
        {"blob.bin", "application/octet-stream", ItemKind::file, FileCategory::other},
    };
    for (const CategoryCase& c : cases) {
        // EXPECT_EQ alone shows only the two categories, so the name and media type (or "-") are
        // streamed to identify the failing row.
        EXPECT_EQ(FileCategory::of(c.name, c.mime, c.kind), c.expected) << c.name << " " << c.mime.value_or("-");
    }
}

TEST(FileCategoryTraits, RawValuesColoursAndBadges) {
    // One expected row per category; an empty badge means the category has no badge text.
    struct Row {
        FileCategory category;
        std::string_view raw, hex, badge;
    };
    const Row rows[] = {
        {FileCategory::folder, "folder", "#5B8DEF", ""},
        {FileCategory::pdf, "pdf", "#E5484D", "PDF"},
        {FileCategory::word, "word", "#2B6CF0", "W"},
        {FileCategory::excel, "excel", "#17A05D", "X"},
        {FileCategory::powerpoint, "powerpoint", "#F2711C", "P"},
        {FileCategory::image, "image", "#8E4EC6", ""},
        {FileCategory::video, "video", "#E93D82", ""},
        {FileCategory::audio, "audio", "#0FA3B1", ""},
        {FileCategory::archive, "archive", "#8B6F47", ""},
        {FileCategory::text, "text", "#6B7385", ""},
        {FileCategory::code, "code", "#3E4B63", ""},
        {FileCategory::other, "other", "#8A93A6", ""},
    };
    // ASSERT rather than EXPECT, so a size mismatch ends the test before allCases[i] is read past
    // its end.
    ASSERT_EQ(FileCategory::allCases.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(FileCategory::allCases[i], row.category);
        EXPECT_EQ(row.category.rawValue(), row.raw);
        EXPECT_EQ(row.category.hex(), row.hex);
        EXPECT_EQ(row.category.badge(), row.badge);
        // Every raw string must parse back to the same category.
        EXPECT_EQ(FileCategory::fromRawValue(row.raw), row.category);
    }
    // Parsing is case-sensitive, so "PDF" is not the raw value "pdf", and an empty string matches
    // no category.
    EXPECT_EQ(FileCategory::fromRawValue("PDF"), std::nullopt);
    EXPECT_EQ(FileCategory::fromRawValue(""), std::nullopt);
    // folder, the first entry of allCases, must compare below other, the last.
    EXPECT_LT(FileCategory(FileCategory::folder), FileCategory(FileCategory::other));
    std::set<std::size_t> hashes;
    // A set of the twelve hash values keeps only distinct ones, so any collision leaves fewer than
    // 12.
    for (FileCategory category : FileCategory::allCases) hashes.insert(std::hash<FileCategory>{}(category));
    EXPECT_EQ(hashes.size(), 12u);
}

}  // namespace
}  // namespace orvel
