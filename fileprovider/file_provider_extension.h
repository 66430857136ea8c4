#pragma once

#include <memory>

#include "core/naming/item_ref.h"
#include "core/naming/server_place.h"
#include "fileprovider/extension_services.h"
#include "platform/fileprovider/executor.h"
#include "platform/fileprovider/replicated_extension.h"

// Tests: tests/fileprovider/extension_{lookup,creation,modification,deletion}_test.cpp.
namespace orvel {

// The extension of one file-provider domain: the system's calls on the drive.
// Every item call follows one frame: its progress is returned at once; an
// answer that needs no service call is given before the call returns;
// anything else runs as one task that calls the completion exactly once,
// also when the work throws, with every error passed through the error
// mapping. `invalidate` lets running operations finish and answer.
class FileProviderExtension final : public fp::ReplicatedExtension {
public:
    // The extension as the system starts it for `domain`: the transfer
    // session, the HTTP transport, the keychain storage, the OAuth client, the
    // refresh lock, the token manager, the drive API and the index store, in
    // that order, from the running program's bundle. Never fails: the index,
    // the lock's folder and the keychain are read when first needed. In
    // file_provider_extension_make.cpp, the one part that knows the bundle.
    [[nodiscard]] static std::shared_ptr<FileProviderExtension> make(const fp::Domain& domain);

    explicit FileProviderExtension(ExtensionServices services);
    ~FileProviderExtension() override;

    [[nodiscard]] const ExtensionServices& services() const noexcept { return services_; }
    // Waits until no operation or enumeration task of this extension runs.
    [[nodiscard]] bool waitIdle(std::chrono::milliseconds timeout) { return executor_.waitIdle(timeout); }

    void invalidate() override;

    // Brings the index file up to every change of the index made so far,
    // after a save in progress; the index otherwise saves a stream of changes
    // in coalesced batches. A host that stores an anchor of its own calls this
    // first, so that the file is never behind the anchor it stores.
    void flushIndex() noexcept;

    std::shared_ptr<fp::Progress> item(const fp::ItemIdentifier& identifier, ItemCompletion completion) override;
    std::shared_ptr<fp::Progress> fetchContents(const fp::ItemIdentifier& identifier,
                                                const std::optional<fp::ItemVersion>& requestedVersion,
                                                FetchCompletion completion) override;
    std::shared_ptr<fp::Progress> createItem(const fp::Item& itemTemplate, std::uint32_t fields,
                                             const std::optional<std::filesystem::path>& contents,
                                             std::uint32_t options, ChangeCompletion completion) override;
    std::shared_ptr<fp::Progress> modifyItem(const fp::Item& item, const fp::ItemVersion& baseVersion,
                                             std::uint32_t changedFields,
                                             const std::optional<std::filesystem::path>& contents,
                                             std::uint32_t options, ChangeCompletion completion) override;
    std::shared_ptr<fp::Progress> deleteItem(const fp::ItemIdentifier& identifier, const fp::ItemVersion& baseVersion,
                                             std::uint32_t options, DeleteCompletion completion) override;

    [[nodiscard]] std::shared_ptr<fp::Enumerator> enumerator(const fp::ItemIdentifier& container) override;

    // The work behind the system's calls, each in a file of its own
    // (item_lookup.cpp: liveItem and fetch; item_creation.cpp: serverPlace and
    // create; item_modification.cpp; item_deletion.cpp). They run inside an
    // operation's task and throw on failure.

    // The live item of the index with this service id; after one catch-up of
    // both spaces when the index does not hold it live. Else "no such item".
    [[nodiscard]] DriveItem liveItem(const std::string& id) const;

    struct Fetched {
        std::filesystem::path file;  // the caller's from now on
        DriveItem item;
    };
    // Downloads the current contents of a service file into the temporary folder.
    [[nodiscard]] Fetched fetch(const std::string& id, const std::shared_ptr<fp::Progress>& progress) const;

    // Where new items of `parent` go on the service; after one catch-up when
    // the index does not know the parent. Else "no such item".
    [[nodiscard]] ServerPlace serverPlace(const ItemRef& parent) const;

    // Creates a folder, or a file with `contents` (an empty one without), and
    // puts it into the index. `name` replaces the template's file name (a
    // conflict copy's name).
    [[nodiscard]] DriveItem create(const fp::Item& itemTemplate, const std::optional<std::filesystem::path>& contents,
                                   std::uint32_t options, const std::shared_ptr<fp::Progress>& progress,
                                   const std::optional<std::string>& name = std::nullopt) const;

    struct Modified {
        DriveItem item;
        bool shouldFetchContent = false;  // after a conflict copy
    };
    // Sends the changed contents, parent and name of a service item, in that order.
    [[nodiscard]] Modified modify(const std::string& id, const fp::Item& item, const fp::ItemVersion& baseVersion,
                                  std::uint32_t changedFields, const std::optional<std::filesystem::path>& contents,
                                  const std::shared_ptr<fp::Progress>& progress) const;

    // Moves a service item to the service's trash and drops it from the index.
    void trash(const std::string& id, const fp::ItemVersion& baseVersion, std::uint32_t options,
               fp::Progress& progress) const;

    // The error handed to the system for any failure; records the shared problem.
    [[nodiscard]] fp::Error fileProviderError(std::exception_ptr error) const {
        return services_.errors.fileProviderError(std::move(error));
    }

private:
    ExtensionServices services_;
    // Last: destroyed first, so that no task outlives what it uses.
    fp::Executor executor_;
};

}  // namespace orvel
