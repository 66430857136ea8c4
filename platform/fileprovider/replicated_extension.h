#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/fileprovider/enumeration.h"
#include "platform/fileprovider/error.h"
#include "platform/fileprovider/item.h"
#include "platform/fileprovider/progress.h"

namespace orvel::fp {

// Stands in for the platform's replicated file-provider extension protocol:
// the calls the system makes on the extension of one domain. Every item call
// returns its progress at once and calls its completion exactly once, on any
// thread, possibly before it returns. The platform's request argument is left
// out: nothing reads it.
class ReplicatedExtension {
public:
    using ItemCompletion = std::function<void(std::shared_ptr<const Item> item, std::optional<Error> error)>;
    // The downloaded file becomes the caller's.
    using FetchCompletion = std::function<void(std::optional<std::filesystem::path> contents,
                                               std::shared_ptr<const Item> item, std::optional<Error> error)>;
    // The item as stored, the fields still to be sent later (ChangedField
    // bits), and whether the system should fetch the contents again.
    using ChangeCompletion = std::function<void(std::shared_ptr<const Item> item, std::uint32_t stillPendingFields,
                                                bool shouldFetchContent, std::optional<Error> error)>;
    using DeleteCompletion = std::function<void(std::optional<Error> error)>;

    virtual ~ReplicatedExtension() = default;

    // The system is done with the extension.
    virtual void invalidate() = 0;

    virtual std::shared_ptr<Progress> item(const ItemIdentifier& identifier, ItemCompletion completion) = 0;
    virtual std::shared_ptr<Progress> fetchContents(const ItemIdentifier& identifier,
                                                    const std::optional<ItemVersion>& requestedVersion,
                                                    FetchCompletion completion) = 0;
    // `fields` (ChangedField bits) says what of `itemTemplate` is set;
    // `contents` is the local file of a new file, none for a folder.
    virtual std::shared_ptr<Progress> createItem(const Item& itemTemplate, std::uint32_t fields,
                                                 const std::optional<std::filesystem::path>& contents,
                                                 std::uint32_t options, ChangeCompletion completion) = 0;
    virtual std::shared_ptr<Progress> modifyItem(const Item& item, const ItemVersion& baseVersion,
                                                 std::uint32_t changedFields,
                                                 const std::optional<std::filesystem::path>& contents,
                                                 std::uint32_t options, ChangeCompletion completion) = 0;
    virtual std::shared_ptr<Progress> deleteItem(const ItemIdentifier& identifier, const ItemVersion& baseVersion,
                                                 std::uint32_t options, DeleteCompletion completion) = 0;

    // A new enumerator of the container; throws `Error` when there is none.
    [[nodiscard]] virtual std::shared_ptr<Enumerator> enumerator(const ItemIdentifier& container) = 0;
};

}  // namespace orvel::fp
