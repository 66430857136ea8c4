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

// The mount's dirty folder: the local files of edits not yet sent (0600, in
// a 0700 folder) and the journal that says what each one is. The journal is
// replaced atomically whenever an edit begins, moves or ends, so after a
// crash or a kill the next run finds every edit it acknowledged and sends it.
class DirtyJournal {
public:
    // Creates `folder` (0700) when missing. Failures throw fp::Error.
    explicit DirtyJournal(std::filesystem::path folder);

    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
    [[nodiscard]] std::filesystem::path fileOf(std::string_view key) const;
    // A fresh random key.
    [[nodiscard]] static std::string newKey();

    // Replaces the journal with `records`. Failures throw fp::Error.
    void save(const std::vector<DirtyRecord>& records) const;
    // The edits of the journal whose files are there. Files of edits the
    // journal does not name (begun, never acknowledged) are removed; when the
    // journal cannot be read as a whole, nothing is removed and nothing comes
    // back, so the files wait for someone to look. Failures throw fp::Error.
    [[nodiscard]] std::vector<DirtyRecord> recover() const;

private:
    [[nodiscard]] std::filesystem::path journalFile() const { return folder_ / "journal.json"; }

    std::filesystem::path folder_;
};

}  // namespace orvel::host
