/*
 * Tests the JSON Writer and the Document reader. The writer builds compact text through chained
 * calls, escapes '/' and control bytes, and replaces each ill-formed UTF-8 sequence in keys and
 * values. Random and position-sweep tests check that its single pass gives the same result
 * wherever a byte stands. The reader is checked for telling absent from null, naming keys in
 * errors, reading integers beyond 64 bits, skipping a byte order mark and rejecting malformed
 * text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/json/json_reader.h"
#include "common/json/json_writer.h"
#include "common/text/unicode.h"

namespace orvel::json {
namespace {

TEST(JSONWriter, WritesCompactJSONWithEscapedSlashes) {
    Writer writer;
    writer.beginObject()
        .member("a", "x/y \"q\" \\ \n\t\x01")
        .key("b")
        .beginArray()
        .integer(-5)
        .boolean(true)
        .null()
        .endArray()
        .key("c")
        .beginObject()
        .endObject()
        .endObject();
    EXPECT_EQ(writer.text(), R"({"a":"x\/y \"q\" \\ \n\t\u0001","b":[-5,true,null],"c":{}})");
}

TEST(JSONWriter, KeepsValidUTF8AndReplacesInvalidBytes) {
    Writer valid;
    valid.string("Мой диск é 😀");
    EXPECT_EQ(valid.text(), "\"Мой диск é 😀\"");

    Writer invalid;
    invalid.string(
        std::string("a\xFF"
                    "b\xC3",
                    4));
    // The stray byte and the truncated sequence at the end each become one replacement character.
    EXPECT_EQ(invalid.text(),
              "\"a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\"");
    // The repaired output must itself parse, since the reader rejects invalid UTF-8 inside a
    // string.
    EXPECT_NO_THROW(static_cast<void>(Document::parse(invalid.text())));
}

// Escaping and the UTF-8 check share one pass: text written before an
// ill-formed sequence must not stay behind twice, and every kind of
// ill-formed sequence is replaced as a whole (its maximal subpart).
TEST(JSONWriter, ReplacesEachIllFormedSequenceInKeysAndValues) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases{
        {"after an escape", "a/\"\xFF", "\"a\\/\\\"\xEF\xBF\xBD\""},
        {"a truncated sequence at the end", "\xE2\x82", "\"\xEF\xBF\xBD\""},
        {"a truncated emoji before a letter", "\xF0\x9F\x98x\n", "\"\xEF\xBF\xBDx\\n\""},
        {"an overlong form", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a lone continuation byte between valid ones", "é\x80й", "\"é\xEF\xBF\xBDй\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        // The same text goes through both key and string after a plain member, so both paths are
        // covered with text already in the buffer.
        writer.beginObject().member("a", "b").key(c.text).string(c.text).endObject();
        EXPECT_EQ(writer.text(), "{\"a\":\"b\"," + c.written + ":" + c.written + "}");
    }
}

// Every text reads back as itself when it is valid UTF-8 (by simdjson's own
// validator) and as its repaired form otherwise.
TEST(JSONWriter, EveryTextReadsBackAsItsValidForm) {
    // The pieces mix ASCII, characters that need escapes, valid multi-byte characters and bytes
    // that cannot stand where they are placed. Random joins therefore make both valid and broken
    // sequences across piece boundaries.
    const std::vector<std::string> pieces{
        "a", "Z",    " ",    "/",    "\"",   "\\",   "\n",       "\x01",     "\x7F",     "é",        "Отчёт", "€",
        "😀", "\x80", "\xBF", "\xC2", "\xC1", "\xE0", "\xE0\x80", "\xED\xA0", "\xF0\x90", "\xF4\x90", "\xF5",  "\xFF",
    };
    // The fixed seed keeps all 20,000 rounds identical on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 20'000; ++round) {
        std::string text;
        // Each text has 0 to 23 pieces, so the empty text is included.
        for (std::size_t count = random() % 24; count > 0; --count) text += pieces[random() % pieces.size()];
        Writer writer;
        writer.string(text);
        // The expected value comes from the unicode module, so the writer's repair must match
        // toValidUTF8 exactly.
        const std::string expected = unicode::isValidUTF8(text) ? text : unicode::toValidUTF8(text);
        ASSERT_EQ(Document::parse(writer.text()).root().string(), expected) << writer.text();
    }
}

// Plain bytes are skipped a word at a time: a byte that needs escaping or a
// UTF-8 check is written the same wherever it stands in a long text.
TEST(JSONWriter, EveryByteIsWrittenTheSameWhereverItStands) {
    for (int byte = 0; byte < 256; ++byte) {
        Writer alone;
        alone.string(std::string(1, static_cast<char>(byte)));
        // Strips the surrounding quotes, keeping only how the single byte is written.
        const std::string escaped = alone.text().substr(1, alone.text().size() - 2);
        // With at from 0 to 16 the text is always 17 bytes, and the byte takes every position in
        // turn, first and last included.
        for (std::size_t at = 0; at < 17; ++at) {
            const std::string before(at, 'a'), after(16 - at, 'b');
            Writer writer;
            writer.string(before + static_cast<char>(byte) + after);
            ASSERT_EQ(writer.text(), "\"" + before + escaped + after + "\"") << "byte " << byte << " at " << at;
        }
    }
}

TEST(JSONWriter, WritesDoublesThatReadBackExactly) {
    // Whole numbers beyond the 64-bit integers included: in plain digits a
    // reader would take them for integers too large to hold.
    for (double value : {0.0, 1.5, -2.25, 1712345678.125, 1e21, 9223372036854775807.0, -9223372036854775808.0,
                         18446744073709551616.0, -1.8446744073709552e19, 1.5e300, 5e-324}) {
        Writer writer;
        writer.number(value);
        Document document = Document::parse(writer.text());
        // Exact equality, not nearness: the written digits must read back to the very same double.
        EXPECT_EQ(document.root().number(), value) << writer.text();
    }
    Writer nan;
    nan.number(std::numeric_limits<double>::quiet_NaN());
    // NaN has no JSON form and is written as null.
    EXPECT_EQ(nan.text(), "null");
}

TEST(JSONReader, DistinguishesAbsentNullAndPresent) {
    Document document = Document::parse(R"({"a":null,"b":"x","n":3})");
    Object object = document.root().object();
    // find reports a key holding null as present, while optional treats null the same as absence.
    EXPECT_TRUE(object.find("a").has_value());
    EXPECT_FALSE(object.optional("a").has_value());
    EXPECT_FALSE(object.find("missing").has_value());
    EXPECT_EQ(object.optionalString("b"), "x");
    EXPECT_EQ(object.optionalInt64("n"), 3);
    // required accepts null and returns a value whose isNull is true.
    EXPECT_TRUE(object.required("a").isNull());
}

TEST(JSONReader, ErrorsNameTheKey) {
    Document document = Document::parse(R"({"size":"x","count":1.5})");
    Object object = document.root().object();
    try {
        // A missing key must throw DecodeError whose message quotes the key.
        static_cast<void>(object.required("name"));
        FAIL();
    } catch (const DecodeError& error) {
        EXPECT_NE(std::string(error.what()).find("\"name\""), std::string::npos) << error.what();
    }
    try {
        // 1.5 is present but not an integer, and the error still names the key, not only the type.
        static_cast<void>(object.required("count").int64());
        FAIL();
    } catch (const DecodeError& error) {
        EXPECT_NE(std::string(error.what()).find("\"count\""), std::string::npos) << error.what();
    }
}

TEST(JSONReader, ReadsIntegersBeyond64BitsAsFloats) {
    // Other readers accept them, so an unread key holding one must not spoil the document.
    Document document =
        Document::parse(R"({"big":123456789012345678901234567890,"neg":-9223372036854775809,"max":9223372036854775807,)"
                        R"("umax":18446744073709551615,"text":"12345678901234567890123","f":1.5e-3,"e":2E+2})");
    Object object = document.root().object();
    // Too large for any 64-bit integer, the value reads as the nearest double and isInt64 is
    // false.
    EXPECT_DOUBLE_EQ(object.required("big").number(), 1.2345678901234568e29);
    EXPECT_FALSE(object.required("big").isInt64());
    // One below the smallest int64 also falls back to a double, here exactly -2^63.
    EXPECT_DOUBLE_EQ(object.required("neg").number(), -9223372036854775808.0);
    EXPECT_EQ(object.required("max").int64(), INT64_MAX);
    // The largest uint64 does not fit int64 but is still read as an unsigned integer.
    EXPECT_TRUE(object.required("umax").isUint64());
    // Digits inside quotes stay a string.
    EXPECT_EQ(object.requiredString("text"), "12345678901234567890123");
    EXPECT_DOUBLE_EQ(object.required("f").number(), 0.0015);
    EXPECT_DOUBLE_EQ(object.required("e").number(), 200);
}

TEST(JSONReader, SkipsALeadingByteOrderMark) {
    // The three leading bytes are the UTF-8 byte order mark and are skipped before the object.
    Document document = Document::parse("\xEF\xBB\xBF{\"a\":1}");
    EXPECT_EQ(document.root().object().required("a").int64(), 1);
}

TEST(JSONReader, RejectsMalformedDocuments) {
    // Each of these throws DecodeError: empty text, an unclosed object, a missing value, a bare
    // word, trailing text, invalid UTF-8 in a string, an exponent that overflows a double, a lone
    // minus and a leading zero.
    for (std::string_view text : {"", "{", "{\"a\":}", "nope", "{\"a\":1} x", "\"\xFF\"", "[1e400]", "[-]", "[01]"}) {
        EXPECT_THROW(static_cast<void>(Document::parse(text)), DecodeError) << text;
    }
}

}  // namespace
}  // namespace orvel::json
