#include "core/errors/drive_error.h"
#include "fileprovider/file_provider_extension.h"

namespace orvel {
namespace {

std::optional<DriveItem> live(std::optional<DriveItem> item) {
    if (item && item->isTrashed()) return std::nullopt;
    return item;
}

}  // namespace

DriveItem FileProviderExtension::liveItem(const std::string& id) const {
    if (auto found = live(services_.store->item(id))) return *found;
    services_.store->catchUpAll();
    if (auto found = live(services_.store->item(id))) return *found;
    throw fp::Error::fileProvider(fp::FileProviderCode::noSuchItem);
}

FileProviderExtension::Fetched FileProviderExtension::fetch(const std::string& id,
                                                            const std::shared_ptr<fp::Progress>& progress) const {
    DriveItem item = liveItem(id);
    if (item.kind == ItemKind::folder) throw DriveError::notFound();
    const URL signedURL = services_.api.downloadURL(id);
    // The domain's private folder, never the shared system one: the file holds
    // the user's contents until the system takes it.
    const std::filesystem::path folder = services_.temporaryFolder();
    return Fetched{services_.transfers->download(signedURL, folder, progress), std::move(item)};
}

}  // namespace orvel
