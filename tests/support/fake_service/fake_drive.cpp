/*
 * Keeps an in-memory drive behind one mutex, taken by every public method; the helpers below
 * assume it is held. Items live in entries_ by ID, children_ indexes them by parent (nullopt for a
 * space root), and creationOrder_ gives the order for items(). Each change takes the next
 * sequence_ number and is recorded in feed_ by store or touch, and touch first drops the item's
 * previous feed entry so the feed names each item once. Uploads take two steps: start reserves an
 * item or key and issues a signed token, receiveUpload stores the bytes under that token, and
 * complete checks the size and quota, stores the result and revokes the token.
 */
#include "tests/support/fake_service/fake_drive.h"

#include "tests/support/fake_service/crypto.h"
#include "tests/support/fake_service/service_failure.h"

#include <algorithm>
#include <tuple>

namespace orvel::fake {

namespace {

void checkName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name.size() > 255) {
        throw DriveFailure::badName("the name is not allowed");
    }
}

void checkSpace(const std::string& space) {
    if (!isSpace(space)) throw DriveFailure::badRequest("unknown space");
}

void checkSize(std::int64_t size) {
    // A negative size is a bad request and is checked before the size limit.
    if (size < 0) throw DriveFailure::badRequest("negative size");
    if (size > maxServiceFileSize) throw DriveFailure::tooLarge();
}

void checkUploadedSize(const std::string& bytes, std::int64_t announced) {
    if (static_cast<std::int64_t>(bytes.size()) != announced) {
        throw DriveFailure(400, "size_mismatch", "the uploaded bytes differ from the announced size");
    }
}

bool listedBefore(const FakeItem& a, const FakeItem& b) {
    // Folders come first because !isFolder() is false for them, then names compare byte-wise, then
    // IDs break ties: folder "b" lists before file "a".
    return std::tuple(!a.isFolder(), a.name, a.id) < std::tuple(!b.isFolder(), b.name, b.id);
}

}  // namespace

FakeDrive::FakeDrive(const ServiceClock& clock) : clock_(clock) {}

// ---- seeding and outside changes ----

FakeItem FakeDrive::addFolder(const std::string& space, const std::string& name,
                              const std::optional<std::string>& parentId) {
    std::lock_guard lock(mutex_);
    checkSpace(space);
    checkName(name);
    checkParent(space, parentId);
    // A folder is stored with no bytes.
    return store(newItem(space, folderKind, name, parentId), {});
}

FakeItem FakeDrive::addFile(const std::string& space, const std::string& name, std::string bytes,
                            const std::optional<std::string>& parentId, std::string mime) {
    std::lock_guard lock(mutex_);
    checkSpace(space);
    checkName(name);
    checkParent(space, parentId);
    FakeItem item = newItem(space, fileKind, name, parentId);
    item.size = static_cast<std::int64_t>(bytes.size());
    item.mime = std::move(mime);
    return store(std::move(item), std::move(bytes));
}

FakeItem FakeDrive::replaceContent(const std::string& id, std::string bytes) {
    std::lock_guard lock(mutex_);
    // liveEntry refuses trashed items as well as unknown ones.
    Entry& entry = liveEntry(id);
    if (entry.item.isFolder()) throw DriveFailure::badRequest("a folder has no contents");
    entry.item.size = static_cast<std::int64_t>(bytes.size());
    entry.bytes = std::move(bytes);
    entry.item.version += 1;
    // touch moves the item's feed entry to a new sequence number so sync readers see the new
    // content.
    touch(entry);
    return entry.item;
}

// rename and move take no lock here: update takes it, and the mutex is not recursive.
FakeItem FakeDrive::rename(const std::string& id, const std::string& name) { return update(id, name, std::nullopt); }

FakeItem FakeDrive::move(const std::string& id, const std::optional<std::string>& parentId) {
    return update(id, std::nullopt, parentId);
}

FakeItem FakeDrive::trash(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) throw DriveFailure::notFound("no such item");
    // Trashing an item already in the trash changes nothing and records no change.
    if (found->second.item.isTrashed()) return found->second.item;
    const std::int64_t now = clock_.nowMs();
    // A trashed folder takes its contents with it, as the web does.
    for (const std::string& member : subtree(id)) {
        Entry& entry = entries_.at(member);
        if (entry.item.isTrashed()) continue;
        entry.item.trashedAt = now;
        entry.item.version += 1;
        touch(entry);
    }
    // found stays valid because the loop changes entries without inserting or erasing any.
    return found->second.item;
}

FakeItem FakeDrive::restore(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) throw DriveFailure::notFound("no such item");
    Entry& entry = found->second;
    // Only this item comes back; descendants trashed along with it stay trashed.
    if (!entry.item.isTrashed()) return entry.item;
    entry.item.trashedAt.reset();
    entry.item.version += 1;
    touch(entry);
    return entry.item;
}

void FakeDrive::deletePermanently(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (!entries_.contains(id)) throw DriveFailure::notFound("no such item");
    // For each member, its last change is dropped and a removal is added with a new number, so a
    // feed reader sees the item once, as removed. It is then unlinked from its parent's children
    // and from creationOrder_.
    for (const std::string& member : subtree(id)) {
        const Entry& entry = entries_.at(member);
        feed_.drop(entry.item.space, entry.changedAt);
        feed_.add(entry.item.space, {.at = ++sequence_, .id = member, .removed = true});
        if (const auto siblings = children_.find(entry.item.parentId); siblings != children_.end()) {
            siblings->second.erase(member);
        }
        entries_.erase(member);
        std::erase(creationOrder_, member);
    }
}

void FakeDrive::setQuota(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    quota_ = bytes;
}

void FakeDrive::setPageSize(std::size_t items) {
    std::lock_guard lock(mutex_);
    // A page size of at least 1 means changes() never gets an empty slice with more set, where
    // back() would have no element.
    pageSize_ = std::max<std::size_t>(items, 1);
}

void FakeDrive::setAccountEmail(std::string email) {
    std::lock_guard lock(mutex_);
    accountEmail_ = std::move(email);
}

// ---- inspection ----

std::optional<FakeItem> FakeDrive::item(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return std::nullopt;
    return found->second.item;
}

std::optional<std::string> FakeDrive::contents(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(id);
    // A folder gives nullopt just as a missing item does; a trashed file still gives its bytes.
    if (found == entries_.end() || found->second.item.isFolder()) return std::nullopt;
    return found->second.bytes;
}

std::vector<FakeItem> FakeDrive::items() const {
    std::lock_guard lock(mutex_);
    std::vector<FakeItem> all;
    // at() relies on creationOrder_ and entries_ holding the same IDs, which store and
    // deletePermanently keep in step.
    for (const std::string& id : creationOrder_) all.push_back(entries_.at(id).item);
    return all;
}

StorageUsage FakeDrive::usage() const {
    std::lock_guard lock(mutex_);
    return {usedLocked(), quota_};
}

std::int64_t FakeDrive::latestCursor() const {
    std::lock_guard lock(mutex_);
    return sequence_;
}

// ---- drive API ----

ChangePage FakeDrive::changes(const std::string& space, std::int64_t cursor) const {
    std::lock_guard lock(mutex_);
    checkSpace(space);
    // The slice points into feed_, so it is read while the lock is still held.
    const ChangeFeed::Slice slice = feed_.after(space, cursor, pageSize_);
    ChangePage page;
    page.more = slice.more;
    for (const ChangeFeed::Change* change : slice.changes) {
        if (change->removed) {
            page.deleted.push_back(change->id);
        } else {
            // A change that is not a removal always names a live entry, because deletePermanently
            // drops an item's change before erasing the item.
            page.items.push_back(entries_.at(change->id).item);
        }
    }
    // With more, the cursor is the last change returned: page size 2 and changes at 3, 6 and 8
    // after cursor 0 give 3 and 6 with cursor 6, and the next page gives 8. Otherwise it is
    // sequence_, which counts the changes of every space, or the client's cursor if that is
    // higher.
    page.cursor = page.more ? slice.changes.back()->at : std::max(cursor, sequence_);
    return page;
}

Listing FakeDrive::list(const std::string& space, const std::optional<std::string>& parentId) const {
    std::lock_guard lock(mutex_);
    checkSpace(space);
    Listing listing;
    // The personal space answers owner and any other space answers editor.
    listing.role = space == personalSpace ? "owner" : "editor";
    if (parentId) {
        const auto found = entries_.find(*parentId);
        if (found == entries_.end() || found->second.item.space != space || !found->second.item.isFolder() ||
            found->second.item.isTrashed()) {
            throw DriveFailure::notFound("no such folder");
        }
        listing.folder = found->second.item;
    }
    // The root key nullopt gathers the root items of every space, hence the space filter below.
    if (const auto children = children_.find(parentId); children != children_.end()) {
        for (const std::string& id : children->second) {
            const FakeItem& item = entries_.at(id).item;
            // Trashed children are left out of listings.
            if (item.space == space && !item.isTrashed()) listing.items.push_back(item);
        }
    }
    std::sort(listing.items.begin(), listing.items.end(), listedBefore);
    return listing;
}

UploadStart FakeDrive::startUpload(const std::string& space, const std::string& name,
                                   const std::optional<std::string>& parentId, std::int64_t size,
                                   const std::string& mime) {
    std::lock_guard lock(mutex_);
    checkSpace(space);
    checkName(name);
    checkParent(space, parentId);
    checkSize(size);
    // Quota is checked now and again at completion, since other files may have arrived in between.
    checkNewSize(size, 0);
    FakeItem item = newItem(space, fileKind, name, parentId);
    item.size = size;
    item.mime = mime;
    // A pending item has version 0 and is kept only in pendingUploads_: it has no entry, no
    // children link and no feed change until it is completed.
    item.version = 0;
    const std::string token = signedURLs_.issue({SignedGrant::Purpose::upload, item.id});
    pendingUploads_[item.id] = {item, std::nullopt, token};
    return {item, token};
}

FakeItem FakeDrive::completeUpload(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto pending = pendingUploads_.find(id);
    if (pending == pendingUploads_.end()) {
        // Completing twice answers the finished item again.
        const auto done = entries_.find(id);
        if (done != entries_.end() && !done->second.item.isTrashed()) return done->second.item;
        throw DriveFailure::notFound("no such upload");
    }
    PendingUpload& upload = pending->second;
    // The bytes have not been PUT to the signed URL yet. This and the checks below leave the
    // pending upload in place, so the client can PUT again and retry.
    if (!upload.bytes) throw DriveFailure::notUploaded();
    checkUploadedSize(*upload.bytes, upload.item.size);
    // The parent may have been trashed or deleted since the upload started.
    try {
        checkParent(upload.item.space, upload.item.parentId);
    } catch (const DriveFailure&) {
        throw DriveFailure::badParent("the target folder is gone");
    }
    checkNewSize(upload.item.size, 0);
    FakeItem item = upload.item;
    item.version = 1;
    // The item's times are those of completion, not of the start.
    item.createdAt = item.updatedAt = clock_.nowMs();
    std::string bytes = std::move(*upload.bytes);
    // The item is copied and the bytes moved out before the erase, because upload refers into the
    // map being erased. Revoking the token keeps the URL from writing to an upload that no longer
    // exists.
    signedURLs_.revoke(upload.token);
    pendingUploads_.erase(pending);
    return store(std::move(item), std::move(bytes));
}

ContentStart FakeDrive::startContent(const std::string& id, std::int64_t size, const std::string& mime) {
    std::lock_guard lock(mutex_);
    const Entry& entry = liveEntry(id);
    if (entry.item.isFolder()) throw DriveFailure::badRequest("a folder has no contents");
    checkSize(size);
    checkNewSize(size, entry.item.size);
    // A random 16-byte key (22 characters) names the pending content; the item is untouched and
    // keeps its old bytes until completion.
    std::string key = randomToken(16);
    const std::string token = signedURLs_.issue({SignedGrant::Purpose::content, key});
    pendingContents_[key] = {id, size, mime, std::nullopt, token};
    return {std::move(key), token};
}

FakeItem FakeDrive::completeContent(const std::string& id, const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto pending = pendingContents_.find(key);
    // The key must belong to the item named in the path.
    if (pending == pendingContents_.end() || pending->second.itemID != id) {
        throw DriveFailure(400, "bad_key", "unknown upload key");
    }
    PendingContent& content = pending->second;
    Entry& entry = liveEntry(id);
    if (!content.bytes) throw DriveFailure::notUploaded();
    checkUploadedSize(*content.bytes, content.size);
    // The old size is given back before the new one is counted: with 900 used of 1000, replacing
    // 100 bytes by 150 gives 950, which is allowed.
    checkNewSize(content.size, entry.item.size);
    entry.bytes = std::move(*content.bytes);
    entry.item.size = content.size;
    entry.item.mime = content.mime;
    entry.item.version += 1;
    touch(entry);
    signedURLs_.revoke(content.token);
    pendingContents_.erase(pending);
    return entry.item;
}

FakeItem FakeDrive::update(const std::string& id, const std::optional<std::string>& name,
                           const std::optional<std::optional<std::string>>& parentId) {
    std::lock_guard lock(mutex_);
    Entry& entry = liveEntry(id);
    // Every check runs before anything is written, so a refused update leaves the item unchanged.
    if (name) checkName(*name);
    if (parentId) {
        const std::optional<std::string>& target = *parentId;
        // A parent in the other space is refused by checkParent like any other bad parent.
        if (target) {
            // subtree holds the item itself and all its descendants, so moving into itself or any
            // folder below it is refused; for a file, it holds only the file.
            const std::vector<std::string> own = subtree(id);
            if (std::find(own.begin(), own.end(), *target) != own.end()) {
                throw DriveFailure::badParent("a folder cannot move into itself");
            }
        }
        // A target of nullopt means the space root, which checkParent accepts.
        checkParent(entry.item.space, target);
    }
    if (!name && !parentId) throw DriveFailure::badRequest("nothing to change");
    if (name) entry.item.name = *name;
    if (parentId) {
        // The item is unlinked before it is relinked, so moving it to its current parent leaves it
        // linked there.
        children_[entry.item.parentId].erase(id);
        entry.item.parentId = *parentId;
        children_[entry.item.parentId].insert(id);
    }
    entry.item.version += 1;
    touch(entry);
    return entry.item;
}

std::string FakeDrive::downloadToken(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (liveEntry(id).item.isFolder()) throw DriveFailure::badRequest("a folder cannot be downloaded");
    return signedURLs_.issue({SignedGrant::Purpose::download, id});
}

void FakeDrive::receiveUpload(const std::string& token, std::string bytes, const std::string& contentType) {
    std::lock_guard lock(mutex_);
    const std::optional<SignedGrant> grant = signedURLs_.find(token);
    const DriveFailure refused(403, "invalid_signature", "the signed URL is not valid for this request");
    // An unknown token and a download token get the same refusal.
    if (!grant || grant->purpose == SignedGrant::Purpose::download) throw refused;
    // The signature covers the announced media type, as with signed storage URLs.
    const DriveFailure wrongType(403, "invalid_signature", "the content type differs from the announced one");
    if (grant->purpose == SignedGrant::Purpose::upload) {
        // A pending entry is erased only together with revoking its token, so a valid grant always
        // finds it.
        PendingUpload& upload = pendingUploads_.at(grant->target);
        if (contentType != upload.item.mime) throw wrongType;
        // A repeated PUT replaces the earlier bytes.
        upload.bytes = std::move(bytes);
    } else {
        PendingContent& content = pendingContents_.at(grant->target);
        // The types must match exactly: "text/plain; charset=utf-8" is refused when "text/plain"
        // was announced.
        if (contentType != content.mime) throw wrongType;
        content.bytes = std::move(bytes);
    }
}

Download FakeDrive::download(const std::string& token) const {
    std::lock_guard lock(mutex_);
    const std::optional<SignedGrant> grant = signedURLs_.find(token);
    if (!grant || grant->purpose != SignedGrant::Purpose::download) {
        throw DriveFailure(403, "invalid_signature", "the signed URL is not valid for this request");
    }
    const auto found = entries_.find(grant->target);
    // The item may have been trashed or deleted after the token was issued.
    if (found == entries_.end() || found->second.item.isTrashed()) throw DriveFailure::notFound("no such item");
    // An item without a media type is served as application/octet-stream.
    return {found->second.bytes, found->second.item.mime.value_or("application/octet-stream")};
}

// ---- helpers (lock held) ----

FakeDrive::Entry& FakeDrive::liveEntry(const std::string& id) {
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.item.isTrashed()) throw DriveFailure::notFound("no such item");
    return found->second;
}

void FakeDrive::checkParent(const std::string& space, const std::optional<std::string>& parentId) const {
    // No parent means the space root, which is always allowed.
    if (!parentId) return;
    const auto found = entries_.find(*parentId);
    if (found == entries_.end() || found->second.item.space != space || !found->second.item.isFolder() ||
        found->second.item.isTrashed()) {
        throw DriveFailure::badParent("the parent is not a folder of this space");
    }
}

void FakeDrive::checkNewSize(std::int64_t size, std::int64_t replacing) const {
    const std::int64_t used = usedLocked();
    // Pending uploads do not count toward used; only completed live files do.
    if (used - replacing + size > quota_) throw DriveFailure::quotaExceeded(used, quota_);
}

std::int64_t FakeDrive::usedLocked() const {
    std::int64_t used = 0;
    for (const auto& [id, entry] : entries_) {
        // Folders and trashed files take no quota.
        if (!entry.item.isFolder() && !entry.item.isTrashed()) used += entry.item.size;
    }
    return used;
}

FakeItem FakeDrive::newItem(const std::string& space, const std::string& kind, const std::string& name,
                            const std::optional<std::string>& parentId) {
    // IDs hold characters that must be percent-encoded in a path, so every
    // client request proves that it encodes them.
    FakeItem item;
    // The counter makes each ID unique; the suffix after it is the same for every item.
    item.id = "id:" + std::to_string(++nextID_) + "/\xC3\xA9";
    item.space = space;
    item.parentId = parentId;
    item.kind = kind;
    item.name = name;
    item.createdAt = item.updatedAt = clock_.nowMs();
    item.version = 1;
    // Owner and creator are fixed at creation, so a later setAccountEmail does not change existing
    // items.
    item.owner = accountEmail_;
    item.createdBy = accountEmail_;
    return item;
}

FakeItem FakeDrive::store(FakeItem item, std::string bytes) {
    const std::string id = item.id;
    // IDs come from a counter that only grows, so operator[] always creates a new entry here.
    Entry& entry = entries_[id];
    entry.item = std::move(item);
    entry.bytes = std::move(bytes);
    entry.changedAt = ++sequence_;
    feed_.add(entry.item.space, {.at = entry.changedAt, .id = id});
    creationOrder_.push_back(id);
    children_[entry.item.parentId].insert(id);
    return entry.item;
}

void FakeDrive::touch(Entry& entry) {
    entry.item.updatedAt = clock_.nowMs();
    // The old change is dropped first so the feed holds each item once: an item last changed at 4,
    // touched when sequence_ is 7, moves to 8, and a reader at cursor 5 sees it only at 8.
    feed_.drop(entry.item.space, entry.changedAt);
    entry.changedAt = ++sequence_;
    feed_.add(entry.item.space, {.at = entry.changedAt, .id = entry.item.id});
}

std::vector<std::string> FakeDrive::subtree(const std::string& id) const {
    std::vector<std::string> members{id};
    // Breadth-first by index rather than by iterator, since the vector grows as it is read;
    // parents always come before their descendants.
    for (std::size_t next = 0; next < members.size(); ++next) {
        const auto children = children_.find(members[next]);
        if (children == children_.end()) continue;
        members.insert(members.end(), children->second.begin(), children->second.end());
    }
    return members;
}

}  // namespace orvel::fake
