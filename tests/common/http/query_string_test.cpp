/*
 * Checks form and query encoding of ordered key/value pairs. Spaces become %20, reserved and
 * non-ASCII characters are percent-encoded as UTF-8 bytes, and pairs are joined with '&' in the
 * given order.
 */
#include "common/http/query_string.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FormEncoding, EncodesPairsInOrder) {
    EXPECT_EQ(formEncoded({{"a b", "x+y/z~"}}), "a%20b=x%2By%2Fz~");
    EXPECT_EQ(formEncoded({{"k", ""}}), "k=");
    EXPECT_EQ(formEncoded({{"a", "1"}, {"b", "é"}}), "a=1&b=%C3%A9");
    EXPECT_EQ(formEncoded({}), "");
}

TEST(QueryString, KeepsURLSeparatorsOnlyWhenAsked) {
    const QueryItems items{{"redirect_uri", "http://127.0.0.1:8/callback"}, {"scope", "a b+c"}};
    EXPECT_EQ(queryString(items), "redirect_uri=http%3A%2F%2F127.0.0.1%3A8%2Fcallback&scope=a%20b%2Bc");
    // With URLSeparators::kept, ':' and '/' stay literal while spaces and '+' are still encoded.
    EXPECT_EQ(queryString(items, URLSeparators::kept), "redirect_uri=http://127.0.0.1:8/callback&scope=a%20b%2Bc");
}

}  // namespace
}  // namespace orvel
