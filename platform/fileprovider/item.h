#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/time/date.h"
#include "platform/fileprovider/content_type.h"

// Stands in for the platform's file-provider item: what the system knows of
// one file or folder of a domain.
namespace orvel::fp {

// Names one item of a domain: the three containers keep the platform's own
// spellings, every other identifier is the extension's.
using ItemIdentifier = std::string;
inline constexpr std::string_view rootContainer = "NSFileProviderRootContainerItemIdentifier";
inline constexpr std::string_view workingSetContainer = "NSFileProviderWorkingSetContainerItemIdentifier";
inline constexpr std::string_view trashContainer = "NSFileProviderTrashContainerItemIdentifier";

// What the system may do with an item; the platform's bit values.
namespace Capability {
inline constexpr std::uint32_t reading = 1;  // also enumerating a folder's contents
inline constexpr std::uint32_t writing = 2;  // also adding items to a folder
inline constexpr std::uint32_t reparenting = 4;
inline constexpr std::uint32_t renaming = 8;
inline constexpr std::uint32_t trashing = 16;
inline constexpr std::uint32_t deleting = 32;
inline constexpr std::uint32_t evicting = 64;
}  // namespace Capability

// Which fields of an item a modification changes; the platform's bit values.
namespace ChangedField {
inline constexpr std::uint32_t contents = 1;
inline constexpr std::uint32_t filename = 2;
inline constexpr std::uint32_t parentItemIdentifier = 4;
}  // namespace ChangedField

// Options of a creation and of a deletion; the platform's bit values.
namespace CreateOption {
inline constexpr std::uint32_t mayAlreadyExist = 1;
}
namespace DeleteOption {
inline constexpr std::uint32_t recursive = 1;
}

// When the system keeps an item's contents; the platform's values.
enum class ContentPolicy { inherited = 0, downloadLazilyAndEvictOnRemoteUpdate = 2 };

// The item's version as two opaque byte strings: contents, and everything else.
struct ItemVersion {
    std::string contentVersion;
    std::string metadataVersion;
    bool operator==(const ItemVersion&) const = default;
};

// Eviction (dropping local contents the system can fetch again) is available
// on this platform; callers pass it on so both capability sets stay testable.
[[nodiscard]] constexpr bool platformSupportsEviction() noexcept { return true; }

// An item as the system reads it. Answers that are none leave the system's default.
class Item {
public:
    virtual ~Item() = default;

    [[nodiscard]] virtual ItemIdentifier itemIdentifier() const = 0;
    [[nodiscard]] virtual ItemIdentifier parentItemIdentifier() const = 0;
    [[nodiscard]] virtual std::string filename() const = 0;
    [[nodiscard]] virtual std::optional<ContentType> contentType() const = 0;
    [[nodiscard]] virtual std::uint32_t capabilities() const = 0;
    [[nodiscard]] virtual ItemVersion itemVersion() const = 0;
    [[nodiscard]] virtual std::optional<std::int64_t> documentSize() const = 0;
    [[nodiscard]] virtual std::optional<Date> creationDate() const = 0;
    [[nodiscard]] virtual std::optional<Date> contentModificationDate() const = 0;
    [[nodiscard]] virtual ContentPolicy contentPolicy() const = 0;
};

// The item the system hands over for a creation or a modification: plain
// fields that the host fills from the local file.
struct TemplateItem final : Item {
    ItemIdentifier identifier;
    ItemIdentifier parentIdentifier = ItemIdentifier(rootContainer);
    std::string name;
    std::optional<ContentType> type;
    std::uint32_t capabilityBits = 0;
    ItemVersion version;
    std::optional<std::int64_t> size;
    std::optional<Date> created;
    std::optional<Date> modified;
    ContentPolicy policy = ContentPolicy::inherited;

    // Every answer of `item`, kept: work that outlives a call keeps its item this way.
    [[nodiscard]] static TemplateItem copyOf(const Item& item) {
        TemplateItem copy;
        copy.identifier = item.itemIdentifier();
        copy.parentIdentifier = item.parentItemIdentifier();
        copy.name = item.filename();
        copy.type = item.contentType();
        copy.capabilityBits = item.capabilities();
        copy.version = item.itemVersion();
        copy.size = item.documentSize();
        copy.created = item.creationDate();
        copy.modified = item.contentModificationDate();
        copy.policy = item.contentPolicy();
        return copy;
    }

    [[nodiscard]] ItemIdentifier itemIdentifier() const override { return identifier; }
    [[nodiscard]] ItemIdentifier parentItemIdentifier() const override { return parentIdentifier; }
    [[nodiscard]] std::string filename() const override { return name; }
    [[nodiscard]] std::optional<ContentType> contentType() const override { return type; }
    [[nodiscard]] std::uint32_t capabilities() const override { return capabilityBits; }
    [[nodiscard]] ItemVersion itemVersion() const override { return version; }
    [[nodiscard]] std::optional<std::int64_t> documentSize() const override { return size; }
    [[nodiscard]] std::optional<Date> creationDate() const override { return created; }
    [[nodiscard]] std::optional<Date> contentModificationDate() const override { return modified; }
    [[nodiscard]] ContentPolicy contentPolicy() const override { return policy; }
};

}  // namespace orvel::fp
