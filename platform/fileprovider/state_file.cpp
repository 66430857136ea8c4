/*
 * Wraps the private-file reader and the atomic replacer, so state files are read and written one
 * way and system errors become fp::Error.
 */
#include "platform/fileprovider/state_file.h"

#include <system_error>

#include "platform/fileprovider/file_error.h"

namespace orvel::fp {

std::optional<std::string> readStateFile(const std::filesystem::path& file) {
    try {
        return readPrivateFileIfPresent(file);
    } catch (const std::system_error& failure) {
        // A folder that is gone, or a file in its place, holds no state.
        if (failure.code() == std::errc::not_a_directory) return std::nullopt;
        throw describedFileError(failure, FileAccess::reading);
    }
}

void writeStateFile(const std::filesystem::path& file, std::string_view text, Durability durability) {
    try {
        replaceFileAtomically(file, text, 0600, durability);
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::writing);
    }
}

void writeStateFile(const std::filesystem::path& file, const std::function<void(json::Writer&)>& encode,
                    Durability durability) {
    json::Writer writer;
    // The whole document is encoded before the file is touched. An exception from encode therefore
    // leaves the old file in place.
    encode(writer);
    writeStateFile(file, writer.text(), durability);
}

}  // namespace orvel::fp
