#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileprovider/item.h"

namespace orvel::host {

// One local edit that has not reached the service yet, as the journal keeps it.
struct DirtyRecord {
    // Names the edit's local file: 32 lower-case hex digits, never taken
    // from the service.
    std::string key;
    // The service item the edit changes; none for a new file, created when sent.
    std::optional<fp::ItemIdentifier> identifier;
    fp::ItemIdentifier parent;
    std::string name;  // the service's name
    // The item's version the edit started from (empty for a new file).
    fp::ItemVersion base;

    bool operator==(const DirtyRecord&) const = default;
};

// The mount's dirty folder (0700): for each edit not yet sent, its local file
// (<key>.edit) and a small record of what it is (<key>.record), both 0600.
// A record is replaced atomically when its edit begins and whenever what it
// names changes, and removed when the edit ends, so an edit costs a few
// small files however many others wait. Records are flushed to disk only
// when a program asks for its writes to be (`flushToDisk`), as on a local
// disk; a crash or kill of the mount never tears one, and the next run finds
// every edit whose writes were acknowledged and sends it.
class DirtyJournal {
public:
    // Creates `folder` (0700) when missing. Failures throw fp::Error.
    explicit DirtyJournal(std::filesystem::path folder);

    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
    [[nodiscard]] std::filesystem::path fileOf(std::string_view key) const;
    // A fresh random key.
    [[nodiscard]] static std::string newKey();

    // The first record of a new edit, written in place: a kill while it is
    // written can only cut short a record nobody was told of. Failures throw fp::Error.
    void create(const DirtyRecord& record) const;
    // Replaces the edit's record atomically. Failures throw fp::Error.
    void save(const DirtyRecord& record) const;
    // Removes the edit's record (its file is the caller's).
    void forget(std::string_view key) const noexcept;
    // The edit's file and record reach the disk. Failures throw fp::Error.
    void flushToDisk(std::string_view key) const;

    // The edits whose records and files are there. An edit file without a
    // record (begun, never acknowledged) is removed, as is a record whose
    // file is gone; an edit whose record cannot be read stays as it is for
    // someone to look at, and does not come back. The whole journal of
    // earlier versions (journal.json) is taken up once into records.
    // Failures throw fp::Error.
    [[nodiscard]] std::vector<DirtyRecord> recover() const;

private:
    [[nodiscard]] std::filesystem::path recordOf(std::string_view key) const;
    // The records of the journal file of earlier versions, turned into record
    // files (then the journal goes); none when it cannot be read as a whole.
    void takeUpOldJournal() const;

    std::filesystem::path folder_;
};

}  // namespace orvel::host
