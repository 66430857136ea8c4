#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fileprovider/host/answer.h"
#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/host_observers.h"
#include "platform/fileprovider/replicated_extension.h"

namespace orvel::host {

// Calls a domain's extension the way the system does and waits for each
// answer: the blocking calls both the command line and the mount are made
// of. Every answer is awaited until `deadline`; then the call is cancelled
// and HostError thrown. The extension's errors and local file failures are
// thrown as fp::Error; when the cancel timer fires, the call waited on is
// cancelled (an operation answers as it does, an enumeration ends at once
// with Cocoa 3072).
class ExtensionClient {
public:
    ExtensionClient(fp::ReplicatedExtension& extension, CancelTimer& timer,
                    std::chrono::steady_clock::time_point deadline);

    // The item as the extension reports it now.
    [[nodiscard]] std::shared_ptr<const fp::Item> item(const fp::ItemIdentifier& identifier);
    // Every item of `container`, page after page.
    [[nodiscard]] fp::ItemList listItems(const fp::ItemIdentifier& container);
    // The working set's anchor now.
    [[nodiscard]] std::optional<fp::SyncAnchorData> workingSetAnchor();

    // The working set's changes from `anchor` while more are coming, and the
    // anchor reached. `whole` says the changes are the entire working set
    // (there was no anchor, or it expired), so what they leave out is gone.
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

    // The item as stored after a creation or modification, what is still to
    // be sent of it, and whether the system should fetch its contents again
    // (the extension kept a conflict copy).
    struct Changed {
        std::shared_ptr<const fp::Item> item;
        std::uint32_t pendingFields = 0;
        bool shouldFetchContent = false;
    };
    // `fields` and `options` as the extension takes them.
    [[nodiscard]] Changed createItem(const fp::Item& item, std::uint32_t fields,
                                     const std::optional<std::filesystem::path>& contents, std::uint32_t options = 0);
    [[nodiscard]] Changed modifyItem(const fp::Item& item, const fp::ItemVersion& base, std::uint32_t fields,
                                     const std::optional<std::filesystem::path>& contents);
    void deleteItem(const fp::ItemIdentifier& identifier, const fp::ItemVersion& base, std::uint32_t options);

private:
    [[nodiscard]] fp::ItemList listAll(const std::shared_ptr<fp::Enumerator>& enumerator);
    [[nodiscard]] std::optional<fp::SyncAnchorData> currentAnchor(const std::shared_ptr<fp::Enumerator>& enumerator);
    // The changes from `anchor` while more are coming, and the anchor reached;
    // none when the extension answers that the anchor has expired.
    [[nodiscard]] std::optional<std::pair<std::vector<Change>, fp::SyncAnchorData>> changesSince(
        const std::shared_ptr<fp::Enumerator>& enumerator, fp::SyncAnchorData anchor);
    // The whole working set as updates, and the anchor taken after listing it.
    [[nodiscard]] WorkingSetChanges relist(const std::shared_ptr<fp::Enumerator>& enumerator);

    // Makes a creation or modification call and waits for its answer; its error is thrown.
    [[nodiscard]] Changed awaitChange(
        const std::function<std::shared_ptr<fp::Progress>(fp::ReplicatedExtension::ChangeCompletion)>& call);
    // Waits for an operation's answer; its progress is what the cancel timer cancels.
    template <typename T>
    [[nodiscard]] T awaitOperation(Answer<T>& answer, const std::shared_ptr<fp::Progress>& progress);
    // Starts an enumeration with `start` unless it is cancelled already, and
    // waits for its end; the cancel timer invalidates the enumerator and ends
    // it with "user cancelled". The end's error is thrown.
    template <typename End>
    End awaitEnumeration(const std::shared_ptr<Answer<End>>& end, const std::shared_ptr<fp::Enumerator>& enumerator,
                         const std::function<void()>& start);

    fp::ReplicatedExtension& extension_;
    CancelTimer& timer_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace orvel::host
