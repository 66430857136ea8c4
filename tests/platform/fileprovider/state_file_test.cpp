/*
 * Tests readStateFile and writeStateFile: the file is written with owner-only 0600 permissions,
 * and reading gives the decoded value or nullopt when the file or its folder is missing or the
 * content does not decode. A symlink or FIFO in the file's place throws an Error whose description
 * names the file.
 */
#include "platform/fileprovider/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/fileprovider/error.h"
#include "tests/support/temp_folder.h"

namespace orvel::fp {
namespace {

// Decoder that reads the "count" member; the "three" case below shows a wrong type makes
// readStateFile give nullopt rather than throw.
std::int64_t countOf(const json::Value& root) { return root.object().required("count").int64(); }

TEST(StateFile, IsWrittenPrivatelyAndReadBackOrNotAtAll) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / "state.json";
    EXPECT_EQ(readStateFile(file, countOf), std::nullopt) << "missing";
    // A missing parent folder is also nullopt, not an error.
    EXPECT_EQ(readStateFile(folder / "not-a-folder" / "state.json"), std::nullopt);

    writeStateFile(file, [](json::Writer& writer) { writer.beginObject().member("count", 3).endObject(); });
    EXPECT_EQ(readStateFile(file, countOf), 3);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // Masking with 0777 compares only the permission bits, not the file type.
    EXPECT_EQ(status.st_mode & 0777, 0600U);

    writeStateFile(file, "{\"count\": \"three\"}");
    EXPECT_EQ(readStateFile(file, countOf), std::nullopt) << "undecodable: written anew by its owner";
}

TEST(StateFile, AFileSomeoneElsePutInItsPlaceIsAnErrorNamingIt) {
    test::TempFolder folder;
    std::ofstream(folder / "real.json") << "{\"count\": 1}";
    // The link targets a valid file, so refusing it is about the link itself, not the content.
    std::filesystem::create_symlink(folder / "real.json", folder / "link.json");
    // Opening a FIFO for reading blocks until a writer appears; the test expects an error instead.
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    for (const char* name : {"link.json", "fifo.json"}) {
        try {
            static_cast<void>(readStateFile(folder / name, countOf));
            ADD_FAILURE() << name << " was read";
        } catch (const Error& error) {
            // value_or("") makes a missing description fail the search rather than throw.
            EXPECT_NE(error.localizedDescription().value_or("").find(name), std::string::npos) << name;
        }
    }
}

}  // namespace
}  // namespace orvel::fp
