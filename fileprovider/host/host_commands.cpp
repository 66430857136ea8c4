#include "fileprovider/host/host_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "common/files/path_extension.h"
#include "common/json/json_writer.h"
#include "fileprovider/host/fetched_file.h"
#include "fileprovider/host/host_error.h"
#include "fileprovider/host/item_json.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

fp::Error cancelled() { return fp::Error::cocoa(fp::CocoaCode::userCancelled); }

HostError noAnswer() { return HostError("the extension gave no answer in time; the operation was cancelled"); }

// The system is done with an enumerator once the command is.
struct InvalidateOnExit {
    const std::shared_ptr<fp::Enumerator>& enumerator;
    ~InvalidateOnExit() { enumerator->invalidate(); }
};

// A local file to send, as the system describes it to the extension.
struct LocalFile {
    std::filesystem::path path;  // without symbolic links: the transfer opens no link
    std::int64_t size = 0;
    Date modified;
};

fp::Error localFailure(int error, const std::filesystem::path& path) {
    fp::Error mapped = fp::Error::fromErrno(error, fp::FileAccess::reading);
    return fp::Error(mapped.domain(), mapped.code(), path.string() + ": " + std::generic_category().message(error));
}

LocalFile localFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error) throw localFailure(error.value(), path);
    struct stat status {};
    if (::stat(resolved.c_str(), &status) != 0) throw localFailure(errno, path);
    if (!S_ISREG(status.st_mode)) {
        throw fp::Error(fp::Error::Domain::cocoa, fp::CocoaCode::fileReadUnknown, path.string() + ": not a file");
    }
    return LocalFile{
        .path = std::move(resolved),
        .size = static_cast<std::int64_t>(status.st_size),
        .modified = Date(std::chrono::duration<double>(static_cast<double>(status.st_mtim.tv_sec) +
                                                       static_cast<double>(status.st_mtim.tv_nsec) / 1e9)),
    };
}

fp::ContentType fileType(std::string_view name) {
    const std::string_view extension = pathExtension(name);
    if (extension.empty()) return fp::ContentType::data();
    return fp::ContentType::fromFilenameExtension(extension, fp::ContentType::data()).value_or(fp::ContentType::data());
}

fp::ItemVersion baseVersion(const std::optional<std::string>& base, const fp::Item& current) {
    if (base) return fp::ItemVersion{*base, *base};
    return current.itemVersion();
}

void removeQuietly(const std::filesystem::path& file) noexcept {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

std::string anchorLine(const std::optional<fp::SyncAnchorData>& anchor) {
    json::Writer writer;
    writer.beginObject().key("anchor");
    if (anchor) {
        writer.string(*anchor);
    } else {
        writer.null();
    }
    return writer.endObject().take();
}

std::string changeLine(const Change& change) {
    json::Writer writer;
    writer.beginObject();
    if (change.updated) {
        writer.key("updated");
        writeItem(writer, *change.updated);
    } else {
        writer.member("deleted", change.deleted);
    }
    return writer.endObject().take();
}

}  // namespace

HostCommands::HostCommands(fp::ReplicatedExtension& extension, StoredAnchor anchor, CancelTimer& timer,
                           std::ostream& out, std::chrono::steady_clock::time_point deadline)
    : extension_(extension), anchor_(std::move(anchor)), timer_(timer), out_(out), deadline_(deadline) {}

void HostCommands::run(const CommandLine& command) {
    const std::vector<std::string>& operands = command.operands;
    switch (command.verb) {
        case Verb::help:
        // Served by the mount, which keeps answers instead of printing them.
        case Verb::mount: return;
        case Verb::item: return showItem(operands.at(0));
        case Verb::list: return list(operands.empty() ? fp::ItemIdentifier(fp::rootContainer) : operands.at(0));
        case Verb::anchor: return showAnchor();
        case Verb::changes: return changes();
        case Verb::fetch: return fetch(operands.at(0), command.out.value());
        case Verb::makeFolder: return makeFolder(operands.at(0), operands.at(1));
        case Verb::put: return put(operands.at(0), operands.at(1), command.name, command.mayExist);
        case Verb::update: return update(operands.at(0), operands.at(1), command.base);
        case Verb::rename: return rename(operands.at(0), operands.at(1));
        case Verb::move: return move(operands.at(0), operands.at(1));
        case Verb::remove: return remove(operands.at(0), command.recursive, command.base);
    }
}

void HostCommands::printLine(const std::string& line) { out_ << line << '\n'; }

template <typename T>
T HostCommands::awaitOperation(Answer<T>& answer, const std::shared_ptr<fp::Progress>& progress) {
    if (progress) timer_.arm([progress] { progress->cancel(); });
    std::optional<T> outcome = answer.wait(deadline_);
    timer_.disarm();
    if (!outcome) {
        if (progress) progress->cancel();
        throw noAnswer();
    }
    return std::move(*outcome);
}

template <typename End>
End HostCommands::awaitEnumeration(const std::shared_ptr<Answer<End>>& end,
                                   const std::shared_ptr<fp::Enumerator>& enumerator,
                                   const std::function<void()>& start) {
    timer_.arm([end, enumerator] {
        enumerator->invalidate();
        // Once invalidate has returned, no end can come from the enumerator.
        end->give(End{.error = cancelled()});
    });
    if (!end->isGiven()) start();
    std::optional<End> outcome = end->wait(deadline_);
    timer_.disarm();
    if (!outcome) {
        enumerator->invalidate();
        throw noAnswer();
    }
    if (outcome->error) throw *outcome->error;
    return std::move(*outcome);
}

std::shared_ptr<const fp::Item> HostCommands::lookUp(const fp::ItemIdentifier& identifier) {
    struct Outcome {
        std::shared_ptr<const fp::Item> item;
        std::optional<fp::Error> error;
    };
    auto answer = std::make_shared<Answer<Outcome>>();
    auto progress =
        extension_.item(identifier, [answer](std::shared_ptr<const fp::Item> item, std::optional<fp::Error> error) {
            answer->give(Outcome{std::move(item), std::move(error)});
        });
    Outcome outcome = awaitOperation(*answer, progress);
    if (outcome.error) throw *outcome.error;
    if (!outcome.item) throw HostError("the extension answered without an item");
    return outcome.item;
}

void HostCommands::showItem(const fp::ItemIdentifier& identifier) { printLine(itemJSON(*lookUp(identifier))); }

fp::ItemList HostCommands::listAll(const std::shared_ptr<fp::Enumerator>& enumerator) {
    fp::ItemList all;
    fp::PageData page(fp::initialPageSortedByName);
    for (;;) {
        auto observer = std::make_shared<ListingObserver>();
        const ListingObserver::End end =
            awaitEnumeration(observer->end(), enumerator, [&] { enumerator->enumerateItems(observer, page); });
        fp::ItemList items = observer->takeItems();
        all.insert(all.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        // A next page that does not move on would be asked for forever.
        if (!end.nextPage || *end.nextPage == page) return all;
        page = *end.nextPage;
    }
}

void HostCommands::list(const fp::ItemIdentifier& container) {
    const std::shared_ptr<fp::Enumerator> enumerator = extension_.enumerator(container);
    InvalidateOnExit invalidate{enumerator};
    for (const std::shared_ptr<const fp::Item>& item : listAll(enumerator)) printLine(itemJSON(*item));
}

std::optional<fp::SyncAnchorData> HostCommands::currentAnchor(const std::shared_ptr<fp::Enumerator>& enumerator) {
    struct End {
        std::optional<fp::SyncAnchorData> anchor;
        std::optional<fp::Error> error;
    };
    auto end = std::make_shared<Answer<End>>();
    return awaitEnumeration(end, enumerator,
                            [&] {
                                enumerator->currentSyncAnchor([end](std::optional<fp::SyncAnchorData> anchor) {
                                    end->give(End{.anchor = std::move(anchor)});
                                });
                            })
        .anchor;
}

void HostCommands::showAnchor() {
    const std::shared_ptr<fp::Enumerator> enumerator =
        extension_.enumerator(fp::ItemIdentifier(fp::workingSetContainer));
    InvalidateOnExit invalidate{enumerator};
    printLine(anchorLine(currentAnchor(enumerator)));
}

std::optional<std::pair<std::vector<Change>, fp::SyncAnchorData>> HostCommands::changesSince(
    const std::shared_ptr<fp::Enumerator>& enumerator, fp::SyncAnchorData anchor) {
    std::vector<Change> reported;
    for (;;) {
        auto observer = std::make_shared<ChangesObserver>();
        ChangesObserver::End end;
        try {
            end =
                awaitEnumeration(observer->end(), enumerator, [&] { enumerator->enumerateChanges(observer, anchor); });
        } catch (const fp::Error& error) {
            if (error.isFileProvider(fp::FileProviderCode::syncAnchorExpired)) return std::nullopt;
            throw;
        }
        std::vector<Change> changes = observer->takeChanges();
        reported.insert(reported.end(), std::make_move_iterator(changes.begin()),
                        std::make_move_iterator(changes.end()));
        // "More" from an anchor that did not move would be asked for forever.
        const bool movedOn = end.anchor != anchor;
        anchor = std::move(end.anchor);
        if (!end.moreComing || !movedOn) return std::pair(std::move(reported), std::move(anchor));
    }
}

HostCommands::WorkingSetChanges HostCommands::relist(const std::shared_ptr<fp::Enumerator>& enumerator) {
    // The listing first brings the index to the end of the change feed, so
    // the anchor taken after it stands for exactly what was listed. Taken
    // before, a fresh index's anchor would be zero and the next run would
    // report the whole drive again.
    const fp::ItemList items = listAll(enumerator);
    std::optional<fp::SyncAnchorData> anchor = currentAnchor(enumerator);
    std::vector<Change> changes;
    changes.reserve(items.size());
    for (const std::shared_ptr<const fp::Item>& item : items) changes.push_back(Change{.updated = item});
    return {std::move(changes), std::move(anchor), true};
}

HostCommands::WorkingSetChanges HostCommands::workingSetChangesSince(const std::optional<fp::SyncAnchorData>& anchor) {
    const std::shared_ptr<fp::Enumerator> enumerator =
        extension_.enumerator(fp::ItemIdentifier(fp::workingSetContainer));
    InvalidateOnExit invalidate{enumerator};
    if (anchor) {
        if (auto changes = changesSince(enumerator, *anchor)) {
            return {std::move(changes->first), std::move(changes->second), false};
        }
    }
    return relist(enumerator);
}

std::pair<std::vector<Change>, std::optional<fp::SyncAnchorData>> HostCommands::workingSetChanges() {
    WorkingSetChanges reached = workingSetChangesSince(anchor_.load());
    // Stored only once every change is in hand: a failed run is repeated whole.
    if (reached.anchor) anchor_.save(*reached.anchor);
    return {std::move(reached.changes), std::move(reached.anchor)};
}

void HostCommands::changes() {
    const auto [changes, anchor] = workingSetChanges();
    for (const Change& change : changes) printLine(changeLine(change));
    printLine(anchorLine(anchor));
}

fp::ItemList HostCommands::listItems(const fp::ItemIdentifier& container) {
    const std::shared_ptr<fp::Enumerator> enumerator = extension_.enumerator(container);
    InvalidateOnExit invalidate{enumerator};
    return listAll(enumerator);
}

HostCommands::Contents HostCommands::fetchContents(
    const fp::ItemIdentifier& identifier, const std::function<void(const std::shared_ptr<fp::Progress>&)>& started) {
    struct Outcome {
        std::optional<std::filesystem::path> contents;
        std::shared_ptr<const fp::Item> item;
        std::optional<fp::Error> error;
    };
    auto answer = std::make_shared<Answer<Outcome>>();
    auto progress = extension_.fetchContents(
        identifier, std::nullopt,
        [answer](std::optional<std::filesystem::path> contents, std::shared_ptr<const fp::Item> item,
                 std::optional<fp::Error> error) {
            const std::optional<std::filesystem::path> file = contents;
            // Nobody waits for it any more: the file must not stay behind.
            if (!answer->give(Outcome{std::move(contents), std::move(item), std::move(error)}) && file) {
                removeQuietly(*file);
            }
        });
    if (started && progress) started(progress);
    Outcome outcome = awaitOperation(*answer, progress);
    if (outcome.error || !outcome.item || !outcome.contents) {
        if (outcome.contents) removeQuietly(*outcome.contents);
        if (outcome.error) throw *outcome.error;
        throw HostError("the extension answered without contents");
    }
    return Contents{std::move(*outcome.contents), std::move(outcome.item)};
}

void HostCommands::fetch(const fp::ItemIdentifier& identifier, const std::filesystem::path& folder) {
    // Checked first: a large download into a folder that is not there would be for nothing.
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) throw localFailure(errno, folder);
    if (!S_ISDIR(status.st_mode)) throw localFailure(ENOTDIR, folder);

    Contents fetched = fetchContents(identifier);
    const std::filesystem::path placed = moveIntoFolder(fetched.file, folder, fetched.item->filename());

    json::Writer writer;
    writer.beginObject().member("path", placed.string()).key("item");
    writeItem(writer, *fetched.item);
    printLine(writer.endObject().take());
}

HostCommands::ChangeOutcome HostCommands::awaitChange(
    const std::function<std::shared_ptr<fp::Progress>(fp::ReplicatedExtension::ChangeCompletion)>& call) {
    auto answer = std::make_shared<Answer<ChangeOutcome>>();
    auto progress = call([answer](std::shared_ptr<const fp::Item> item, std::uint32_t pendingFields,
                                  bool shouldFetchContent, std::optional<fp::Error> error) {
        answer->give(ChangeOutcome{std::move(item), pendingFields, shouldFetchContent, std::move(error)});
    });
    ChangeOutcome outcome = awaitOperation(*answer, progress);
    if (outcome.error) throw *outcome.error;
    if (!outcome.item) throw HostError("the extension answered without an item");
    return outcome;
}

HostCommands::Changed HostCommands::createItem(const fp::Item& item, std::uint32_t fields,
                                               const std::optional<std::filesystem::path>& contents) {
    ChangeOutcome outcome =
        awaitChange([&](auto completion) { return extension_.createItem(item, fields, contents, 0, completion); });
    return Changed{std::move(outcome.item), outcome.shouldFetchContent};
}

HostCommands::Changed HostCommands::modifyItem(const fp::Item& item, const fp::ItemVersion& base, std::uint32_t fields,
                                               const std::optional<std::filesystem::path>& contents) {
    ChangeOutcome outcome = awaitChange(
        [&](auto completion) { return extension_.modifyItem(item, base, fields, contents, 0, completion); });
    return Changed{std::move(outcome.item), outcome.shouldFetchContent};
}

void HostCommands::deleteItem(const fp::ItemIdentifier& identifier, const fp::ItemVersion& base,
                              std::uint32_t options) {
    auto answer = std::make_shared<Answer<std::optional<fp::Error>>>();
    auto progress = extension_.deleteItem(identifier, base, options,
                                          [answer](std::optional<fp::Error> error) { answer->give(std::move(error)); });
    if (std::optional<fp::Error> error = awaitOperation(*answer, progress)) throw *error;
}

void HostCommands::change(
    const std::function<std::shared_ptr<fp::Progress>(fp::ReplicatedExtension::ChangeCompletion)>& call) {
    const ChangeOutcome outcome = awaitChange(call);

    json::Writer writer;
    writer.beginObject();
    writeItemMembers(writer, *outcome.item);
    if (outcome.shouldFetchContent) writer.key("shouldFetchContent").boolean(true);
    if (outcome.pendingFields != 0) writer.member("pendingFields", std::int64_t{outcome.pendingFields});
    printLine(writer.endObject().take());
}

void HostCommands::makeFolder(const fp::ItemIdentifier& parent, const std::string& name) {
    fp::TemplateItem folder;
    folder.parentIdentifier = parent;
    folder.name = name;
    folder.type = fp::ContentType::folder();
    const std::uint32_t fields = fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier;
    change([&](auto completion) { return extension_.createItem(folder, fields, std::nullopt, 0, completion); });
}

void HostCommands::put(const fp::ItemIdentifier& parent, const std::filesystem::path& file,
                       const std::optional<std::string>& name, bool mayExist) {
    const LocalFile local = localFile(file);
    fp::TemplateItem item;
    item.parentIdentifier = parent;
    item.name = name.value_or(file.filename().string());
    item.type = fileType(item.name);
    item.size = local.size;
    item.modified = local.modified;
    const std::uint32_t fields =
        fp::ChangedField::contents | fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier;
    const std::uint32_t options = mayExist ? fp::CreateOption::mayAlreadyExist : 0;
    change([&](auto completion) { return extension_.createItem(item, fields, local.path, options, completion); });
}

void HostCommands::update(const fp::ItemIdentifier& identifier, const std::filesystem::path& file,
                          const std::optional<std::string>& base) {
    const LocalFile local = localFile(file);
    const std::shared_ptr<const fp::Item> current = lookUp(identifier);
    fp::TemplateItem item = fp::TemplateItem::copyOf(*current);
    item.size = local.size;
    item.modified = local.modified;
    const fp::ItemVersion version = baseVersion(base, *current);
    change([&](auto completion) {
        return extension_.modifyItem(item, version, fp::ChangedField::contents, local.path, 0, completion);
    });
}

void HostCommands::rename(const fp::ItemIdentifier& identifier, const std::string& name) {
    const std::shared_ptr<const fp::Item> current = lookUp(identifier);
    fp::TemplateItem item = fp::TemplateItem::copyOf(*current);
    item.name = name;
    change([&](auto completion) {
        return extension_.modifyItem(item, current->itemVersion(), fp::ChangedField::filename, std::nullopt, 0,
                                     completion);
    });
}

void HostCommands::move(const fp::ItemIdentifier& identifier, const fp::ItemIdentifier& parent) {
    const std::shared_ptr<const fp::Item> current = lookUp(identifier);
    fp::TemplateItem item = fp::TemplateItem::copyOf(*current);
    item.parentIdentifier = parent;
    change([&](auto completion) {
        return extension_.modifyItem(item, current->itemVersion(), fp::ChangedField::parentItemIdentifier, std::nullopt,
                                     0, completion);
    });
}

void HostCommands::remove(const fp::ItemIdentifier& identifier, bool recursive,
                          const std::optional<std::string>& base) {
    const std::shared_ptr<const fp::Item> current = lookUp(identifier);
    const fp::ItemVersion version = baseVersion(base, *current);
    const std::uint32_t options = recursive ? fp::DeleteOption::recursive : 0;
    deleteItem(identifier, version, options);
    json::Writer writer;
    printLine(writer.beginObject().member("deleted", identifier).endObject().take());
}

}  // namespace orvel::host
