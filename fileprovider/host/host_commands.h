#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "fileprovider/host/cancel_timer.h"
#include "fileprovider/host/command_line.h"
#include "fileprovider/host/extension_client.h"
#include "fileprovider/host/stored_anchor.h"
#include "platform/fileprovider/replicated_extension.h"

namespace orvel::host {

// Runs one command against a domain's extension the way the system calls it
// (see ExtensionClient), and prints the answer as JSON lines on `out` once the
// command has succeeded (nothing when it fails):
// - an item: {"id", "parent", "name", "kind", "type", "size", "version",
//   "created", "modified", "capabilities"} (see writeItem); a creation or
//   modification adds "shouldFetchContent" and "pendingFields" when set;
// - changes: {"updated": item} and {"deleted": id} in the order reported,
//   then {"anchor": anchor};
// - `anchor`: {"anchor": anchor or null}; `fetch`: {"path", "item"}; `rm`: {"deleted": id}.
// The changes are asked for from the stored anchor, which is then stored anew,
// after `flushIndex` has written the extension's index up to it (so the
// stored anchor is never ahead of the index file).
class HostCommands {
public:
    HostCommands(fp::ReplicatedExtension& extension, StoredAnchor anchor, CancelTimer& timer, std::ostream& out,
                 std::chrono::steady_clock::time_point deadline, std::function<void()> flushIndex = {});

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

private:
    void printChanged(const ExtensionClient::Changed& changed);
    void printLine(const std::string& line);

    ExtensionClient client_;
    StoredAnchor anchor_;
    std::ostream& out_;
    std::function<void()> flushIndex_;
};

}  // namespace orvel::host
