#include <deque>

#include "core/errors/drive_error.h"
#include "core/naming/version_data.h"
#include "fileprovider/file_provider_extension.h"

namespace orvel {
namespace {

// The live items below `folder` in the index, at any depth.
std::vector<std::string> liveDescendants(const ItemIndex& index, const std::string& folder) {
    std::vector<std::string> found;
    std::deque<std::string> toVisit{folder};
    while (!toVisit.empty()) {
        const std::string parent = std::move(toVisit.front());
        toVisit.pop_front();
        for (const DriveItem& child : index.children(ItemRef::item(parent))) {
            found.push_back(child.id);
            if (child.kind == ItemKind::folder) toVisit.push_back(child.id);
        }
    }
    return found;
}

}  // namespace

void FileProviderExtension::trash(const std::string& id, const fp::ItemVersion& baseVersion, std::uint32_t options,
                                  fp::Progress& progress) const {
    IndexStore& store = *services_.store;
    auto markComplete = [&progress] { progress.setCompletedUnitCount(1); };

    std::optional<DriveItem> item = store.item(id);
    try {
        if (!item) {
            // An index that lost the item (a new or damaged file) must not
            // answer "deleted" while the service keeps it: look once more.
            store.catchUpAll();
            if (!store.item(id)) return;
        } else {
            store.catchUp(item->space);
        }
    } catch (...) {
        markComplete();
        throw;
    }
    item = store.item(id);
    if (!item || item->isTrashed()) return;

    const std::optional<std::int64_t> base = VersionData::decode(baseVersion.contentVersion);
    if (base && *base != item->version) throw fp::Error::fileProvider(fp::FileProviderCode::deletionRejected);

    const bool recursive = (options & fp::DeleteOption::recursive) != 0;
    std::vector<std::string> gone{id};
    if (item->kind == ItemKind::folder) {
        std::vector<std::string> descendants = liveDescendants(*store.snapshot(), id);
        if (!recursive && !descendants.empty()) {
            throw fp::Error::fileProvider(fp::FileProviderCode::directoryNotEmpty);
        }
        // They went to the trash with their folder; left in the index they
        // would be offered again under a parent that is gone.
        gone.insert(gone.end(), descendants.begin(), descendants.end());
    }

    try {
        services_.api.trash(id);
    } catch (const DriveError& error) {
        if (error.kind() != DriveError::Kind::notFound) {
            markComplete();
            throw;
        }
    } catch (...) {
        markComplete();
        throw;
    }
    store.remove(gone);
    markComplete();
}

}  // namespace orvel
