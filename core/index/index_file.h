#pragma once

#include <filesystem>
#include <system_error>

#include "common/files/remove_quietly.h"
#include "core/index/item_index.h"

namespace orvel {

// The file the index store keeps its index in: loaded once at start-up,
// replaced atomically by every write (the application reads it at any time
// without a lock) and deleted by a reset. Tests substitute one that holds or
// records writes.
class IndexFile {
public:
    explicit IndexFile(std::filesystem::path path) : path_(std::move(path)) {}
    virtual ~IndexFile() = default;
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }

    // The stored index; an empty one when the file is missing or unusable.
    [[nodiscard]] virtual ItemIndex load() const { return ItemIndex::load(path_); }
    // Replaces the file with `index`, creating its folder. Throws std::system_error.
    virtual void write(const ItemIndex& index) const { index.save(path_); }
    // Deletes the file; a missing file or a failure to delete is ignored.
    virtual void remove() const noexcept { removeQuietly(path_); }

private:
    std::filesystem::path path_;
};

}  // namespace orvel
