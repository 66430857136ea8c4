#include "platform/fileprovider/path_map.h"

#include "common/files/atomic_file.h"
#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "common/text/unicode.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::fp {

bool isContainedRelativePath(const std::filesystem::path& path) {
    if (path.empty() || !path.is_relative() || !unicode::isValidUTF8(path.native())) return false;
    for (const std::filesystem::path& component : path) {
        if (component.empty() || component == "." || component == "..") return false;
    }
    return true;
}

void writePathMap(const std::filesystem::path& file, const PathMap& map) {
    json::Writer writer;
    writer.beginObject();
    for (const auto& [identifier, path] : map) {
        if (!isContainedRelativePath(path)) throw Error::cocoa(CocoaCode::fileWriteInvalidFileName);
        writer.member(identifier, path.native());
    }
    writer.endObject();
    try {
        replaceFileAtomically(file, writer.text(), 0600);
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::writing);
    }
}

std::optional<std::filesystem::path> readMappedPath(const std::filesystem::path& file, std::string_view identifier) {
    std::optional<std::string> text;
    try {
        text = readPrivateFileIfPresent(file);
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::reading);
    }
    if (!text) return std::nullopt;
    try {
        json::Document document = json::Document::parse(*text);
        std::optional<json::Value> found = document.root().object().optional(identifier);
        if (!found) return std::nullopt;
        std::filesystem::path path(found->string());
        if (!isContainedRelativePath(path)) return std::nullopt;
        return path;
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

}  // namespace orvel::fp
