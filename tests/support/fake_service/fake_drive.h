#pragma once

#include "tests/support/fake_service/change_feed.h"
#include "tests/support/fake_service/fake_item.h"
#include "tests/support/fake_service/service_clock.h"
#include "tests/support/fake_service/signed_urls.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvel::fake {

// The largest file the service accepts (5 GiB).
inline constexpr std::int64_t maxServiceFileSize = 5LL * 1024 * 1024 * 1024;

struct ChangePage {
    std::int64_t cursor = 0;
    bool more = false;
    std::vector<FakeItem> items;
    std::vector<std::string> deleted;
};

struct Listing {
    std::vector<FakeItem> items;
    std::string role;
    std::optional<FakeItem> folder;
};

struct UploadStart {
    FakeItem item;
    std::string token;  // secret of the signed PUT URL
};

struct ContentStart {
    std::string key;
    std::string token;  // secret of the signed PUT URL
};

struct Download {
    std::string bytes;
    std::string mime;
};

struct StorageUsage {
    std::int64_t used = 0;
    std::int64_t quota = 0;
};

// The in-memory drive of both spaces. Every change of an item takes the next
// number of one global sequence; the change feed of a space lists the items
// whose last change comes after the cursor, and the ids removed for good
// (kept in order in a ChangeFeed, so a page does not scan the drive).
// Failures are thrown as DriveFailure. Thread-safe.
class FakeDrive {
public:
    explicit FakeDrive(const ServiceClock& clock);

    // Seeding, and changes made elsewhere (the web, another device).
    FakeItem addFolder(const std::string& space, const std::string& name,
                       const std::optional<std::string>& parentId = std::nullopt);
    FakeItem addFile(const std::string& space, const std::string& name, std::string bytes,
                     const std::optional<std::string>& parentId = std::nullopt,
                     std::string mime = "application/octet-stream");
    FakeItem replaceContent(const std::string& id, std::string bytes);
    FakeItem rename(const std::string& id, const std::string& name);
    FakeItem move(const std::string& id, const std::optional<std::string>& parentId);
    FakeItem trash(const std::string& id);
    // Takes one item out of the trash, as the web does; its contents stay where they are.
    FakeItem restore(const std::string& id);
    // Removes the item (and a folder's contents) for good: the feed lists it under "deleted".
    void deletePermanently(const std::string& id);

    void setQuota(std::int64_t bytes);
    void setPageSize(std::size_t items);
    // Owner and author of every item made from now on.
    void setAccountEmail(std::string email);

    // Inspection.
    std::optional<FakeItem> item(const std::string& id) const;
    std::optional<std::string> contents(const std::string& id) const;
    // Every finished item, trashed ones included, in creation order.
    std::vector<FakeItem> items() const;
    StorageUsage usage() const;
    std::int64_t latestCursor() const;

    // The drive API's operations.
    ChangePage changes(const std::string& space, std::int64_t cursor) const;
    Listing list(const std::string& space, const std::optional<std::string>& parentId) const;
    UploadStart startUpload(const std::string& space, const std::string& name,
                            const std::optional<std::string>& parentId, std::int64_t size, const std::string& mime);
    FakeItem completeUpload(const std::string& id);
    ContentStart startContent(const std::string& id, std::int64_t size, const std::string& mime);
    FakeItem completeContent(const std::string& id, const std::string& key);
    // One PATCH: a new name, a new parent (none = the space root), or both.
    FakeItem update(const std::string& id, const std::optional<std::string>& name,
                    const std::optional<std::optional<std::string>>& parentId);
    std::string downloadToken(const std::string& id);

    // Requests to signed URLs.
    void receiveUpload(const std::string& token, std::string bytes, const std::string& contentType);
    Download download(const std::string& token) const;

private:
    struct Entry {
        FakeItem item;
        std::string bytes;
        std::int64_t changedAt = 0;
    };
    struct PendingUpload {
        FakeItem item;
        std::optional<std::string> bytes;
        std::string token;
    };
    struct PendingContent {
        std::string itemID;
        std::int64_t size = 0;
        std::string mime;
        std::optional<std::string> bytes;
        std::string token;
    };

    Entry& liveEntry(const std::string& id);
    void checkParent(const std::string& space, const std::optional<std::string>& parentId) const;
    void checkNewSize(std::int64_t size, std::int64_t replacing) const;
    std::int64_t usedLocked() const;
    FakeItem newItem(const std::string& space, const std::string& kind, const std::string& name,
                     const std::optional<std::string>& parentId);
    FakeItem store(FakeItem item, std::string bytes);
    void touch(Entry& entry);
    std::vector<std::string> subtree(const std::string& id) const;

    const ServiceClock& clock_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    // Each folder's (none: a space root's) children, live or trashed, so a
    // listing costs the folder and not the drive.
    std::map<std::optional<std::string>, std::set<std::string>> children_;
    std::vector<std::string> creationOrder_;
    std::map<std::string, PendingUpload> pendingUploads_;
    std::map<std::string, PendingContent> pendingContents_;
    ChangeFeed feed_;
    SignedURLTable signedURLs_;
    std::int64_t sequence_ = 0;
    std::int64_t nextID_ = 0;
    std::int64_t quota_ = 10LL * 1024 * 1024 * 1024;
    std::size_t pageSize_ = 100;
    std::string accountEmail_ = "alex@example.com";
};

}  // namespace orvel::fake
