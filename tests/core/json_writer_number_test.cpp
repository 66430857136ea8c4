#include <gtest/gtest.h>

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

namespace orvel::json {
namespace {

// Every finite double the writer emits must read back as the same double,
// whole numbers far beyond the 64-bit integers included.
TEST(JsonWriterNumber, FiniteDoublesReadBackUnchanged) {
    const double values[] = {0.0,
                             1.5,
                             1700000000.125,
                             9223372036854775807.0,
                             -9223372036854775808.0,
                             18446744073709551616.0,
                             -1.8446744073709552e19,
                             1e20,
                             1.5e300,
                             5e-324,
                             -123456789012345678901234.0};
    for (double value : values) {
        std::string text = Writer().number(value).take();
        double read = Document::parse(text).root().number();
        EXPECT_EQ(read, value) << text;
    }
}

}  // namespace
}  // namespace orvel::json
