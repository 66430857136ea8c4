/*
 * saveIfDue waits out nextSave_; saveIfMoved skips when generation and anchor match the last
 * store, otherwise calls save, catches its failure and paces the next try from this attempt's
 * duration.
 */
#include "fileprovider/host/mount/table_saver.h"

#include <exception>

#include "common/time/save_pause.h"
#include "platform/fileprovider/domain_lock.h"
#include "platform/fileprovider/domain_state.h"

namespace orvel::host {

TableSaver::TableSaver(const MountedDrive& drive, const fp::DomainManager& manager, std::filesystem::path tableFile,
                       StoredAnchor anchor, ReachedAnchor reached, FlushIndex flushIndex)
    : drive_(drive), manager_(manager), tableFile_(std::move(tableFile)), anchor_(std::move(anchor)),
      reached_(std::move(reached)), flushIndex_(std::move(flushIndex)) {}

bool TableSaver::saveIfDue(std::chrono::steady_clock::time_point now) {
    // Within the pause nothing is written; the answer only tells whether the last store still
    // matches.
    if (nextSave_ && now < *nextSave_) return savedGeneration_ == drive_.generation() && savedAnchor_ == reached_();
    return saveIfMoved();
}

bool TableSaver::saveIfMoved() {
    if (savedGeneration_ == drive_.generation() && savedAnchor_ == reached_()) return true;
    const auto started = std::chrono::steady_clock::now();
    bool saved = true;
    try {
        save();
    } catch (const std::exception&) {
        saved = false;
    }
    nextSave_ = nextSaveAfter(started, std::chrono::steady_clock::now());
    return saved;
}

void TableSaver::save() {
    // Read before the table is copied, so the stored anchor never claims changes the copied table
    // lacks.
    const std::optional<fp::SyncAnchorData> anchor = reached_();
    const MountedDrive::StoredForm table = drive_.storedForm();
    const bool anchorMoved = anchor && anchor != savedAnchor_;
    // The index holds every change up to the anchor before the anchor is stored.
    if (anchorMoved && flushIndex_) flushIndex_();
    {
        // Under the domain's lock, so that a removal of the domain cannot
        // come between the look at its state and the writes.
        const fp::DomainLock lock(manager_.folder().lockFile());
        const std::optional<fp::DomainState> state = fp::readDomainState(manager_.folder().stateFile());
        // Returns without recording anything, so every later due call tries again.
        if (!state || !state->registered) return;
        ReplicaTable::write(tableFile_, table.text);
        manager_.writePathMap(table.paths);
        if (anchorMoved) anchor_.save(*anchor);
    }
    // The copy's generation, not the live one: changes made after the copy still count as moved.
    savedGeneration_ = table.generation;
    savedAnchor_ = anchor;
}

}  // namespace orvel::host
