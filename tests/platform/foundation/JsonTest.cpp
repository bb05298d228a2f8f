/*
 * Checks the rules by which values pass to and from JSON: strict types, null read as missing,
 * stable field order, and text forms for UUIDs and bytes. A small sample type takes the path of a
 * real one, from parsed text through an object reader to a struct and back through a writer to
 * dumped text. Bad input is expected to surface as a decoding error, whether the syntax, the type
 * or the nesting is at fault. Values that JSON cannot hold fail on the way out with an encoding
 * error instead.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvane::platform;
using namespace orvane::platform::json;

namespace {
// Holds one field of each kind: required, optional, and defaulted. The defaulted equality lets a
// round trip be compared as a whole.
struct Sample {
    std::string name;
    std::optional<double> level;
    std::int64_t count = 0;
    bool operator==(const Sample&) const = default;

    static Sample fromJSON(const Json& json) {
        ObjectReader r(json, "Sample");
        // A missing name throws, a missing level becomes nullopt and a missing count becomes 0.
        return Sample{r.required<std::string>("name"), r.optional<double>("level"), r.value<std::int64_t>("count", 0)};
    }
    Json toJSON() const {
        return ObjectWriter("Sample").set("name", name).setOptional("level", level).set("count", count).take();
    }
};
} // namespace

TEST(JsonConventions, StrictTypesTable) {
    struct Case {
        const char* text;
        bool intOK, doubleOK, boolOK, stringOK;
    };
    const Case cases[] = {
        {"1", true, true, false, false},
        {"-9223372036854775808", true, true, false, false},
        {"9223372036854775807", true, true, false, false},
        {"9223372036854775808", false, true, false, false},   // beyond int64
        {"2.0", true, true, false, false},                    // a whole double is an integer
        {"1.5", false, true, false, false},
        {"1e300", false, true, false, false},
        {"true", false, false, true, false},
        {"\"1\"", false, false, false, true},
        {"[]", false, false, false, false},
        {"{}", false, false, false, false},
    };
    for (const auto& c : cases) {
        Json v = parse(c.text);
        // Turns a throw into false. Another exception type is not caught, so it fails the test
        // instead of passing as a refusal.
        auto ok = [&](auto read) {
            try {
                read();
                return true;
            } catch (const DecodingError&) {
                return false;
            }
        };
        EXPECT_EQ(ok([&] { decodeInt64(v, "v"); }), c.intOK) << c.text;
        EXPECT_EQ(ok([&] { decodeDouble(v, "v"); }), c.doubleOK) << c.text;
        EXPECT_EQ(ok([&] { decodeBool(v, "v"); }), c.boolOK) << c.text;
        EXPECT_EQ(ok([&] { decodeString(v, "v"); }), c.stringOK) << c.text;
    }
    // 3000000000 fits in 64 bits but not in a 32-bit int, so the narrower read must refuse it
    // rather than wrap.
    EXPECT_THROW(decode<int>(parse("3000000000")), DecodingError);
}

TEST(JsonConventions, NullReadsAsMissingAndUnknownKeysAreIgnored) {
    auto a = Sample::fromJSON(parse(R"({"name":"x","level":null,"count":null,"extra":[1,2]})"));
    EXPECT_EQ(a, (Sample{"x", std::nullopt, 0}));
    EXPECT_THROW(Sample::fromJSON(parse(R"({"name":null})")), DecodingError);
    // A default stands in for a missing or null value, not for one of the wrong type.
    EXPECT_THROW(Sample::fromJSON(parse(R"({"name":"x","count":"3"})")), DecodingError);
    EXPECT_THROW(Sample::fromJSON(parse("[]")), DecodingError);
}

TEST(JsonConventions, WriterKeepsFieldOrderLeavesOutAbsentAndRefusesNonFinite) {
    EXPECT_EQ(dump(Sample{"x", std::nullopt, 2}.toJSON()), R"({"name":"x","count":2})");
    EXPECT_EQ(dump(Sample{"x", 0.5, 2}.toJSON()), R"({"name":"x","level":0.5,"count":2})");
    // JSON has no number for NaN or infinity, so the writer throws rather than put something else
    // in its place.
    EXPECT_THROW(Sample({"x", std::nan(""), 0}).toJSON(), EncodingError);
    EXPECT_THROW(Sample({"x", std::numeric_limits<double>::infinity(), 0}).toJSON(), EncodingError);
    // -1.25 is exact in binary, and the name goes beyond ASCII, so the round trip can be compared
    // for equality.
    Sample round{"ü ☃", -1.25, -7};
    EXPECT_EQ(Sample::fromJSON(parse(dump(round.toJSON()))), round);
}

TEST(JsonConventions, DatesUUIDsAndBytes) {
    EXPECT_EQ(decodeDate(parse("1.5"), "d"), Date(1.5));
    EXPECT_EQ(decodeDate(parse("700000000"), "d"), Date(700000000));
    auto id = decodeUUID(parse(R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")"), "id");
    // The UUID was read in lower case and is written in upper case.
    EXPECT_EQ(encode(id), Json("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_THROW(decodeUUID(parse(R"("not-a-uuid")"), "id"), DecodingError);
    EXPECT_EQ(encode(Bytes{"hi!"}), Json("aGkh"));
    EXPECT_EQ(decodeBytes(parse(R"("aGkh")"), "b"), Bytes{"hi!"});
    EXPECT_THROW(decodeBytes(parse(R"("a*kh")"), "b"), DecodingError);
    EXPECT_THROW(parse("{"), DecodingError);
}

TEST(JsonConventions, NestingBeyondTheLimitIsRefusedAsMalformed) {
    // For example, arrays(3, "1") gives [[[1]]].
    auto arrays = [](int depth, std::string_view inner = "") {
        return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
    };
    auto objects = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"a":)";
        return text + "1" + std::string(depth, '}');
    };
    // Follows the first child down and stops at a scalar or an empty container, so an empty
    // innermost one is not counted: [[1]] gives 2, but [[]] gives 1.
    auto depthOf = [](const Json& value) {
        int depth = 0;
        for (const Json* v = &value; v->is_structured() && !v->empty(); v = &v->front()) ++depth;
        return depth;
    };

    EXPECT_EQ(depthOf(parse(arrays(maximumDepth, "1"))), maximumDepth);
    EXPECT_EQ(depthOf(parse(objects(maximumDepth))), maximumDepth);
    // Brackets in strings, escaped quotes included, are text; siblings do not add up.
    std::string brackets(2 * maximumDepth, '[');
    // The inner text is itself an array, which brings the depth to exactly the limit. A scan that
    // took the escaped quote for the string's end would count the three braces after it and refuse
    // the text.
    Json quoted = parse(arrays(maximumDepth - 1, R"([")" + brackets + R"(\"{{{"])"));
    EXPECT_EQ(depthOf(quoted), maximumDepth);
    EXPECT_EQ(quoted.flatten().front(), brackets + "\"{{{");
    std::string siblings = "[";
    for (int i = 0; i < 4; ++i) siblings += arrays(maximumDepth - 1) + ",";
    // Each sibling reaches the limit together with the outer array. Closing one must give its
    // levels back, or the second would already be too deep. The five elements are the four arrays
    // and the 0.
    EXPECT_EQ(parse(siblings + "0]").size(), 5u);

    const std::string tooDeep[] = {
        arrays(maximumDepth + 1),
        objects(maximumDepth + 1),
        R"({"a":)" + arrays(100000) + "}",     // a hand-made file that used to crash the reader
        std::string(100000, '['),                // never closed
        "]]]]" + arrays(maximumDepth + 1),       // stray closers before do not make room
    };
    for (const auto& text : tooDeep) {
        // Sixteen characters are enough to tell the case; the longest text has over 200000.
        SCOPED_TRACE(text.substr(0, 16));
        try {
            parse(text);
            ADD_FAILURE() << "parsed";
        } catch (const DecodingError& e) {
            // Some of these texts are malformed in other ways too, so the message is checked: the
            // depth must be what is reported.
            EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
        }
    }
}

TEST(UUIDText, CanonicalUpperCaseAndStrictParsing) {
    auto id = UUID::random();
    auto text = id.string();
    EXPECT_EQ(text.size(), 36u);
    // Index 14 follows two groups of 8 and 4 digits and their two hyphens, and holds the version
    // digit.
    EXPECT_EQ(text[14], '4') << "version 4";
    EXPECT_NE(UUID::random(), id);
    EXPECT_EQ(UUID::parse(text), id);
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8_C36C-495A-93FC-0C247A3E6E5F",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC0-C247A3E6E5F",
                            "E621E1F8-C36C-495A-93F -0C247A3E6E5F"})
        EXPECT_FALSE(UUID::parse(bad)) << bad;
    EXPECT_EQ(UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}
