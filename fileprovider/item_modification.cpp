#include <chrono>

#include "core/errors/drive_error.h"
#include "core/naming/naming.h"
#include "core/naming/version_data.h"
#include "fileprovider/file_provider_extension.h"

namespace orvel {
namespace {

bool has(std::uint32_t fields, std::uint32_t field) { return (fields & field) != 0; }

bool isContainer(const fp::ItemIdentifier& identifier) {
    return identifier == fp::rootContainer || identifier == fp::trashContainer;
}

// The conflict copy's own template: the request's item, placed beside the
// service item when the request also moved it to the root or the trash
// (neither takes a new file, so the copy would fail there on every retry and
// the edit would never reach the service).
fp::TemplateItem conflictTemplate(const fp::Item& item, const DriveItem& current) {
    fp::TemplateItem copy = fp::TemplateItem::copyOf(item);
    if (isContainer(copy.parentIdentifier)) copy.parentIdentifier = ItemRef::parent(current).identifier();
    return copy;
}

}  // namespace

FileProviderExtension::Modified FileProviderExtension::modify(const std::string& id, const fp::Item& item,
                                                              const fp::ItemVersion& baseVersion,
                                                              std::uint32_t changedFields,
                                                              const std::optional<std::filesystem::path>& contents,
                                                              const std::shared_ptr<fp::Progress>& progress) const {
    IndexStore& store = *services_.store;
    const DriveAPI& api = services_.api;

    // The base version is compared with what the service reports now, not
    // with what the index held when the edit began.
    store.catchUp(liveItem(id).space);
    std::optional<DriveItem> found = store.item(id);
    if (!found || found->isTrashed()) throw fp::Error::fileProvider(fp::FileProviderCode::noSuchItem);
    DriveItem current = std::move(*found);

    if (has(changedFields, fp::ChangedField::contents) && contents && current.kind == ItemKind::file) {
        const std::optional<std::int64_t> base = VersionData::decode(baseVersion.contentVersion);
        if (!base || *base != current.version) {
            // Someone else changed the file meanwhile: keep both versions.
            const std::string device = services_.computerName.empty() ? "Mac" : services_.computerName;
            const auto date = std::chrono::floor<std::chrono::system_clock::duration>(services_.clock());
            const std::string name =
                Naming::conflictName(current.name, services_.conflictLabel, device, date, services_.timeZone);
            static_cast<void>(create(conflictTemplate(item, current), contents, 0, progress, name));
            try {
                if (auto manager = services_.manager()) manager->signalEnumerator(fp::workingSetContainer);
            } catch (...) {
                // The copy reaches the system with the next change pass anyway.
            }
            return Modified{std::move(current), true};
        }
        const std::int64_t size = Transfers::fileSize(*contents);
        if (size > maxFileSize) throw DriveError::tooLarge();
        const std::string mime = Transfers::mimeType(current.name);
        const ContentTicket ticket = api.startContent(id, size, mime);
        services_.transfers->upload(*contents, ticket.url, mime, progress);
        current = api.completeContent(id, ticket.key);
        store.upsert(current);
    }

    if (has(changedFields, fp::ChangedField::parentItemIdentifier)) {
        const fp::ItemIdentifier parentIdentifier = item.parentItemIdentifier();
        // The root takes only the space folders, and trashing is a deletion.
        if (!isContainer(parentIdentifier)) {
            const ServerPlace place = serverPlace(ItemRef(parentIdentifier));
            if (place.space != current.space) {
                // The service keeps the spaces apart; the user hears of it
                // through the shared status, and a rename waits as well.
                services_.status.setProblem(Problem::crossSpace);
                return Modified{std::move(current), false};
            }
            if (place.parentId != current.parentId) {
                current = api.move(id, place.parentId);
                store.upsert(current);
            }
        }
    }

    if (has(changedFields, fp::ChangedField::filename)) {
        const std::optional<std::string> name = Naming::serverName(item.filename());
        if (name && *name != current.name) {
            current = api.rename(id, *name);
            store.upsert(current);
        }
    }
    return Modified{std::move(current), false};
}

}  // namespace orvel
