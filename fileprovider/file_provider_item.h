#pragma once

#include <variant>

#include "core/model/drive_item.h"
#include "core/model/space.h"
#include "platform/fileprovider/item.h"

namespace orvel {

// An item as the extension hands it to the system: the domain's root, one of
// the two space folders, or a service item. A read-only adapter that holds
// no reference to the index or the service.
class FileProviderItem final : public fp::Item {
public:
    struct Root {
        bool operator==(const Root&) const = default;
    };
    using Source = std::variant<Space, DriveItem, Root>;

    // `supportsEviction`: whether the platform can drop a file's local contents
    // and fetch them again; files allow eviction only there.
    explicit FileProviderItem(Source source, bool supportsEviction = fp::platformSupportsEviction());

    // The version of the root and of both space folders, which never change.
    [[nodiscard]] static const fp::ItemVersion& fixedVersion();

    [[nodiscard]] const Source& source() const noexcept { return source_; }

    [[nodiscard]] fp::ItemIdentifier itemIdentifier() const override;
    [[nodiscard]] fp::ItemIdentifier parentItemIdentifier() const override;
    [[nodiscard]] std::string filename() const override;
    [[nodiscard]] std::optional<fp::ContentType> contentType() const override;
    [[nodiscard]] std::uint32_t capabilities() const override;
    [[nodiscard]] fp::ItemVersion itemVersion() const override;
    [[nodiscard]] std::optional<std::int64_t> documentSize() const override;
    [[nodiscard]] std::optional<Date> creationDate() const override;
    [[nodiscard]] std::optional<Date> contentModificationDate() const override;
    [[nodiscard]] fp::ContentPolicy contentPolicy() const override;

private:
    Source source_;
    bool supportsEviction_;
};

}  // namespace orvel
