/*
 * Turns each parsed command into calls on the ExtensionClient and prints the result as JSON, one
 * object per line. Output comes only after the extension answered, so a thrown error leaves that
 * command's line unprinted. Local files to send are resolved and checked here first. Renames,
 * moves, updates and removals first read the item's current state, to build a template copy and a
 * base version. Only the changes command keeps state across runs: it reads the stored anchor,
 * flushes the index, then stores the anchor it reached.
 */
#include "fileprovider/host/host_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "common/json/json_writer.h"
#include "common/time/file_time.h"
#include "fileprovider/host/fetched_file.h"
#include "fileprovider/host/item_json.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {
namespace {

// A local file to send, as the system describes it to the extension.
struct LocalFile {
    std::filesystem::path path;  // without symbolic links: the transfer opens no link
    std::int64_t size = 0;
    Date modified;
};

// Keeps the domain and code that errno maps to for reading, but replaces the text with the path
// and the system message, e.g. "/tmp/a: No such file or directory" for ENOENT.
fp::Error localFailure(int error, const std::filesystem::path& path) {
    fp::Error mapped = fp::Error::fromErrno(error, fp::FileAccess::reading);
    return fp::Error(mapped.domain(), mapped.code(), path.string() + ": " + std::generic_category().message(error));
}

LocalFile localFile(const std::filesystem::path& path) {
    std::error_code error;
    // canonical fails for a missing path before stat runs. stat then follows the resolved path,
    // and only regular files pass, so a folder gets Cocoa fileReadUnknown.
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
        .modified = dateOf(status.st_mtim),
    };
}

// A base given on the command line fills both fields of the version; without one, the version just
// read from the extension is used.
fp::ItemVersion baseVersion(const std::optional<std::string>& base, const fp::Item& current) {
    if (base) return fp::ItemVersion{*base, *base};
    return current.itemVersion();
}

// Prints {"anchor": null} when the working set has no anchor.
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

// An update has a non-null item; any other Change is written as its deleted identifier.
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
                           std::ostream& out, std::chrono::steady_clock::time_point deadline,
                           std::function<void()> flushIndex)
    : client_(extension, timer, deadline), anchor_(std::move(anchor)), out_(out), flushIndex_(std::move(flushIndex)) {}

void HostCommands::run(const CommandLine& command) {
    const std::vector<std::string>& operands = command.operands;
    // Missing operands throw std::out_of_range from at(), and a fetch without out throws from
    // value(), before anything reaches the extension. list without an operand lists the root
    // container.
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

// Not flushed here; the caller flushes the stream and checks it once the command has run.
void HostCommands::printLine(const std::string& line) { out_ << line << '\n'; }

void HostCommands::printChanged(const ExtensionClient::Changed& changed) {
    json::Writer writer;
    writer.beginObject();
    // The item's members sit at the top level of the object; the two extra keys appear only when
    // set.
    writeItemMembers(writer, *changed.item);
    if (changed.shouldFetchContent) writer.key("shouldFetchContent").boolean(true);
    if (changed.pendingFields != 0) writer.member("pendingFields", std::int64_t{changed.pendingFields});
    printLine(writer.endObject().take());
}

void HostCommands::showItem(const fp::ItemIdentifier& identifier) { printLine(itemJSON(*client_.item(identifier))); }

void HostCommands::list(const fp::ItemIdentifier& container) {
    for (const std::shared_ptr<const fp::Item>& item : client_.listItems(container)) printLine(itemJSON(*item));
}

void HostCommands::showAnchor() { printLine(anchorLine(client_.workingSetAnchor())); }

void HostCommands::changes() {
    // Without a stored anchor, the client answers with the whole working set.
    const ExtensionClient::WorkingSetChanges reached = client_.workingSetChangesSince(anchor_.load());
    // Stored only once every change is in hand (a failed run is repeated
    // whole) and the index file holds them.
    if (reached.anchor) {
        if (flushIndex_) flushIndex_();
        anchor_.save(*reached.anchor);
    }
    // The lines are printed after the anchor is stored; the anchor line ends the output even when
    // none was reached, as null.
    for (const Change& change : reached.changes) printLine(changeLine(change));
    printLine(anchorLine(reached.anchor));
}

void HostCommands::fetch(const fp::ItemIdentifier& identifier, const std::filesystem::path& folder) {
    // Checked first: a large download into a folder that is not there would be for nothing.
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) throw localFailure(errno, folder);
    // A path that exists but is no folder is reported as ENOTDIR.
    if (!S_ISDIR(status.st_mode)) throw localFailure(ENOTDIR, folder);

    ExtensionClient::Contents fetched = client_.fetchContents(identifier);
    // The download is placed under the item's filename; moveIntoFolder removes the downloaded file
    // whether or not placing succeeds.
    const std::filesystem::path placed = moveIntoFolder(fetched.file, folder, fetched.item->filename());

    json::Writer writer;
    writer.beginObject().member("path", placed.string()).key("item");
    writeItem(writer, *fetched.item);
    printLine(writer.endObject().take());
}

void HostCommands::makeFolder(const fp::ItemIdentifier& parent, const std::string& name) {
    fp::TemplateItem folder;
    folder.parentIdentifier = parent;
    folder.name = name;
    folder.type = fp::ContentType::folder();
    // No contents and no content fields: only the name and parent are sent.
    printChanged(
        client_.createItem(folder, fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier, std::nullopt));
}

void HostCommands::put(const fp::ItemIdentifier& parent, const std::filesystem::path& file,
                       const std::optional<std::string>& name, bool mayExist) {
    const LocalFile local = localFile(file);
    fp::TemplateItem item;
    item.parentIdentifier = parent;
    // Without a given name, the local file's name is used. The type comes from that name's
    // extension, else generic data.
    item.name = name.value_or(file.filename().string());
    item.type = fp::ContentType::fromFilename(item.name).value_or(fp::ContentType::data());
    item.size = local.size;
    item.modified = local.modified;
    const std::uint32_t fields =
        fp::ChangedField::contents | fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier;
    // With mayExist, the extension is allowed to match an existing item instead of failing.
    const std::uint32_t options = mayExist ? fp::CreateOption::mayAlreadyExist : 0;
    printChanged(client_.createItem(item, fields, local.path, options));
}

void HostCommands::update(const fp::ItemIdentifier& identifier, const std::filesystem::path& file,
                          const std::optional<std::string>& base) {
    const LocalFile local = localFile(file);
    const std::shared_ptr<const fp::Item> current = client_.item(identifier);
    // The item is copied from the extension's current state, so only the contents field is marked
    // changed; size and time come from the local file.
    fp::TemplateItem item = fp::TemplateItem::copyOf(*current);
    item.size = local.size;
    item.modified = local.modified;
    printChanged(client_.modifyItem(item, baseVersion(base, *current), fp::ChangedField::contents, local.path));
}

void HostCommands::rename(const fp::ItemIdentifier& identifier, const std::string& name) {
    const std::shared_ptr<const fp::Item> current = client_.item(identifier);
    fp::TemplateItem item = fp::TemplateItem::copyOf(*current);
    item.name = name;
    // The version read just before serves as the base, so the change applies to the item as it was
    // then.
    printChanged(client_.modifyItem(item, current->itemVersion(), fp::ChangedField::filename, std::nullopt));
}

void HostCommands::move(const fp::ItemIdentifier& identifier, const fp::ItemIdentifier& parent) {
    const std::shared_ptr<const fp::Item> current = client_.item(identifier);
    fp::TemplateItem item = fp::TemplateItem::copyOf(*current);
    item.parentIdentifier = parent;
    printChanged(
        client_.modifyItem(item, current->itemVersion(), fp::ChangedField::parentItemIdentifier, std::nullopt));
}

void HostCommands::remove(const fp::ItemIdentifier& identifier, bool recursive,
                          const std::optional<std::string>& base) {
    // The item is read first even when a base is given, so an unknown identifier fails before the
    // delete is asked for.
    const std::shared_ptr<const fp::Item> current = client_.item(identifier);
    const std::uint32_t options = recursive ? fp::DeleteOption::recursive : 0;
    client_.deleteItem(identifier, baseVersion(base, *current), options);
    json::Writer writer;
    printLine(writer.beginObject().member("deleted", identifier).endObject().take());
}

}  // namespace orvel::host
