/*
 * Tests of SyncAnchor, a pair of personal and shared cursors. It has a text form ("v1:p=..;s=..")
 * written by description and data and read by fromData, a JSON form with integer "personal" and
 * "shared" fields, and advanced, which replaces one space's cursor. The parsing table fixes
 * exactly which texts fromData accepts.
 */
#include <gtest/gtest.h>

#include "core/sync/sync_anchor.h"

namespace orvel {
namespace {

TEST(SyncAnchor, TextFormRoundTrips) {
    EXPECT_EQ(SyncAnchor::zero.description(), "v1:p=0;s=0");
    EXPECT_EQ(SyncAnchor::fromData(SyncAnchor::zero.data()), SyncAnchor::zero);
    // Both cursors round-trip at zero and at INT64_MAX.
    for (SyncAnchor anchor : {SyncAnchor{12, 34}, SyncAnchor{INT64_MAX, 0}, SyncAnchor{0, INT64_MAX}}) {
        EXPECT_EQ(SyncAnchor::fromData(anchor.data()), anchor);
    }
    // A negative cursor still prints, but the text is not an anchor.
    SyncAnchor negative{-1, 0};
    EXPECT_EQ(negative.description(), "v1:p=-1;s=0");
    EXPECT_FALSE(SyncAnchor::fromData(negative.data()));
}

struct AnchorText {
    std::string_view text;
    std::optional<SyncAnchor> expected;
};

TEST(SyncAnchor, ParsesStrictly) {
    // The cases show what fromData accepts: fields in either order, empty segments, a trailing
    // ';', a leading '+', leading zeros, "-0", and a repeated key, which keeps its last value. It
    // rejects a missing field, an unknown key, another version or prefix case, non-digits, spaces,
    // 9223372036854775808 (one above INT64_MAX) and trailing non-UTF-8 bytes.
    const AnchorText cases[] = {
        {"v1:p=12;s=34", SyncAnchor{12, 34}},
        {"v1:s=34;p=12", SyncAnchor{12, 34}},
        {"v1:p=12;s=34;", SyncAnchor{12, 34}},
        {"v1:p=+5;s=007", SyncAnchor{5, 7}},
        {"v1:;p=1;;s=2;", SyncAnchor{1, 2}},
        {"v1:p=1;p=2;s=3", SyncAnchor{2, 3}},
        {"v1:==p=1;s=2", SyncAnchor{1, 2}},
        {"v1:p=-0;s=0", SyncAnchor{0, 0}},
        {"v1:p=12", std::nullopt},
        {"v2:p=1;s=1", std::nullopt},
        {"V1:p=1;s=2", std::nullopt},
        {"v1:", std::nullopt},
        {"v1:;;", std::nullopt},
        {"", std::nullopt},
        {"v1:p=1;s=2;x=3", std::nullopt},
        {"v1:p=-1;s=0", std::nullopt},
        {"v1:p=1.5;s=0", std::nullopt},
        {"v1:p=;s=1", std::nullopt},
        {"v1:p;s=1", std::nullopt},
        {"v1:p=1=2;s=1", std::nullopt},
        {"v1:p= 1;s=1", std::nullopt},
        {"v1:p=9223372036854775808;s=1", std::nullopt},
        {"v1:p=1;s=2\xFF", std::nullopt},
        {"v1:P=1;s=2", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SyncAnchor::fromData(text), expected) << text;
}

TEST(SyncAnchor, AdvancesOnlyForward) {
    SyncAnchor anchor{7, 1};
    // A personal value of 5, below the current 7, leaves the anchor unchanged. A shared value of
    // 5, above the current 1, is taken.
    EXPECT_EQ(anchor.advanced(Space::personal, 5), (SyncAnchor{7, 1}));
    EXPECT_EQ(anchor.advanced(Space::shared, 5), (SyncAnchor{7, 5}));
    // operator[] by Space returns a writable cursor.
    anchor[Space::shared] = 9;
    EXPECT_EQ(anchor.shared, 9);
}

// A quoted "3" and a missing "shared" both throw DecodeError. Encoding writes personal before
// shared, with no spaces.
TEST(SyncAnchor, JSONFormRequiresIntegers) {
    auto decode = [](std::string_view text) {
        return json::decodeDocument(text, [](const json::Value& value) { return SyncAnchor::decode(value); });
    };
    EXPECT_EQ(decode(R"({"personal":3,"shared":4})"), (SyncAnchor{3, 4}));
    EXPECT_THROW(decode(R"({"personal":"3","shared":4})"), json::DecodeError);
    EXPECT_THROW(decode(R"({"personal":3})"), json::DecodeError);
    json::Writer writer;
    SyncAnchor{3, 4}.encode(writer);
    EXPECT_EQ(writer.text(), R"({"personal":3,"shared":4})");
}

}  // namespace
}  // namespace orvel
