/*
 * Presents a root, a space folder or a service item to the system through one variant source,
 * answering each property by the variant's case. Only service items carry their own identifier,
 * parent, dates, size and changing version. The root and the space folders report fixed values and
 * sit under the root container. Overloaded builds one visitor from lambdas, so each property lists
 * its three cases side by side.
 */
#include "fileprovider/file_provider_item.h"

#include "core/naming/item_ref.h"
#include "core/naming/version_data.h"

namespace orvel {
namespace {

// The name the system shows for the domain's root.
constexpr std::string_view rootFilename = "Orvel Drive";

// Inherits each lambda's call operator, so std::visit picks the case by the argument's type.
template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Clang 14 does not deduce an aggregate's arguments by itself.
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

// A folder is a package when its extension names a package type; a file
// takes its extension's type, else its MIME type's, else plain data.
fp::ContentType serviceItemType(const DriveItem& item) {
    // A folder keeps its extension's type only when that type is a package; a folder named
    // notes.txt is still a plain folder.
    const std::optional<fp::ContentType> byExtension = fp::ContentType::fromFilename(item.name);
    if (item.kind == ItemKind::folder) {
        if (byExtension && byExtension->conforms(fp::ContentType::package())) return *byExtension;
        return fp::ContentType::folder();
    }
    if (byExtension) return *byExtension;
    if (item.mime) {
        // An unknown MIME type yields nothing and falls through to plain data.
        if (auto byMIME = fp::ContentType::fromMIMEType(*item.mime, fp::ContentType::data())) return *byMIME;
    }
    return fp::ContentType::data();
}

}  // namespace

FileProviderItem::FileProviderItem(Source source, bool supportsEviction)
    : source_(std::move(source)), supportsEviction_(supportsEviction) {}

const fp::ItemVersion& FileProviderItem::fixedVersion() {
    // One static instance, built once, serves the root and both space folders.
    static const fp::ItemVersion version{"fixed", "fixed"};
    return version;
}

fp::ItemIdentifier FileProviderItem::itemIdentifier() const {
    return std::visit(Overloaded{
                          [](Space space) { return ItemRef::space(space).identifier(); },
                          [](const DriveItem& item) { return item.id; },
                          [](Root) { return fp::ItemIdentifier(fp::rootContainer); },
                      },
                      source_);
}

fp::ItemIdentifier FileProviderItem::parentItemIdentifier() const {
    // A service item derives its parent from its own data through ItemRef; the root and the space
    // folders answer the root container.
    if (const auto* item = std::get_if<DriveItem>(&source_)) return ItemRef::parent(*item).identifier();
    return fp::ItemIdentifier(fp::rootContainer);
}

std::string FileProviderItem::filename() const {
    return std::visit(Overloaded{
                          [](Space space) { return std::string(ItemRef::folderName(space)); },
                          [](const DriveItem& item) { return item.name; },
                          [](Root) { return std::string(rootFilename); },
                      },
                      source_);
}

std::optional<fp::ContentType> FileProviderItem::contentType() const {
    if (const auto* item = std::get_if<DriveItem>(&source_)) return serviceItemType(*item);
    // The root and both space folders are folders.
    return fp::ContentType::folder();
}

std::uint32_t FileProviderItem::capabilities() const {
    using namespace fp::Capability;
    // Space folders allow reading and writing (adding children) but no renaming, moving or
    // deleting; the root is read-only; service items allow all of these, and eviction as well for
    // files where the platform supports it.
    return std::visit(Overloaded{
                          [](Space) { return reading | writing; },
                          [this](const DriveItem& item) {
                              std::uint32_t bits = reading | writing | reparenting | renaming | deleting;
                              if (item.kind == ItemKind::file && supportsEviction_) bits |= evicting;
                              return bits;
                          },
                          [](Root) { return reading; },
                      },
                      source_);
}

fp::ItemVersion FileProviderItem::itemVersion() const {
    if (const auto* item = std::get_if<DriveItem>(&source_)) {
        // The same encoded string serves as both parts of the version, so any change of the
        // service version changes both.
        std::string version = VersionData::encode(item->version);
        return fp::ItemVersion{version, version};
    }
    return fixedVersion();
}

std::optional<std::int64_t> FileProviderItem::documentSize() const {
    const auto* item = std::get_if<DriveItem>(&source_);
    // Folders, the root and the space folders report no size.
    if (item == nullptr || item->kind != ItemKind::file) return std::nullopt;
    return item->size;
}

std::optional<Date> FileProviderItem::creationDate() const {
    if (const auto* item = std::get_if<DriveItem>(&source_)) return item->createdDate();
    return std::nullopt;
}

std::optional<Date> FileProviderItem::contentModificationDate() const {
    if (const auto* item = std::get_if<DriveItem>(&source_)) return item->updatedDate();
    return std::nullopt;
}

fp::ContentPolicy FileProviderItem::contentPolicy() const {
    const auto* item = std::get_if<DriveItem>(&source_);
    // Files download when first opened and drop their local contents when the service changes
    // them; everything else inherits the domain's policy.
    if (item != nullptr && item->kind == ItemKind::file) return fp::ContentPolicy::downloadLazilyAndEvictOnRemoteUpdate;
    return fp::ContentPolicy::inherited;
}

}  // namespace orvel
