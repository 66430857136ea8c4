/*
 * Sorts items into the categories the views colour and badge, and holds each category's raw value,
 * colour and badge. `of` decides by kind first: every folder is `folder`. A file is next matched
 * by its lower-cased extension against ordered lists, and if none matches, by its media type. The
 * accessors read a traits table indexed by the enum value, and `fromRawValue` inverts `rawValue`
 * by scanning `allCases`.
 */
#include "core/recents/file_category.h"

#include <initializer_list>

#include "common/text/unicode.h"
#include "core/naming/naming.h"

namespace orvel {
namespace {

// One row of per-category texts; the `traits` rows must stay in the order of
// `FileCategory::Value`, since the accessors index by it.
struct Traits {
    std::string_view rawValue;
    std::string_view hex;
    std::string_view badge;
};

// Indexed by `FileCategory::Value`.
constexpr std::array<Traits, 12> traits{{
    {"folder", "#5B8DEF", ""},
    {"pdf", "#E5484D", "PDF"},
    {"word", "#2B6CF0", "W"},
    {"excel", "#17A05D", "X"},
    {"powerpoint", "#F2711C", "P"},
    {"image", "#8E4EC6", ""},
    {"video", "#E93D82", ""},
    {"audio", "#0FA3B1", ""},
    {"archive", "#8B6F47", ""},
    {"text", "#6B7385", ""},
    {"code", "#3E4B63", ""},
    {"other", "#8A93A6", ""},
}};

// One category and the bare extensions, without the dot, that select it.
struct ExtensionList {
    FileCategory category;
    std::initializer_list<std::string_view> extensions;
};

// Tried in order; the first list holding the extension decides.
const ExtensionList extensionLists[] = {
    {FileCategory::pdf, {"pdf"}},
    {FileCategory::word, {"doc", "docx", "odt", "rtf", "pages"}},
    {FileCategory::excel, {"xls", "xlsx", "ods", "csv", "numbers"}},
    {FileCategory::powerpoint, {"ppt", "pptx", "odp", "key"}},
    {FileCategory::image,
     {"jpg", "jpeg", "png", "gif", "heic", "heif", "webp", "tif", "tiff", "bmp", "svg", "raw", "dng"}},
    {FileCategory::video, {"mp4", "mov", "m4v", "avi", "mkv", "webm"}},
    {FileCategory::audio, {"mp3", "m4a", "wav", "aac", "flac", "ogg"}},
    {FileCategory::archive, {"zip", "rar", "7z", "gz", "tgz", "tar", "bz2", "xz", "dmg"}},
    {FileCategory::text, {"txt", "md", "rtfd", "log"}},
    {FileCategory::code, {"json", "xml", "html", "htm", "js", "ts", "swift", "py", "sh", "css", "yml", "yaml"}},
};

std::optional<FileCategory> byExtension(std::string_view name) {
    // "Report.PDF" gives ".pdf" and then "pdf". Extensions that `splitExtension` rejects, such as
    // ones with a space, never reach the lists.
    std::string extension = unicode::lowercased(Naming::splitExtension(name).extension);
    if (extension.empty()) return std::nullopt;
    // Safe because a non-empty extension always starts with its dot.
    std::string_view bare = std::string_view(extension).substr(1);  // without the dot
    for (const ExtensionList& list : extensionLists) {
        for (std::string_view candidate : list.extensions) {
            if (candidate == bare) return list.category;
        }
    }
    return std::nullopt;
}

// Only "application/pdf" matches exactly; the rest match by prefix. Word, Excel, PowerPoint,
// archive and code never come from a media type, and no type at all gives `other`.
FileCategory byMediaType(const std::optional<std::string>& mime) {
    const std::string type = mime ? unicode::lowercased(*mime) : std::string();
    if (type == "application/pdf") return FileCategory::pdf;
    if (type.starts_with("image/")) return FileCategory::image;
    if (type.starts_with("video/")) return FileCategory::video;
    if (type.starts_with("audio/")) return FileCategory::audio;
    if (type.starts_with("text/")) return FileCategory::text;
    return FileCategory::other;
}

}  // namespace

// Kept in declaration order, so `fromRawValue` returns the first match in that order.
const std::array<FileCategory, 12> FileCategory::allCases{
    folder, pdf, word, excel, powerpoint, image, video, audio, archive, text, code, other,
};

FileCategory FileCategory::of(std::string_view name, const std::optional<std::string>& mime, ItemKind kind) {
    if (kind == ItemKind::folder) return folder;
    if (auto category = byExtension(name)) return *category;
    return byMediaType(mime);
}

std::optional<FileCategory> FileCategory::fromRawValue(std::string_view text) noexcept {
    for (FileCategory category : allCases) {
        if (category.rawValue() == text) return category;
    }
    return std::nullopt;
}

// `value_` is a valid enum value, so it indexes one of the 12 rows.
std::string_view FileCategory::rawValue() const noexcept { return traits[value_].rawValue; }
std::string_view FileCategory::hex() const noexcept { return traits[value_].hex; }
std::string_view FileCategory::badge() const noexcept { return traits[value_].badge; }

}  // namespace orvel
