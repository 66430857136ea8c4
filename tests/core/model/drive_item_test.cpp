/*
 * Checks JSON decoding and encoding of the service records: decodeFlexibleInt64 for integer fields
 * sent as numbers or decimal strings, DriveItem with its required and optional members, and the
 * page, usage, ticket and envelope records built from them. Each rejected input here is expected
 * to surface as json::DecodeError.
 */
#include <gtest/gtest.h>

#include "core/model/drive_item.h"
#include "core/model/flexible_int64.h"
#include "core/model/service_records.h"

namespace orvel {
namespace {

// Parses text as one JSON document and decodes its root as Record.
template <typename Record>
Record decode(std::string_view text) {
    return json::decodeDocument(text, [](const json::Value& value) { return Record::decode(value); });
}

std::int64_t flexible(std::string_view jsonValue) {
    return json::decodeDocument(jsonValue, [](const json::Value& value) { return decodeFlexibleInt64(value); });
}

struct FlexibleCase {
    std::string_view json;
    std::int64_t expected;
};

// Numeric strings may carry a sign. Floats truncate toward zero, so 12.9 gives 12, -12.9 gives -12
// and -0.5 gives 0, while 1.5e3 is exactly 1500.
TEST(FlexibleInt64, AcceptsIntegersTruncatedFloatsAndDecimalTexts) {
    const FlexibleCase cases[] = {
        {"123", 123},
        {"\"123\"", 123},
        {"\"+7\"", 7},
        {"\"-7\"", -7},
        {"12.9", 12},
        {"-12.9", -12},
        {"1.5e3", 1500},
        {"-0.5", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"\"-9223372036854775808\"", INT64_MIN},
        {"-9223372036854775808.0", INT64_MIN},
        // Beyond 64 bits an integer is the float it reads as, and -2^63 is in range.
        {"-9223372036854775809", INT64_MIN},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(flexible(text), expected) << text;
}

TEST(FlexibleInt64, RejectsEverythingElseWithADecodingError) {
    // Strings must be plain signed decimal integers in range, with no fraction, exponent or
    // spaces. 9.3e18 exceeds 2^63, about 9.22e18, so it is out of range as a float.
    const std::string_view rejected[] = {
        "\"12.5\"",
        "\" 12\"",
        "\"\"",
        "\"1e3\"",
        "\"9223372036854775808\"",
        "true",
        "{}",
        "[]",
        "null",
        // Floats outside [-2^63, 2^63), and integers above INT64_MAX which read as such floats.
        "1e300",
        "-1e300",
        "9223372036854775808",
        "18446744073709551615",
        "9.3e18",
        "123456789012345678901234567890",
    };
    for (std::string_view text : rejected) EXPECT_THROW(flexible(text), json::DecodeError) << text;
}

TEST(FlexibleInt64, NamesTheRejectedText) {
    try {
        flexible("\"12.5\"");
        FAIL();
    } catch (const json::DecodeError& error) {
        EXPECT_NE(std::string(error.what()).find("not an integer: 12.5"), std::string::npos) << error.what();
    }
}

TEST(DriveItem, MinimalObjectGetsDefaults) {
    // Only id, space, kind and name are given; size defaults to 0 and createdDate is empty.
    auto item = decode<DriveItem>(R"({"id":"a","space":"personal","kind":"file","name":"n"})");
    EXPECT_EQ(item, (DriveItem{.id = "a", .space = Space::personal, .kind = ItemKind::file, .name = "n"}));
    EXPECT_EQ(item.size, 0);
    EXPECT_FALSE(item.createdDate().has_value());
}

TEST(DriveItem, DecodesEveryFieldLenientlyAndIgnoresUnknownKeys) {
    auto item = decode<DriveItem>(R"({"id":"x","space":"shared","parentId":"p","kind":"folder","name":"Docs",
        "size":"42","mime":"text/plain","createdAt":1000.9,"updatedAt":1500,"trashedAt":"7","version":3,
        "role":"editor","owner":"a@b.c","createdBy":"Ann","extra":[1,2]})");
    // Fields in order: id, space, parentId, kind, name, size, mime, createdAt, updatedAt,
    // trashedAt, version, role, owner, createdBy. Here size came from a string and createdAt
    // 1000.9 was truncated.
    DriveItem expected{"x",      Space::shared, "p",  ItemKind::folder, "Docs", 42, "text/plain", 1000, 1500, 7, 3,
                       "editor", "a@b.c",       "Ann"};
    EXPECT_EQ(item, expected);
    EXPECT_TRUE(item.isTrashed());
    // updatedAt 1500 gives 1.5 seconds since 1970, so the timestamps count milliseconds.
    EXPECT_DOUBLE_EQ(secondsSince1970(item.updatedDate()), 1.5);
}

TEST(DriveItem, NullOptionalNumbersGiveTheirDefaults) {
    auto item = decode<DriveItem>(
        R"({"id":"a","space":"personal","kind":"file","name":"n","size":null,"parentId":null,"trashedAt":null})");
    EXPECT_EQ(item.size, 0);
    EXPECT_FALSE(item.parentId);
    EXPECT_FALSE(item.trashedAt);
}

TEST(DriveItem, RejectsBadRequiredMembers) {
    // Rejected in turn: a missing id, a capitalised space, an unknown kind, a missing name, a null
    // id, a boolean or out-of-range size, a numeric mime, and a root that is not an object.
    const std::string_view rejected[] = {
        R"({"space":"personal","kind":"file","name":"n"})",
        R"({"id":"a","space":"Personal","kind":"file","name":"n"})",
        R"({"id":"a","space":"personal","kind":"dir","name":"n"})",
        R"({"id":"a","space":"personal","kind":"file"})",
        R"({"id":null,"space":"personal","kind":"file","name":"n"})",
        R"({"id":"a","space":"personal","kind":"file","name":"n","size":true})",
        R"({"id":"a","space":"personal","kind":"file","name":"n","size":1e300})",
        R"({"id":"a","space":"personal","kind":"file","name":"n","mime":5})",
        R"(["not an object"])",
    };
    for (std::string_view text : rejected) EXPECT_THROW(decode<DriveItem>(text), json::DecodeError) << text;
}

TEST(DriveItem, EncodesOnlyPresentOptionalsAndRoundTrips) {
    DriveItem bare{.id = "a/b", .space = Space::personal, .kind = ItemKind::file, .name = "n"};
    // Keys come out in alphabetical order and the slash in the id is written as \/. size,
    // updatedAt and version are written even at 0, and absent optionals are left out.
    EXPECT_EQ(bare.encoded(),
              R"({"id":"a\/b","kind":"file","name":"n","size":0,"space":"personal","updatedAt":0,"version":0})");
    DriveItem full{"x", Space::shared, "p", ItemKind::folder, "Мой",    42,      "text/plain",
                   -5,  1500,          7,   INT64_MAX,        "editor", "a@b.c", "Ann"};
    // The full item's negative createdAt and INT64_MAX version must survive the round trip too.
    for (const DriveItem& item : {bare, full}) EXPECT_EQ(decode<DriveItem>(item.encoded()), item);
}

TEST(ServiceRecords, SyncPageDefaultsAndRequiresACursor) {
    // A numeric-string cursor is accepted. more defaults to false and items and deleted default to
    // empty, but the cursor itself is required.
    EXPECT_EQ(decode<SyncPage>(R"({"cursor":"42"})"), (SyncPage{42, false, {}, {}}));
    EXPECT_THROW(decode<SyncPage>("{}"), json::DecodeError);
    auto page = decode<SyncPage>(
        R"({"cursor":5,"more":true,"items":[{"id":"a","space":"personal","kind":"file","name":"n"}],"deleted":["b"]})");
    EXPECT_TRUE(page.more);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.deleted, std::vector<std::string>{"b"});
}

TEST(ServiceRecords, UsageNeedsBothCounts) {
    EXPECT_EQ(decode<Usage>(R"({"used":"1","quota":2})"), (Usage{1, 2}));
    EXPECT_THROW(decode<Usage>(R"({"used":1})"), json::DecodeError);
}

TEST(ServiceRecords, TicketsAndEnvelopesRequireTheirMembersAndUsableURLs) {
    const std::string item = R"({"id":"a","space":"personal","kind":"file","name":"n"})";
    auto upload = decode<UploadTicket>(R"({"item":)" + item + R"(,"url":"https://s.example/u?sig=1"})");
    // URLs are parsed into parts, so host and port are read directly; text that is not a URL fails
    // decoding.
    EXPECT_EQ(upload.url.host, "s.example");
    EXPECT_EQ(decode<ContentTicket>(R"({"key":"k","url":"https://s.example/c"})").key, "k");
    EXPECT_EQ(decode<ItemEnvelope>(R"({"item":)" + item + "}").item.id, "a");
    EXPECT_EQ(decode<SignedURL>(R"({"url":"http://127.0.0.1:8080/d"})").url.port, 8080);
    EXPECT_THROW(decode<SignedURL>(R"({"url":"not a url"})"), json::DecodeError);
    EXPECT_THROW(decode<ContentTicket>(R"({"url":"https://s.example/c"})"), json::DecodeError);
    // folder may be absent, and a page with only a role is rejected.
    auto list = decode<ListPage>(R"({"items":[],"role":"owner","folder":)" + item + "}");
    EXPECT_EQ(list.role, "owner");
    ASSERT_TRUE(list.folder.has_value());
    EXPECT_THROW(decode<ListPage>(R"({"role":"owner"})"), json::DecodeError);
}

}  // namespace
}  // namespace orvel
