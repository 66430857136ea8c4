/*
 * Keeps downloaded contents as files named by hex-encoded identifiers, in a folder created private
 * at construction. An in-memory map records which content version each file holds. store moves a
 * download into place and only then records its version, so holds is true only for files placed
 * during this run. forget drops the record and then removes the file.
 */
#include "fileprovider/host/content_cache.h"

#include <sys/stat.h>

#include <system_error>

#include "common/files/private_folder.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

// Two lower-case hex digits per byte, high nibble first. The byte 0x2F becomes "2f", so a '/' or
// '.' in an identifier never reaches the path.
std::string hex(std::string_view bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += digits[value >> 4];
        text += digits[value & 0x0F];
    }
    return text;
}

}  // namespace

ContentCache::ContentCache(std::filesystem::path folder) : folder_(std::move(folder)) {
    try {
        createPrivateFolders(folder_);
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
}

std::filesystem::path ContentCache::fileOf(std::string_view identifier) const {
    // Hex doubles the length: an identifier over 118 bytes fails to open (ENAMETOOLONG), never escapes.
    return folder_ / (hex(identifier) + ".contents");
}

bool ContentCache::holds(std::string_view identifier, std::string_view contentVersion) const {
    std::lock_guard lock(mutex_);
    const auto found = versions_.find(identifier);
    return found != versions_.end() && found->second == contentVersion;
}

void ContentCache::store(std::string_view identifier, const std::string& contentVersion,
                         const std::filesystem::path& file) {
    const std::filesystem::path target = fileOf(identifier);
    std::error_code error;
    ::chmod(file.c_str(), 0600);
    std::filesystem::rename(file, target, error);
    // A rename across file systems fails. In that case the contents are copied instead, replacing
    // any older file, and the copy is given the 0600 mode on its own.
    if (error == std::errc::cross_device_link) {
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, error);
        if (!error) ::chmod(target.c_str(), 0600);
    }
    // After a successful rename the source is already gone and this removal does nothing. After a
    // failure it still drops the download before the error is thrown.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (error) throw fp::fileError(std::system_error(error), fp::FileAccess::writing);
    // The version is recorded only once the file is in place, so holds never reports a version for
    // a file that was not moved.
    std::lock_guard lock(mutex_);
    versions_.insert_or_assign(std::string(identifier), contentVersion);
}

void ContentCache::forget(std::string_view identifier) {
    std::lock_guard lock(mutex_);
    if (const auto found = versions_.find(identifier); found != versions_.end()) versions_.erase(found);
    // A missing file is not an error here: remove with an error_code reports none when there is
    // nothing to delete.
    std::error_code error;
    std::filesystem::remove(fileOf(identifier), error);
    if (error) throw fp::fileError(std::system_error(error), fp::FileAccess::writing);
}

}  // namespace orvel::host
