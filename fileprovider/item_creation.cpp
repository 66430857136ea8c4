#include <string_view>

#include "core/errors/drive_error.h"
#include "core/naming/naming.h"
#include "fileprovider/file_provider_extension.h"
#include "fileprovider/refused_names.h"
#include "fileprovider/same_contents.h"
#include "fileprovider/scratch_file.h"

namespace orvel {
namespace {

bool isFolderType(const fp::ContentType& type) {
    return type.conforms(fp::ContentType::folder()) || type.conforms(fp::ContentType::directory());
}

bool isCancellation(const fp::Error& error) { return error.isCocoa(fp::CocoaCode::userCancelled); }

// Whether the service file `existing` holds the bytes of `local`: its current
// contents are downloaded into the temporary folder, compared and removed.
// Equal sizes alone are not enough: adopting a different file would lose the
// user's version. A comparison that cannot be made counts as different (a new
// item is safe); only a cancellation ends the operation.
bool holdsSameBytes(const ExtensionServices& services, const DriveItem& existing, const std::filesystem::path& local,
                    const std::shared_ptr<fp::Progress>& progress) {
    try {
        const URL signedURL = services.api.downloadURL(existing.id);
        // A child that covers none of the operation's units: the operation's
        // progress stands for the upload alone, yet cancelling it still stops
        // this download.
        auto comparison = fp::Progress::make(1);
        progress->addChild(comparison, 0);
        const ScratchFile downloaded(services.transfers->download(signedURL, services.temporaryFolder(), comparison));
        return sameContents(local, downloaded.path());
    } catch (const fp::Error& error) {
        if (isCancellation(error)) throw;
        return false;
    } catch (const DriveError&) {
        return false;
    }
}

}  // namespace

ServerPlace FileProviderExtension::serverPlace(const ItemRef& parent) const {
    if (auto place = services_.store->snapshot()->place(parent)) return *place;
    services_.store->catchUpAll();
    if (auto place = services_.store->snapshot()->place(parent)) return *place;
    throw fp::Error::fileProvider(fp::FileProviderCode::noSuchItem);
}

DriveItem FileProviderExtension::create(const fp::Item& itemTemplate,
                                        const std::optional<std::filesystem::path>& contents, std::uint32_t options,
                                        const std::shared_ptr<fp::Progress>& progress,
                                        const std::optional<std::string>& name) const {
    const fp::ContentType type = itemTemplate.contentType().value_or(fp::ContentType::data());
    if (type.conforms(fp::ContentType::symbolicLink())) throw fp::Error::cocoa(fp::CocoaCode::featureUnsupported);
    if (isRefusedName(itemTemplate.filename())) throw fp::Error::cocoa(fp::CocoaCode::featureUnsupported);
    const fp::ItemIdentifier parentIdentifier = itemTemplate.parentItemIdentifier();
    // Only the two space folders live in the root.
    if (parentIdentifier == fp::rootContainer) throw fp::Error::cocoa(fp::CocoaCode::fileWriteNoPermission);

    const ItemRef parent(parentIdentifier);
    const ServerPlace place = serverPlace(parent);
    const std::optional<std::string> serverName = Naming::serverName(name ? *name : itemTemplate.filename());
    if (!serverName) throw DriveError::badName();
    const bool isFolder = isFolderType(type);

    if ((options & fp::CreateOption::mayAlreadyExist) != 0) {
        if (auto existing = services_.store->snapshot()->sibling(*serverName, parent)) {
            const bool existingIsFolder = existing->kind == ItemKind::folder;
            if (isFolder && existingIsFolder) return *existing;
            if (!isFolder && !existingIsFolder && contents) {
                std::optional<std::int64_t> size;
                try {
                    size = Transfers::fileSize(*contents);
                } catch (const fp::Error&) {
                    // Unreadable here: the upload below reports it.
                }
                if (size == existing->size && holdsSameBytes(services_, *existing, *contents, progress)) {
                    return *existing;
                }
            }
        }
    }

    if (isFolder) {
        DriveItem created = services_.api.createFolder(place, *serverName);
        services_.store->upsert(created);
        return created;
    }

    // A file created without contents is sent as an empty file, made in the
    // domain's private folder and removed however the operation ends.
    std::optional<ScratchFile> empty;
    if (!contents) empty.emplace(ScratchFile::createEmpty(services_.temporaryFolder()));
    const std::filesystem::path& local = contents ? *contents : empty->path();

    const std::int64_t size = Transfers::fileSize(local);
    if (size > maxFileSize) throw DriveError::tooLarge();
    const std::string mime = Transfers::mimeType(*serverName);
    const UploadTicket ticket = services_.api.startUpload(place, *serverName, size, mime);
    services_.transfers->upload(local, ticket.url, mime, progress);
    DriveItem created = services_.api.completeUpload(ticket.item.id);
    services_.store->upsert(created);
    return created;
}

}  // namespace orvel
