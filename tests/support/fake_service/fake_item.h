#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvel::fake {

inline constexpr const char* personalSpace = "personal";
inline constexpr const char* sharedSpace = "shared";
inline constexpr const char* fileKind = "file";
inline constexpr const char* folderKind = "folder";

// One item of the fake drive, with exactly the fields the service puts on the
// wire. Spaces and kinds are the wire texts ("personal"/"shared", "file"/"folder").
struct FakeItem {
    std::string id;
    std::string space;
    std::optional<std::string> parentId;
    std::string kind;
    std::string name;
    std::int64_t size = 0;
    std::optional<std::string> mime;
    std::optional<std::int64_t> createdAt;
    std::int64_t updatedAt = 0;
    std::optional<std::int64_t> trashedAt;
    std::int64_t version = 0;
    std::optional<std::string> role;
    std::optional<std::string> owner;
    std::optional<std::string> createdBy;

    bool isFolder() const { return kind == folderKind; }
    bool isTrashed() const { return trashedAt.has_value(); }

    bool operator==(const FakeItem&) const = default;
};

inline bool isSpace(const std::string& text) { return text == personalSpace || text == sharedSpace; }

}  // namespace orvel::fake
