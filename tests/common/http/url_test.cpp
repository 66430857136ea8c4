/*
 * Checks URL::parse, which splits an absolute URL into scheme, host, port, path, query and
 * fragment. It also checks the percent and form decoders. Scheme and host come back lower-cased,
 * while origin() keeps the text as written.
 */
#include <gtest/gtest.h>

#include "common/http/percent_encoding.h"
#include "common/http/url.h"

namespace orvel {
namespace {

TEST(URL, SplitsAbsoluteURLs) {
    auto url = URL::parse("HTTPS://Drive.Example:8443/base/path?x=1&y=2#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "drive.example");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/base/path");
    EXPECT_EQ(url->query, "x=1&y=2");
    EXPECT_EQ(url->fragment, "top");
    EXPECT_EQ(url->origin(), "HTTPS://Drive.Example:8443");

    auto bare = URL::parse("http://127.0.0.1");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "");
    // An absent port or query is an empty optional, unlike the path, which is an empty string.
    EXPECT_FALSE(bare->port);
    EXPECT_FALSE(bare->query);
    EXPECT_TRUE(URL::parse("http://[::1]:80/x"));
}

TEST(URL, RejectsWhatIsNotAnAbsoluteURLWithAHost) {
    // Covers a missing scheme or host, a port of 0, 99999 or with letters, spaces in the host or
    // path, a non-ASCII host, and a scheme that starts with a digit.
    for (std::string_view text : {"", "drive", "/relative/path", "mailto:a@b.c", "https://", "https:///x",
                                  "https://host:0/", "https://host:99999/", "https://host:12ab/", "https://ho st/",
                                  "https://host/a b", "https://hóst/", "1http://host/"}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
}

TEST(URLBuilding, FormDecodingReadsAPlusAsASpaceWherePercentDecodingKeepsIt) {
    struct Case {
        std::string_view text;
        std::optional<std::string> percent;
        std::optional<std::string> form;
    };
    // %2B and %2b both decode to '+', so only a literal '+' tells the two decoders apart.
    const Case cases[] = {
        {"a+b", "a+b", "a b"},
        {"%2B+%2b", "+++", "+ +"},
        {"a%20b+c", "a b+c", "a b c"},
        {"%C3%A9+", "é+", "é "},
        {"", "", ""},
        {"+%2", std::nullopt, std::nullopt},
        {"%zz+", std::nullopt, std::nullopt},
        {"%FF", std::nullopt, std::nullopt},
    };
    // A truncated escape, non-hex digits and a byte that is not valid UTF-8 make both decoders
    // return nullopt.
    for (const auto& c : cases) {
        EXPECT_EQ(percentDecoded(c.text), c.percent) << c.text;
        EXPECT_EQ(formDecoded(c.text), c.form) << c.text;
    }
}

}  // namespace
}  // namespace orvel
