/*
 * Checks that pathExtension returns only the text after the final dot of the final path component,
 * and an empty string when there is none.
 */
#include "common/files/path_extension.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(PathExtension, IsTheTextAfterTheLastDotOfTheLastComponent) {
    struct Case {
        const char* name;
        const char* extension;
    };
    // A leading dot or a trailing dot gives no extension, and a dot in a parent folder is ignored.
    // "folder.pkg/" still yields "pkg", so a trailing slash does not count as an empty last
    // component.
    const Case cases[] = {
        {"report.pdf", "pdf"}, {"archive.tar.gz", "gz"}, {"README", ""},         {".profile", ""}, {"trailing.", ""},
        {"dir.d/file", ""},    {"dir/file.TXT", "TXT"},  {"folder.pkg/", "pkg"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pathExtension(c.name), c.extension) << c.name;
}

}  // namespace
}  // namespace orvel
