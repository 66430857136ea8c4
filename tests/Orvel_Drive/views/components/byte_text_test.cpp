#include "Orvel_Drive/views/components/byte_text.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/Orvel_Drive/views/components/shipped_resources.h"

namespace orvel::app {
namespace {

struct ByteCase {
    std::int64_t bytes;
    const char* english;
    const char* russian;
    const char* azerbaijani;
};

// Russian puts a no-break space between number and unit and groups digits
// with it; Russian and Azerbaijani write a decimal comma; Azerbaijani groups
// with a full stop.
TEST(ByteText, BinaryUnitsFromKBToTBInEachLanguage) {
    const ByteCase cases[] = {
        {0, "0 KB", "0\u00a0КБ", "0 KB"},
        {1, "1 KB", "1\u00a0КБ", "1 KB"},  // not empty, so never "0 KB"
        {1536, "2 KB", "2\u00a0КБ", "2 KB"},
        {1023 * 1024, "1,023 KB", "1\u00a0023\u00a0КБ", "1.023 KB"},
        {1024 * 1024 - 1, "1 MB", "1\u00a0МБ", "1 MB"},  // 1023.999 KB shows as the next unit
        {1024 * 1024 * 3 / 2, "1.5 MB", "1,5\u00a0МБ", "1,5 MB"},
        {2'415'919'104, "2.25 GB", "2,25\u00a0ГБ", "2,25 GB"},
        {1024LL * 1024 * 1024 * 1024 * 1024, "1,024 TB", "1\u00a0024\u00a0ТБ", "1.024 TB"},  // nothing above TB
        {std::numeric_limits<std::int64_t>::max(), "8,388,608 TB", "8\u00a0388\u00a0608\u00a0ТБ", "8.388.608 TB"},
    };
    const LocalizationTable english = testing::shippedTable("en");
    const LocalizationTable russian = testing::shippedTable("ru");
    const LocalizationTable azerbaijani = testing::shippedTable("az");
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(byteText(c.bytes, english), c.english);
        EXPECT_EQ(byteText(c.bytes, russian), c.russian);
        EXPECT_EQ(byteText(c.bytes, azerbaijani), c.azerbaijani);
    }
}

}  // namespace
}  // namespace orvel::app
