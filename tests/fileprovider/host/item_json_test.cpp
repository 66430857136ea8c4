/*
 * Checks itemJSON against a whole expected object for a file, then field by field for a folder
 * with few fields set.
 */
#include "fileprovider/host/item_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvel::host {
namespace {

TEST(ItemJSON, ShowsWhatTheSystemKnowsOfAnItem) {
    fp::TemplateItem file;
    file.identifier = "42";
    file.parentIdentifier = "space.personal";
    file.name = "Отчёт/2024.txt";
    file.type = fp::ContentType::fromFilenameExtension("txt", fp::ContentType::data());
    file.capabilityBits = fp::Capability::reading | fp::Capability::renaming | fp::Capability::evicting;
    file.version = {"7", "7"};
    file.size = 1234;
    // A fractional second must keep its milliseconds in the printed time.
    file.modified = Date(std::chrono::duration<double>(1'709'647'629.25));

    const nlohmann::json shown = nlohmann::json::parse(itemJSON(file));
    // With both version parts equal, no metadataVersion field appears; the folder below, whose
    // parts differ, gets one.
    EXPECT_EQ(shown, nlohmann::json::parse(R"({
        "id": "42", "parent": "space.personal", "name": "Отчёт/2024.txt", "kind": "file",
        "type": "public.plain-text", "size": 1234, "version": "7", "modified": "2024-03-05T14:07:09.250Z",
        "capabilities": ["reading", "renaming", "evicting"]})"));

    fp::TemplateItem folder;
    folder.identifier = "space.shared";
    folder.type = fp::ContentType::folder();
    folder.version = {"fixed", "meta"};
    // A negative time, half a second before the epoch, must also print with its milliseconds.
    folder.created = Date(std::chrono::duration<double>(-0.5));
    const nlohmann::json shownFolder = nlohmann::json::parse(itemJSON(folder));
    EXPECT_EQ(shownFolder["kind"], "folder");
    EXPECT_EQ(shownFolder["metadataVersion"], "meta");
    EXPECT_EQ(shownFolder["created"], "1969-12-31T23:59:59.500Z");
    // Fields never set are left out rather than printed empty.
    EXPECT_FALSE(shownFolder.contains("size"));
    EXPECT_FALSE(shownFolder.contains("modified"));
}

}  // namespace
}  // namespace orvel::host
