#include "fileprovider/host/mount/uploader.h"

#include "common/concurrency/signal_free_thread.h"
#include "common/files/remove_quietly.h"
#include "fileprovider/host/mount/mounted_drive.h"
#include "fileprovider/same_contents.h"

namespace orvel::host {
namespace {

// Longer than the longest transfer the extension allows (an hour).
constexpr std::chrono::minutes uploadTimeout{75};

// Failures that sending again cannot mend: a name or a kind of item the
// service refuses, a read-only place, a file too large or a plan needed.
// The edit stays in the dirty folder and is tried again at the next start.
bool isLasting(const fp::Error& error) {
    return error.isCocoa(fp::CocoaCode::fileWriteInvalidFileName) || error.isCocoa(fp::CocoaCode::featureUnsupported) ||
           error.isCocoa(fp::CocoaCode::fileWriteNoPermission) ||
           error.isFileProvider(fp::FileProviderCode::cannotSynchronize);
}

}  // namespace

Uploader::Uploader(MountedDrive& drive, Calls calls, TransferTally& tally)
    : drive_(drive), calls_(std::move(calls)), tally_(tally) {
    for (int started = 0; started < senders; ++started) {
        Sender& sender = senders_.emplace_back();
        // The signals that stop the mount go to the thread that serves it.
        sender.thread =
            startSignalFreeThread([this, &sender](std::stop_token stop) { run(std::move(stop), sender.timer); });
    }
}

Uploader::~Uploader() {
    for (Sender& sender : senders_) {
        sender.thread.request_stop();
        sender.timer.fireNow();
    }
    for (Sender& sender : senders_) sender.thread.join();
}

void Uploader::run(std::stop_token stop, CancelTimer& timer) {
    while (!stop.stop_requested()) {
        const std::optional<Sending> sending = drive_.nextSending(stop);
        if (!sending) continue;
        const SendOutcome outcome = send(*sending, timer);
        followUp(drive_.finished(*sending, outcome), timer);
    }
}

std::shared_ptr<const fp::Item> Uploader::alreadySent(ExtensionClient& client, const Sending& sending) {
    if (sending.isNew) return nullptr;
    const std::shared_ptr<const fp::Item> current = client.item(sending.item.identifier);
    if (current->itemVersion() == sending.base) return nullptr;
    // The service moved on since the edit began: by this edit, or by someone else.
    ExtensionClient::Contents fetched = client.fetchContents(sending.item.identifier);
    bool same = false;
    try {
        same = sameContents(fetched.file, sending.file);
    } catch (const fp::Error&) {
        // Not comparable: sent as usual, which keeps both versions.
    }
    removeQuietly(fetched.file);
    return same ? fetched.item : nullptr;
}

SendOutcome Uploader::send(const Sending& sending, CancelTimer& timer) {
    using Result = SendOutcome::Result;
    const TransferTally::Ticket ticket(tally_, fp::FileOperationKind::uploading, sending.item.size.value_or(0));
    try {
        ExtensionClient client = calls_(timer, std::chrono::steady_clock::now() + uploadTimeout);
        if (sending.uncertain) {
            if (std::shared_ptr<const fp::Item> found = alreadySent(client, sending)) return {Result::sent, found};
        }
        ExtensionClient::Changed changed;
        if (sending.isNew) {
            std::uint32_t options = 0;
            if (sending.uncertain) {
                // The extension then adopts a file of that name whose bytes are the edit's;
                // the listing first brings its index up to date with the folder.
                static_cast<void>(client.listItems(sending.item.parentIdentifier));
                options = fp::CreateOption::mayAlreadyExist;
            }
            changed = client.createItem(
                sending.item,
                fp::ChangedField::contents | fp::ChangedField::filename | fp::ChangedField::parentItemIdentifier,
                sending.file, options);
        } else {
            changed = client.modifyItem(sending.item, sending.base, fp::ChangedField::contents, sending.file);
        }
        return {changed.shouldFetchContent ? Result::conflict : Result::sent, changed.item};
    } catch (const fp::Error& error) {
        if (timer.hasFired()) return {Result::cancelled, nullptr};
        if (error.isFileProvider(fp::FileProviderCode::noSuchItem)) {
            // Gone from the service: a modification becomes a new file;
            // a new file whose folder is gone has nowhere to go.
            return {sending.isNew ? Result::stop : Result::recreate, nullptr};
        }
        return {isLasting(error) ? Result::stop : Result::retry, nullptr};
    } catch (const std::exception&) {
        return {timer.hasFired() ? Result::cancelled : Result::retry, nullptr};
    }
}

void Uploader::followUp(const AfterSend& after, CancelTimer& timer) {
    if (after.staleCreation) {
        try {
            calls_(timer, std::chrono::steady_clock::now() + uploadTimeout)
                .deleteItem(after.staleCreation->identifier, after.staleCreation->version, 0);
            // A report may have shown it meanwhile.
            ServiceRead(drive_).apply({}, {after.staleCreation->identifier});
        } catch (const std::exception&) {
            // A stray creation stays on the service.
        }
    }
    if (after.listFolder) {
        try {
            ServiceRead read(drive_);
            std::vector<ReplicaEntry> listed;
            for (const auto& item :
                 calls_(timer, std::chrono::steady_clock::now() + uploadTimeout).listItems(*after.listFolder)) {
                listed.push_back(replicaEntryOf(*item));
            }
            read.apply(listed, {});
        } catch (const std::exception&) {
            // The copy shows with the next change report.
        }
    }
}

}  // namespace orvel::host
