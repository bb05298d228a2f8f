#include "platform/foundation/URLComponents.h"

#include <gtest/gtest.h>

using namespace orvane::platform;

TEST(URLComponents, SplitsLikeRFC3986) {
    auto url = URLComponents::parse("HTTPS://me:secret@Example.com:8080/a%20b//c/?x=1&y&z=%41#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "HTTPS");
    EXPECT_EQ(url->user, "me");
    EXPECT_EQ(url->password, "secret");
    EXPECT_EQ(url->host, "Example.com");
    EXPECT_EQ(url->port, "8080");
    EXPECT_EQ(url->path, "/a%20b//c/");
    EXPECT_EQ(url->percentDecodedPath(), "/a b//c/");
    EXPECT_EQ(url->fragment, "frag");
    EXPECT_EQ(url->queryItems(), (std::vector<URLQueryItem>{{"x", "1"}, {"y", std::nullopt}, {"z", "A"}}));

    auto bare = URLComponents::parse("https://example.com");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->user || bare->password || bare->port || bare->query || bare->fragment);
    EXPECT_EQ(bare->path, "");

    auto relative = URLComponents::parse("example.com/watch?v=1");
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->scheme || relative->host);

    auto literal = URLComponents::parse("http://[::1]:80/");
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->host, "[::1]");
    EXPECT_EQ(literal->port, "80");
}

TEST(URLComponents, RefusesWhatAURLCannotHold) {
    for (const char* text : {"https://exa mple.com/", "https://example.com/a b", "https://example.com/%zz", "https://example.com/%4",
                             "https://example.com/\xC3\xA9", "https://example.com:80a/", "1http://example.com/",
                             "https://[::1/", "https://example.com/<script>", "https://example.com/?q=a\"b"})
        EXPECT_FALSE(URLComponents::parse(text)) << text;
}
