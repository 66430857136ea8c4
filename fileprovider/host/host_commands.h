#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fileprovider/host/answer.h"
#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/command_line.h"
#include "fileprovider/host/host_observers.h"
#include "fileprovider/host/stored_anchor.h"
#include "platform/fileprovider/replicated_extension.h"

namespace orvel::host {

// Runs one command against a domain's extension the way the system calls it,
// and prints the answer as JSON lines on `out` once the command has
// succeeded (nothing when it fails):
// - an item: {"id", "parent", "name", "kind", "type", "size", "version",
//   "created", "modified", "capabilities"} (see writeItem); a creation or
//   modification adds "shouldFetchContent" and "pendingFields" when set;
// - changes: {"updated": item} and {"deleted": id} in the order reported,
//   then {"anchor": anchor};
// - `anchor`: {"anchor": anchor or null}; `fetch`: {"path", "item"}; `rm`: {"deleted": id}.
// Every answer is awaited until `deadline`; then the call is cancelled and
// HostError thrown. The extension's errors and local file failures are
// thrown as fp::Error; at the time of the cancel timer the call waited on is
// cancelled (an operation answers as it does, an enumeration ends at once
// with Cocoa 3072).
class HostCommands {
public:
    HostCommands(fp::ReplicatedExtension& extension, StoredAnchor anchor, CancelTimer& timer, std::ostream& out,
                 std::chrono::steady_clock::time_point deadline);

    void run(const CommandLine& command);

    void showItem(const fp::ItemIdentifier& identifier);
    void list(const fp::ItemIdentifier& container);
    void showAnchor();
    void changes();
    void fetch(const fp::ItemIdentifier& identifier, const std::filesystem::path& folder);
    void makeFolder(const fp::ItemIdentifier& parent, const std::string& name);
    void put(const fp::ItemIdentifier& parent, const std::filesystem::path& file,
             const std::optional<std::string>& name, bool mayExist);
    void update(const fp::ItemIdentifier& identifier, const std::filesystem::path& file,
                const std::optional<std::string>& base);
    void rename(const fp::ItemIdentifier& identifier, const std::string& name);
    void move(const fp::ItemIdentifier& identifier, const fp::ItemIdentifier& parent);
    void remove(const fp::ItemIdentifier& identifier, bool recursive, const std::optional<std::string>& base);

    // The same calls for a caller that keeps the answers instead of printing them.
    // Every item of `container`.
    [[nodiscard]] fp::ItemList listItems(const fp::ItemIdentifier& container);
    // The working set's changes from the stored anchor (or the whole working
    // set as updates when there is none or it expired), and the anchor
    // reached, which is stored.
    [[nodiscard]] std::pair<std::vector<Change>, std::optional<fp::SyncAnchorData>> workingSetChanges();
    // The same from `anchor` for a caller that keeps its own anchor: nothing
    // is stored. `whole` says the changes are the entire working set (there
    // was no anchor, or it expired), so what they leave out is gone.
    struct WorkingSetChanges {
        std::vector<Change> changes;
        std::optional<fp::SyncAnchorData> anchor;
        bool whole = false;
    };
    [[nodiscard]] WorkingSetChanges workingSetChangesSince(const std::optional<fp::SyncAnchorData>& anchor);
    // The item's contents in a file that becomes the caller's, and the item they belong to.
    struct Contents {
        std::filesystem::path file;
        std::shared_ptr<const fp::Item> item;
    };
    // `started`, when given, gets the download's progress as soon as it runs.
    [[nodiscard]] Contents fetchContents(const fp::ItemIdentifier& identifier,
                                         const std::function<void(const std::shared_ptr<fp::Progress>&)>& started = {});
    // The item as stored after a creation or modification, and whether the
    // system should fetch its contents again (the extension kept a conflict copy).
    struct Changed {
        std::shared_ptr<const fp::Item> item;
        bool shouldFetchContent = false;
    };
    // `fields` and `options` as the extension takes them.
    [[nodiscard]] Changed createItem(const fp::Item& item, std::uint32_t fields,
                                     const std::optional<std::filesystem::path>& contents);
    [[nodiscard]] Changed modifyItem(const fp::Item& item, const fp::ItemVersion& base, std::uint32_t fields,
                                     const std::optional<std::filesystem::path>& contents);
    void deleteItem(const fp::ItemIdentifier& identifier, const fp::ItemVersion& base, std::uint32_t options);

private:
    struct ChangeOutcome {
        std::shared_ptr<const fp::Item> item;
        std::uint32_t pendingFields = 0;
        bool shouldFetchContent = false;
        std::optional<fp::Error> error;
    };

    // The item as the extension reports it now.
    [[nodiscard]] std::shared_ptr<const fp::Item> lookUp(const fp::ItemIdentifier& identifier);
    // Every item of the enumerator's container, page after page.
    [[nodiscard]] fp::ItemList listAll(const std::shared_ptr<fp::Enumerator>& enumerator);
    [[nodiscard]] std::optional<fp::SyncAnchorData> currentAnchor(const std::shared_ptr<fp::Enumerator>& enumerator);
    // The changes from `anchor` while more are coming, and the anchor reached;
    // none when the extension answers that the anchor has expired.
    [[nodiscard]] std::optional<std::pair<std::vector<Change>, fp::SyncAnchorData>> changesSince(
        const std::shared_ptr<fp::Enumerator>& enumerator, fp::SyncAnchorData anchor);
    // The whole working set as updates, and the anchor taken after listing it.
    [[nodiscard]] WorkingSetChanges relist(const std::shared_ptr<fp::Enumerator>& enumerator);

    // Makes a creation or modification call and waits for its answer; its error is thrown.
    [[nodiscard]] ChangeOutcome awaitChange(
        const std::function<std::shared_ptr<fp::Progress>(fp::ReplicatedExtension::ChangeCompletion)>& call);
    // Makes a creation or modification call, waits for its answer and prints its item.
    void change(const std::function<std::shared_ptr<fp::Progress>(fp::ReplicatedExtension::ChangeCompletion)>& call);

    // Waits for an operation's answer; its progress is what the cancel timer cancels.
    template <typename T>
    [[nodiscard]] T awaitOperation(Answer<T>& answer, const std::shared_ptr<fp::Progress>& progress);
    // Starts an enumeration with `start` unless it is cancelled already, and
    // waits for its end; the cancel timer invalidates the enumerator and ends
    // it with "user cancelled". The end's error is thrown.
    template <typename End>
    End awaitEnumeration(const std::shared_ptr<Answer<End>>& end, const std::shared_ptr<fp::Enumerator>& enumerator,
                         const std::function<void()>& start);

    void printLine(const std::string& line);

    fp::ReplicatedExtension& extension_;
    StoredAnchor anchor_;
    CancelTimer& timer_;
    std::ostream& out_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace orvel::host
