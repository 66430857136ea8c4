/*
 * Tests a domain registry through a fixture that supplies `registry`, a second handle
 * `otherProgram` whose changes the first sees and the reverse, a registered `drive` domain, and
 * `manager()` and `folder()` for it. The tests check that add and remove through either handle
 * show up in both listings. They check that identifiers unfit for a folder name are refused with
 * invalidName, and that removal makes any held manager fail with domainNotFound. They also check
 * that removal in preserveDirtyUserData mode moves the dirty files under
 * container/FileProvider/preserved and returns that folder, and that a domain added again starts
 * from default state.
 */
#include "platform/fileprovider/domain_registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/fileprovider/domain_fixture.h"

namespace orvel::fp::test {
namespace {

// Parent folders are created first because std::ofstream does not create directories and would
// leave the file unwritten.
void writeFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Reads the whole file byte for byte; a file that cannot be opened yields an empty string, not an
// error.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using DomainRegistryTest = DomainFixture;

TEST_F(DomainRegistryTest, AddedDomainsAreListedByIdentifierUntilRemoved) {
    const Domain second{"a.second_domain-2", "Second"};
    registry.add(second);
    EXPECT_EQ(otherProgram.domains(), (std::vector<Domain>{second, drive}));

    // Same identifier with a new display name replaces the entry in place, so the listing stays
    // two long.
    const Domain renamed{drive.identifier, "Orvel Drive (work)"};
    otherProgram.add(renamed);
    EXPECT_EQ(registry.domains(), (std::vector<Domain>{second, renamed}));

    registry.remove(second);
    EXPECT_EQ(otherProgram.domains(), (std::vector<Domain>{renamed}));
    // After removal, manager() gives an empty optional for the removed domain but still gives one
    // for the remaining domain.
    EXPECT_FALSE(otherProgram.manager(second).has_value());
    EXPECT_TRUE(otherProgram.manager(drive).has_value());
}

TEST_F(DomainRegistryTest, AddingARegisteredDomainAgainKeepsItsState) {
    // A disconnect and one enumerator signal are recorded before the repeated add, which must
    // reset neither.
    manager().disconnect("Paused", DisconnectOption::temporary);
    manager().signalEnumerator(workingSetContainer);
    registry.add(drive);
    EXPECT_FALSE(manager().isConnected());
    EXPECT_EQ(manager().signalCount(workingSetContainer), 1);
}

TEST_F(DomainRegistryTest, IdentifiersThatCannotNameAFolderAreRefused) {
    const std::vector<std::string> refused = {
        "", ".", "..", "a/b", "../x", "a b", "ü", std::string("a\0b", 3), "a\nb", std::string(256, 'a')};
    for (const std::string& identifier : refused) {
        const Domain domain{identifier, "Name"};
        SCOPED_TRACE(identifier);
        EXPECT_EQ(errorOf([&] { registry.add(domain); }), invalidName);
        // remove must report invalidName rather than domainNotFound, so the name check runs before
        // any lookup; the optional it returns is discarded.
        EXPECT_EQ(errorOf([&] { static_cast<void>(registry.remove(domain, DomainRemovalMode::removeAll)); }),
                  invalidName);
        EXPECT_FALSE(registry.manager(domain).has_value());
    }
    EXPECT_EQ(registry.domains(), (std::vector<Domain>{drive}));

    // "..." is accepted although "." and ".." are not, and 255 bytes is still a valid length.
    for (const std::string& identifier : std::vector<std::string>{"...", "A-z_0.9", std::string(255, 'a')}) {
        registry.add(Domain{identifier, "Name"});
        // Lookup goes by identifier alone, so an empty display name still finds the domain.
        EXPECT_TRUE(registry.manager(Domain{identifier, ""}).has_value()) << identifier;
    }
}

TEST_F(DomainRegistryTest, RemovingADomainThatIsNotRegisteredFails) {
    const Domain unknown{"never-added", "Never"};
    EXPECT_EQ(errorOf([&] { registry.remove(unknown); }), domainNotFound);
    // A failed removal must not create a folder for the unknown identifier.
    EXPECT_FALSE(std::filesystem::exists(registry.domainsFolder() / unknown.identifier));

    registry.remove(drive);
    EXPECT_EQ(errorOf([&] { otherProgram.remove(drive); }), domainNotFound);
}

TEST_F(DomainRegistryTest, EveryCallOfAManagerFailsOnceItsDomainIsRemoved) {
    // The copy is taken while the domain is registered and outlives the removal made through the
    // other handle.
    DomainManager held = manager();
    otherProgram.remove(drive);

    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"signalEnumerator", [&] { held.signalEnumerator(workingSetContainer); }},
        {"temporaryDirectoryURL", [&] { static_cast<void>(held.temporaryDirectoryURL()); }},
        {"disconnect", [&] { held.disconnect("Paused", 0); }},
        {"reconnect", [&] { held.reconnect(); }},
        {"signalErrorResolved", [&] { held.signalErrorResolved(Error::fileProvider(-1000)); }},
        {"userVisibleURL", [&] { static_cast<void>(held.userVisibleURL(rootContainer)); }},
        {"globalProgress", [&] { static_cast<void>(held.globalProgress(FileOperationKind::uploading)); }},
        {"isConnected", [&] { static_cast<void>(held.isConnected()); }},
        {"takeResolvedErrors", [&] { static_cast<void>(held.takeResolvedErrors()); }},
        {"signalCount", [&] { static_cast<void>(held.signalCount(workingSetContainer)); }},
        {"setMountPoint", [&] { held.setMountPoint("/mnt/drive"); }},
        {"writeGlobalProgress", [&] { held.writeGlobalProgress({}, {}); }},
        {"purgeTemporaryFiles", [&] { static_cast<void>(held.purgeTemporaryFiles(std::chrono::hours(1))); }},
    };
    // Every entry, readers and writers alike, must throw domainNotFound; streaming the name makes
    // a failing entry identify itself.
    for (const auto& [name, call] : calls) EXPECT_EQ(errorOf(call), domainNotFound) << name;

    EXPECT_FALSE(registry.manager(drive).has_value());
    EXPECT_FALSE(registry.manager(Domain{"never-added", ""}).has_value());
}

TEST_F(DomainRegistryTest, PreservingRemovalMovesTheDirtyFilesOutAndAnswersWhere) {
    writeFile(folder().dirtyFolder() / "report.txt", "unsent edit");
    // A nested folder with a Cyrillic name shows subfolders and non-ASCII names are moved intact.
    writeFile(folder().dirtyFolder() / "Мой диск" / "notes.md", "new file");
    // Requesting the temporary directory before removal lets the test see that removal clears the
    // temporary folder as well as the dirty one.
    static_cast<void>(manager().temporaryDirectoryURL());

    std::optional<std::filesystem::path> kept = registry.remove(drive, DomainRemovalMode::preserveDirtyUserData);

    ASSERT_TRUE(kept.has_value());
    // Only the parent is checked; the preserved folder's own name is left to the registry.
    EXPECT_EQ(kept->parent_path(), container / "FileProvider" / "preserved");
    EXPECT_EQ(readFile(*kept / "report.txt"), "unsent edit");
    EXPECT_EQ(readFile(*kept / "Мой диск" / "notes.md"), "new file");
    EXPECT_FALSE(std::filesystem::exists(folder().dirtyFolder()));
    EXPECT_FALSE(std::filesystem::exists(folder().temporaryFolder()));
    EXPECT_TRUE(registry.domains().empty());

    // A second removal at the same second keeps its own folder.
    registry.add(drive);
    writeFile(folder().dirtyFolder() / "report.txt", "second edit");
    // A stray empty folder already in preserved must not stop the second removal from getting a
    // folder of its own.
    std::filesystem::create_directories(container / "FileProvider" / "preserved" / "empty");
    std::optional<std::filesystem::path> second = registry.remove(drive, DomainRemovalMode::preserveDirtyUserData);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *kept);
    EXPECT_EQ(readFile(*second / "report.txt"), "second edit");
    EXPECT_EQ(readFile(*kept / "report.txt"), "unsent edit");
}

TEST_F(DomainRegistryTest, RemovalKeepsNothingWhenThereAreNoDirtyFilesOrTheyAreNotWanted) {
    // With no dirty folder at all there is nothing to keep, so the result is nullopt.
    EXPECT_EQ(registry.remove(drive, DomainRemovalMode::preserveDirtyUserData), std::nullopt);

    registry.add(drive);
    std::filesystem::create_directories(folder().dirtyFolder());
    // An empty dirty folder also counts as nothing to keep.
    EXPECT_EQ(registry.remove(drive, DomainRemovalMode::preserveDirtyUserData), std::nullopt);

    registry.add(drive);
    writeFile(folder().dirtyFolder() / "report.txt", "unsent edit");
    // removeAll discards dirty files even when they exist.
    EXPECT_EQ(registry.remove(drive, DomainRemovalMode::removeAll), std::nullopt);

    registry.add(drive);
    writeFile(folder().dirtyFolder() / "report.txt", "unsent edit");
    // remove with no mode keeps nothing either, as the checks below show: no dirty folder and no
    // preserved folder at all.
    registry.remove(drive);

    EXPECT_FALSE(std::filesystem::exists(folder().dirtyFolder()));
    EXPECT_FALSE(std::filesystem::exists(container / "FileProvider" / "preserved"));
}

TEST_F(DomainRegistryTest, ADomainAddedAfterRemovalStartsAfresh) {
    DomainManager before = manager();
    // Each kind of per-domain state is set before removal so the re-added domain can be seen to
    // drop all of it.
    before.signalEnumerator(workingSetContainer);
    before.disconnect("Paused", DisconnectOption::temporary);
    before.signalErrorResolved(Error::fileProvider(FileProviderCode::notAuthenticated));
    before.setMountPoint("/home/user/Orvel Drive");
    before.writeGlobalProgress({.totalBytes = 10}, {});
    registry.remove(drive);

    registry.add(drive);
    DomainManager after = manager();
    EXPECT_EQ(after.state(), (DomainState{.displayName = "Orvel Drive", .registered = true}));
    EXPECT_EQ(after.signalCount(workingSetContainer), 0);
    // A total of 0 shows the progress written with totalBytes 10 was discarded.
    EXPECT_EQ(after.globalProgress(FileOperationKind::uploading)->totalUnitCount(), 0);
}

TEST_F(DomainRegistryTest, AStateFileThatCannotBeReadCountsAsNotRegisteredUntilAddedAgain) {
    // A truncated JSON state file makes the domain count as unregistered instead of throwing.
    writeFile(folder().stateFile(), "{\"registered\":");
    EXPECT_TRUE(registry.domains().empty());
    EXPECT_FALSE(registry.manager(drive).has_value());

    // Adding writes a fresh state file, after which the domain is listed again.
    registry.add(drive);
    EXPECT_EQ(registry.domains(), (std::vector<Domain>{drive}));
}

}  // namespace
}  // namespace orvel::fp::test
