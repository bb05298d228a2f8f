/*
 * Checks SHA-256 in hex and Base64 in both directions against fixed vectors, then Base64 by round
 * trips. Strings are taken as raw bytes, zeros included. Decoding yields an optional, so refused
 * text differs from text that decodes to nothing.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/Sha256.h"

#include <gtest/gtest.h>

using namespace orvane::platform;

TEST(Sha256, KnownVectors) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room in a 64-byte block for the padding and the 8-byte length, so a
    // second block is hashed.
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hex(std::string("\0", 1)), "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d");
}

TEST(Base64, KnownVectorsAndRoundTrips) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain);
    }
    std::string every;
    for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
    // After groups of three, 255, 256 and 254 bytes leave 0, 1 and 2 over: no padding, == and =.
    for (std::size_t length : {255u, 256u, 254u}) {
        auto bytes = every.substr(0, length);
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << length;
    }
    // The bits 111110 111111 111100 are 62, 63 and 60, which reaches both + and /.
    EXPECT_EQ(base64Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, RejectsMalformedText) {
    const char* bad[] = {
        "Zg=",        // bad length
        "Zm9",        // bad length
        "Z===",       // too much padding
        "====",
        "Zg==Zm9v",   // padding in the middle
        "Zm=v",       // data after padding
        "Zm9v\n",     // line break
        "Zm9-",       // URL-safe alphabet
        "Zm 9",
    };
    for (const char* text : bad) EXPECT_FALSE(base64Decode(text).has_value()) << text;
}
