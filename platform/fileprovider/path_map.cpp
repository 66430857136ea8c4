/*
 * Stores item identifiers mapped to mount-relative paths as one JSON object in a state file. Every
 * path goes through isContainedRelativePath, both when the whole map is written and when one entry
 * is read back.
 */
#include "platform/fileprovider/path_map.h"

#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "common/text/unicode.h"
#include "platform/fileprovider/error.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::fp {

bool isContainedRelativePath(const std::filesystem::path& path) {
    if (path.empty() || !path.is_relative() || !unicode::isValidUTF8(path.native())) return false;
    for (const std::filesystem::path& component : path) {
        // Iteration yields each component. A trailing separator yields an empty component, so "a/"
        // is refused along with "a/../b".
        if (component.empty() || component == "." || component == "..") return false;
    }
    return true;
}

void writePathMap(const std::filesystem::path& file, const PathMap& map) {
    json::Writer writer;
    writer.beginObject();
    for (const auto& [identifier, path] : map) {
        // This runs while the JSON is built, before writeStateFile, so one bad entry leaves the
        // existing file untouched.
        if (!isContainedRelativePath(path)) throw Error::cocoa(CocoaCode::fileWriteInvalidFileName);
        writer.member(identifier, path.native());
    }
    writer.endObject();
    writeStateFile(file, writer.text());
}

std::optional<std::filesystem::path> readMappedPath(const std::filesystem::path& file, std::string_view identifier) {
    const std::optional<std::optional<std::filesystem::path>> found =
        readStateFile(file, [identifier](const json::Value& root) -> std::optional<std::filesystem::path> {
            const std::optional<json::Value> mapped = root.object().optional(identifier);
            if (!mapped) return std::nullopt;
            std::filesystem::path path(mapped->string());
            if (!isContainedRelativePath(path)) return std::nullopt;
            return path;
        });
    // The outer optional is empty for a missing or undecodable file. The inner one is empty for an
    // absent or uncontained entry. value_or flattens both cases to none.
    return found.value_or(std::nullopt);
}

}  // namespace orvel::fp
