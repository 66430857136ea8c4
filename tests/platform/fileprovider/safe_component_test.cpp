/*
 * Tests safeComponent, which turns any byte string into one usable path component. Slashes, NUL
 * and control bytes become '_', empty becomes "_", "." and ".." get a leading '_' while "..." is
 * kept, and the result is cut to at most 255 bytes without splitting a UTF-8 character.
 */
#include "platform/fileprovider/safe_component.h"

#include <gtest/gtest.h>

namespace orvel::fp {
namespace {

TEST(SafeComponent, MakesEveryNameAUsablePathComponent) {
    struct Case {
        std::string name;
        std::string safe;
    };
    // DEL (0x7F) is replaced like the other control bytes, and 300 'x's are cut to 255.
    const Case cases[] = {
        {"Отчёт.pdf", "Отчёт.pdf"},
        {"", "_"},
        {".", "_."},
        {"..", "_.."},
        {"...", "..."},
        {"a/b", "a_b"},
        {"/", "_"},
        {std::string("a\0b", 3), "a_b"},
        {"tab\there\nnew\x7F", "tab_here_new_"},
        {std::string(300, 'x'), std::string(255, 'x')},
        // 254 ASCII bytes, then a two-byte letter that would straddle the limit.
        {std::string(254, 'x') + "é", std::string(254, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safeComponent(c.name), c.safe);
    }
}

// Invalid UTF-8 (stray 0x80 continuation bytes, a lone 0xC3 lead byte, 0xFF) could leave an empty
// name, "." or ".." after trimming or dropping, so only those invariants and the length and slash
// rules are checked, not exact output.
TEST(SafeComponent, NeverGivesAnEmptyNameOrAFolderReferenceForAnyBytes) {
    const std::string stray(300, '\x80');
    const std::string hostile[] = {
        stray,
        ".." + stray,
        "..." + stray,
        "." + stray,
        std::string(254, '.') + "\xC3",
        std::string(2, '.') + std::string(253, '\x80') + "x",
        std::string(255, '\xFF') + "x",
    };
    for (const std::string& name : hostile) {
        const std::string safe = safeComponent(name);
        SCOPED_TRACE(safe);
        EXPECT_FALSE(safe.empty());
        EXPECT_NE(safe, ".");
        EXPECT_NE(safe, "..");
        EXPECT_LE(safe.size(), 255U);
        EXPECT_EQ(safe.find('/'), std::string::npos);
    }
}

}  // namespace
}  // namespace orvel::fp
