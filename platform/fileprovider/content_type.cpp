/*
 * Maps file-name extensions and MIME types to type identifiers through one fixed table, and
 * answers conformance and preferred MIME types from it. Each row names a type, up to two parents,
 * its extensions and a MIME type, and conformance follows the parent links recursively. Extension
 * and MIME lookups share one routine. It either finds a table row or, when plain data is asked
 * for, builds a dynamic identifier from the key. Dynamic identifiers are not in the table and are
 * treated as data.
 */
#include "platform/fileprovider/content_type.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "common/files/path_extension.h"
#include "common/text/ascii.h"

namespace orvel::fp {
namespace {

constexpr std::string_view itemID = "public.item";
constexpr std::string_view dataID = "public.data";
constexpr std::string_view directoryID = "public.directory";
constexpr std::string_view folderID = "public.folder";
constexpr std::string_view packageID = "public.package";
constexpr std::string_view symbolicLinkID = "public.symlink";
constexpr std::string_view dynamicPrefix = "dyn.";

// Parents are the edges of the conformance graph. An unused parent or extension slot is an empty
// view, which the checks skip and an empty key never reaches.
struct TypeRow {
    std::string_view identifier;
    std::array<std::string_view, 2> parents;  // empty entries unused
    std::array<std::string_view, 2> extensions;
    std::string_view mime;  // empty: none
};

// The file types follow the rows of the naming rules' MIME table, one type
// per MIME type, so a type's MIME type and the fallback always agree.
constexpr std::array<TypeRow, 26> table{{
    {itemID, {}, {}, {}},
    {dataID, {itemID}, {}, {}},
    {directoryID, {itemID}, {}, {}},
    {symbolicLinkID, {itemID}, {}, {}},
    {folderID, {directoryID}, {}, {}},
    {packageID, {directoryID}, {}, {}},
    // A document stored as a folder: a package that is also data.
    {"public.document-package", {packageID, dataID}, {"docpkg"}, {}},
    {"public.pdf", {dataID}, {"pdf"}, "application/pdf"},
    {"public.plain-text", {dataID}, {"txt", "md"}, "text/plain"},
    {"public.csv", {dataID}, {"csv"}, "text/csv"},
    {"public.html", {dataID}, {"html", "htm"}, "text/html"},
    {"public.json", {dataID}, {"json"}, "application/json"},
    {"public.png", {dataID}, {"png"}, "image/png"},
    {"public.jpeg", {dataID}, {"jpg", "jpeg"}, "image/jpeg"},
    {"public.gif", {dataID}, {"gif"}, "image/gif"},
    {"public.heic", {dataID}, {"heic"}, "image/heic"},
    {"public.svg-image", {dataID}, {"svg"}, "image/svg+xml"},
    {"public.zip-archive", {dataID}, {"zip"}, "application/zip"},
    {"public.mpeg-4", {dataID}, {"mp4"}, "video/mp4"},
    {"public.quicktime-movie", {dataID}, {"mov"}, "video/quicktime"},
    {"public.mp3", {dataID}, {"mp3"}, "audio/mpeg"},
    {"public.wordprocessing-document",
     {dataID},
     {"docx"},
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"public.spreadsheet-document",
     {dataID},
     {"xlsx"},
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"public.presentation-document",
     {dataID},
     {"pptx"},
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"public.legacy-word-document", {dataID}, {"doc"}, "application/msword"},
    {"public.legacy-spreadsheet", {dataID}, {"xls"}, "application/vnd.ms-excel"},
}};

// Linear search by identifier. Returns null for any identifier absent from the table, which
// includes every dynamic one.
const TypeRow* rowOf(std::string_view identifier) {
    auto found =
        std::find_if(table.begin(), table.end(), [&](const TypeRow& row) { return row.identifier == identifier; });
    return found == table.end() ? nullptr : &*found;
}

// Walks up parent links depth-first until it reaches `to`. Example: public.document-package
// reaches public.package, then public.directory, then public.item, and through its second parent
// it also reaches public.data.
bool conformsTo(std::string_view identifier, std::string_view to) {
    if (identifier == to) return true;
    // Dynamic types stand for an unknown extension or MIME type of some data.
    if (identifier.starts_with(dynamicPrefix)) return conformsTo(dataID, to);
    const TypeRow* row = rowOf(identifier);
    if (row == nullptr) return false;
    // The table has no cycles, so the recursion ends at public.item, whose parent slots are both
    // empty.
    return std::any_of(row->parents.begin(), row->parents.end(),
                       [&](std::string_view parent) { return !parent.empty() && conformsTo(parent, to); });
}

std::string mediaTypeOf(std::string_view mime) {
    // Keeps the part before the first ';', trims spaces and tabs, then lowercases it. Example: "
    // Text/HTML; charset=utf-8" becomes "text/html". With no ';', find gives npos and substr keeps
    // everything.
    mime = mime.substr(0, mime.find(';'));
    while (!mime.empty() && (mime.front() == ' ' || mime.front() == '\t')) mime.remove_prefix(1);
    while (!mime.empty() && (mime.back() == ' ' || mime.back() == '\t')) mime.remove_suffix(1);
    return ascii::lowercased(mime);
}

template <typename Matches>
std::optional<ContentType> lookUp(Matches matches, std::string_view key, std::string_view dynamicKind,
                                  const ContentType& conformingTo, ContentType (*make)(std::string)) {
    // An empty key gives no type, not a dynamic one. This covers an empty extension and a MIME
    // string that is only blanks or parameters.
    if (key.empty()) return std::nullopt;
    auto found = std::find_if(table.begin(), table.end(), matches);
    if (found != table.end()) {
        // A row that is found but does not conform gives none; it never falls back to a dynamic
        // type.
        if (!conformsTo(found->identifier, conformingTo.identifier())) return std::nullopt;
        return make(std::string(found->identifier));
    }
    // An unknown key yields a dynamic type only when exactly public.data is asked for. Asking for
    // item gives none, even though the dynamic type would conform to item.
    if (conformingTo.identifier() != dataID) return std::nullopt;
    // Example: unknown extension "xyz" gives "dyn.ext.xyz", and unknown MIME "application/x-foo"
    // gives "dyn.mime.application/x-foo".
    std::string identifier(dynamicPrefix);
    identifier += dynamicKind;
    identifier += key;
    return make(std::move(identifier));
}

}  // namespace

ContentType ContentType::item() { return ContentType(std::string(itemID)); }
ContentType ContentType::data() { return ContentType(std::string(dataID)); }
ContentType ContentType::directory() { return ContentType(std::string(directoryID)); }
ContentType ContentType::folder() { return ContentType(std::string(folderID)); }
ContentType ContentType::package() { return ContentType(std::string(packageID)); }
ContentType ContentType::symbolicLink() { return ContentType(std::string(symbolicLinkID)); }

std::optional<ContentType> ContentType::fromFilename(std::string_view name) {
    // When pathExtension gives an empty extension, no lookup is made.
    const std::string_view extension = pathExtension(name);
    if (extension.empty()) return std::nullopt;
    return fromFilenameExtension(extension, data());
}

std::optional<ContentType> ContentType::fromFilenameExtension(std::string_view extension,
                                                              const ContentType& conformingTo) {
    // Lowercased, so "PDF" matches the row's "pdf". The lowercase key also forms any dynamic
    // identifier.
    const std::string key = ascii::lowercased(extension);
    auto matches = [&](const TypeRow& row) {
        return std::find(row.extensions.begin(), row.extensions.end(), key) != row.extensions.end();
    };
    return lookUp(matches, key, "ext.", conformingTo, [](std::string id) { return ContentType(std::move(id)); });
}

std::optional<ContentType> ContentType::fromMIMEType(std::string_view mime, const ContentType& conformingTo) {
    const std::string key = mediaTypeOf(mime);
    // Rows with no MIME type never match, so the structural types and the document package cannot
    // be reached from a MIME string.
    auto matches = [&](const TypeRow& row) { return !row.mime.empty() && row.mime == key; };
    return lookUp(matches, key, "mime.", conformingTo, [](std::string id) { return ContentType(std::move(id)); });
}

bool ContentType::conforms(const ContentType& to) const { return conformsTo(identifier_, to.identifier_); }

std::optional<std::string> ContentType::preferredMIMEType() const {
    const TypeRow* row = rowOf(identifier_);
    // Types without a MIME entry give none: the structural types, the document package and every
    // dynamic type.
    if (row == nullptr || row->mime.empty()) return std::nullopt;
    return std::string(row->mime);
}

bool ContentType::isDynamic() const noexcept { return identifier_.starts_with(dynamicPrefix); }

}  // namespace orvel::fp
