#include "fileprovider/host/mount/replica_table.h"

#include <sys/stat.h>

#include <fstream>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace orvel::host {
namespace {

const fp::ItemIdentifier root(fp::rootContainer);

ReplicaEntry folder(const std::string& identifier, const std::string& parent, const std::string& name) {
    ReplicaEntry entry;
    entry.identifier = identifier;
    entry.parent = parent;
    entry.name = name;
    entry.isFolder = true;
    return entry;
}

ReplicaEntry file(const std::string& identifier, const std::string& parent, const std::string& name,
                  std::int64_t size = 0) {
    ReplicaEntry entry;
    entry.identifier = identifier;
    entry.parent = parent;
    entry.name = name;
    entry.size = size;
    entry.version = {"c1", "m1"};
    return entry;
}

std::vector<std::string> localNames(const std::vector<const ReplicaEntry*>& entries) {
    std::vector<std::string> names;
    for (const ReplicaEntry* entry : entries) names.push_back(entry->localName);
    return names;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Both spaces and a little tree, reported the way enumerating gives it.
class ReplicaTableTest : public ::testing::Test {
protected:
    ReplicaTable table;

    void SetUp() override {
        table.apply({folder("space.personal", root, "Personal"), folder("space.shared", root, "Shared"),
                     folder("docs", "space.personal", "Документы"), file("report", "docs", "Отчёт.txt", 31),
                     file("notes", "space.personal", "notes.md")});
    }
};

TEST_F(ReplicaTableTest, AnswersWhetherAReportChangedAnything) {
    // A listing that repeats what is known (local names are the table's own) changes nothing.
    EXPECT_FALSE(table.apply({file("report", "docs", "Отчёт.txt", 31), file("notes", "space.personal", "notes.md")},
                             {"never-known"}));
    EXPECT_TRUE(table.apply({file("report", "docs", "Отчёт.txt", 32)}));
    EXPECT_TRUE(table.apply({}, {"notes"}));
    EXPECT_TRUE(table.apply({file("new", "docs", "new.txt")}));
}

TEST_F(ReplicaTableTest, FindsItemsByPathAndPathsByItem) {
    EXPECT_EQ(table.findPath("")->identifier, root);
    EXPECT_EQ(table.findPath("Personal/Документы/Отчёт.txt")->identifier, "report");
    EXPECT_EQ(table.findPath("Personal/Документы/Отчёт.txt")->size, 31);
    EXPECT_EQ(table.findPath("Personal/missing"), nullptr);
    EXPECT_EQ(table.findPath("Personal/notes.md/below"), nullptr);
    EXPECT_EQ(table.pathOf("report"), std::filesystem::path("Personal/Документы/Отчёт.txt"));
    EXPECT_EQ(localNames(table.children(root)), (std::vector<std::string>{"Personal", "Shared"}));
    EXPECT_EQ(localNames(table.children("space.personal")), (std::vector<std::string>{"notes.md", "Документы"}));
}

TEST_F(ReplicaTableTest, AnItemWhoseParentIsUnknownWaitsForIt) {
    table.apply({file("late", "unseen", "late.txt")});
    EXPECT_EQ(table.pathOf("late"), std::nullopt);
    EXPECT_FALSE(table.pathMap().contains("late"));

    table.apply({folder("unseen", "space.shared", "Team")});
    EXPECT_EQ(table.pathOf("late"), std::filesystem::path("Shared/Team/late.txt"));
}

TEST_F(ReplicaTableTest, FollowsRenamesMovesAndDeletions) {
    ReplicaEntry renamed = file("notes", "space.personal", "todo.md");
    table.apply({renamed});
    EXPECT_EQ(table.findPath("Personal/notes.md"), nullptr);
    EXPECT_EQ(table.findPath("Personal/todo.md")->identifier, "notes");

    table.apply({file("report", "space.shared", "Отчёт.txt", 40)});
    EXPECT_EQ(table.pathOf("report"), std::filesystem::path("Shared/Отчёт.txt"));
    EXPECT_TRUE(table.children("docs").empty());

    // A deleted folder takes what it held with it.
    table.apply({file("inside", "docs", "a.txt")});
    table.apply({}, {"docs", "never-known"});
    EXPECT_EQ(table.find("docs"), nullptr);
    EXPECT_EQ(table.find("inside"), nullptr);
    EXPECT_EQ(localNames(table.children("space.personal")), (std::vector<std::string>{"todo.md"}));
}

TEST_F(ReplicaTableTest, AnItemReportedTwiceInOneReportIsWhereTheLaterSaysOnly) {
    table.apply({file("twice", "docs", "a.txt"), file("twice", "space.shared", "b.txt"),
                 file("notes", "docs", "notes.md"), file("notes", "space.personal", "notes.md")});
    EXPECT_EQ(table.pathOf("twice"), std::filesystem::path("Shared/b.txt"));
    EXPECT_EQ(localNames(table.children("docs")), (std::vector<std::string>{"Отчёт.txt"}));
    EXPECT_EQ(localNames(table.children("space.shared")), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(table.findPath("Personal/notes.md")->identifier, "notes");
    EXPECT_EQ(localNames(table.children("space.personal")), (std::vector<std::string>{"notes.md", "Документы"}));
}

TEST_F(ReplicaTableTest, ANewcomerWithTheSameNameNeverTakesAnExistingPath) {
    // "a-first" sorts before "notes": without stability it would take notes.md.
    table.apply({file("a-first", "space.personal", "notes.md")});
    EXPECT_EQ(table.findPath("Personal/notes.md")->identifier, "notes");
    EXPECT_EQ(table.findPath("Personal/notes (2).md")->identifier, "a-first");

    // Once the other goes, the newcomer keeps the path it was shown under.
    table.apply({}, {"notes"});
    EXPECT_EQ(table.findPath("Personal/notes (2).md")->identifier, "a-first");
}

TEST_F(ReplicaTableTest, TheRootCannotBeReplacedOrDeleted) {
    table.apply({file(root, "space.personal", "root.txt")}, {root});
    EXPECT_TRUE(table.findPath("")->isFolder);
    EXPECT_EQ(table.children(root).size(), 2u);
}

TEST_F(ReplicaTableTest, SurvivesARestartInAPrivateFileWithTheSameNames) {
    table.apply({file("a-first", "space.personal", "notes.md")});
    test::TempFolder folder;
    const std::filesystem::path stored = folder / "domain" / "host" / "replica.json";
    table.save(stored);
    EXPECT_EQ(modeOf(stored), 0600u);
    EXPECT_EQ(modeOf(stored.parent_path()), 0700u);

    const ReplicaTable loaded = ReplicaTable::load(stored);
    EXPECT_EQ(loaded.pathMap(), table.pathMap());
    EXPECT_EQ(*loaded.find("report"), *table.find("report"));
    EXPECT_EQ(loaded.findPath("Personal/notes (2).md")->identifier, "a-first");
}

TEST(ReplicaTable, StartsEmptyFromAMissingOrDamagedFile) {
    test::TempFolder folder;
    EXPECT_EQ(ReplicaTable::load(folder / "missing.json").size(), 1u);
    std::ofstream(folder / "damaged.json") << "{\"items\":[{\"id\":";
    EXPECT_EQ(ReplicaTable::load(folder / "damaged.json").size(), 1u);
}

// Items arrive, get renamed, move and go in a long random run: every item
// keeps one name of its own within its folder, found again by its path,
// and an item nothing happened to keeps the name it had.
TEST(ReplicaTable, NamesStayUniqueAndStableThroughManyChanges) {
    std::mt19937 random(7);
    const std::vector<std::string> folders{"space", "a", "b"};
    const std::vector<std::string> names{"x.txt", "x (2).txt", "y", "a/b", "y"};
    ReplicaTable table;
    table.apply({folder("space", root, "space"), folder("a", "space", "a"), folder("b", "space", "b")});
    for (int step = 0; step < 2000; ++step) {
        const std::string identifier = "i" + std::to_string(random() % 40);
        std::map<std::string, std::string> before;
        for (const std::string& parent : folders) {
            for (const ReplicaEntry* child : table.children(parent)) before[child->identifier] = child->localName;
        }
        if (random() % 5 == 0) {
            table.apply({}, {identifier});
        } else {
            table.apply({file(identifier, folders[random() % folders.size()], names[random() % names.size()], step)});
        }
        for (const std::string& parent : folders) {
            std::set<std::string> seen;
            for (const ReplicaEntry* child : table.children(parent)) {
                SCOPED_TRACE(child->identifier);
                EXPECT_TRUE(seen.insert(child->localName).second) << "a name is held twice in " << parent;
                EXPECT_EQ(table.findPath(*table.pathOf(child->identifier)), child);
                if (child->identifier != identifier && before.contains(child->identifier)) {
                    EXPECT_EQ(child->localName, before[child->identifier]) << "step " << step;
                }
            }
        }
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace orvel::host
