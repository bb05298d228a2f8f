/*
 * Pins the JSON form of spawn points and theme points and the stored name of an object type. Text
 * goes through the parser into fromJSON, and the result is compared as a whole value; the way back
 * is checked as exact text and by decoding it again. Optional keys fall back to defaults, while a
 * missing required key or a wrong type throws DecodingError.
 */
#include "platform/foundation/Json.h"
#include "world/ForestThemePoint.h"
#include "world/layout/ForestSpawnPoint.h"

#include <gtest/gtest.h>

namespace spawn_point_test {

using namespace orvane;
using platform::json::DecodingError;
using platform::json::parse;

namespace {
ForestSpawnPoint decode(const std::string& text) { return ForestSpawnPoint::fromJSON(parse(text)); }
// Has no braces, so a test can append further keys before closing the object.
const std::string minimal = R"("id":"a","x":0.5,"y":0.5,"zoneId":"z","allowedTypes":["tree"])";
} // namespace

TEST(ForestSpawnPoint, DefaultsFillMissingAndNullKeys) {
    ForestSpawnPoint expected{
        "a", 0.5, 0.5, "z", {ObjectType::tree}, 0.045, ForestSpawnCoordinateSpace::surface, std::nullopt, 1.0};
    EXPECT_EQ(decode("{" + minimal + "}"), expected);
    // Null counts as missing for these four keys only; for a required key such as x it is an
    // error, as a later test shows. The unknown key is ignored.
    EXPECT_EQ(decode("{" + minimal +
                     R"(,"radius":null,"coordinateSpace":null,"priority":null,"treeWidthScale":null,"extra":[1]})"),
              expected);
}

TEST(ForestSpawnPoint, DecodesEveryField) {
    // Whole numbers are accepted for floating-point fields, and an empty list of types still
    // decodes.
    auto point = decode(R"({"id":"b","x":1,"y":0,"zoneId":"grove","allowedTypes":[],"radius":0.025,)"
                        R"("coordinateSpace":"map","priority":7,"treeWidthScale":1.1})");
    EXPECT_EQ(point, (ForestSpawnPoint{"b", 1.0, 0.0, "grove", {}, 0.025, ForestSpawnCoordinateSpace::map, 7, 1.1}));
}

TEST(ForestSpawnPoint, RejectsMissingOrMistypedValues) {
    // Each entry has a single fault, so a failure points at one rule. A priority of 1.5 is not
    // rounded, and true is not taken as the number 1.
    const char* bad[] = {
        R"({"x":0.5,"y":0.5,"zoneId":"z","allowedTypes":["tree"]})",            // no id
        R"({"id":"a","x":0.5,"y":0.5,"zoneId":"z"})",                           // no allowedTypes
        R"({"id":"a","x":null,"y":0.5,"zoneId":"z","allowedTypes":["tree"]})",  // x null
        R"({"id":"a","x":"0.5","y":0.5,"zoneId":"z","allowedTypes":["tree"]})", // x as text
        R"({"id":"a","x":0.5,"y":0.5,"zoneId":"z","allowedTypes":["Tree"]})",   // unknown type
        R"({"id":"a","x":0.5,"y":0.5,"zoneId":"z","allowedTypes":"tree"})",     // not an array
        R"({"id":"a","x":0.5,"y":0.5,"zoneId":"z","allowedTypes":[],"coordinateSpace":"Map"})",
        R"({"id":"a","x":0.5,"y":0.5,"zoneId":"z","allowedTypes":[],"priority":1.5})",
        R"({"id":"a","x":0.5,"y":0.5,"zoneId":"z","allowedTypes":[],"radius":true})",
        R"(["a"])",
    };
    for (const char* text : bad) EXPECT_THROW(decode(text), DecodingError) << text;
}

TEST(ForestSpawnPoint, EncodesInFieldOrderWithoutAbsentPriority) {
    ForestSpawnPoint point{
        "a", 0.25, 0.75, "z", {ObjectType::tree}, 0.045, ForestSpawnCoordinateSpace::surface, std::nullopt, 1.0};
    // Comparing text makes the key order part of the format. The absent priority is left out
    // rather than written as null, and 1.0 keeps its decimal.
    EXPECT_EQ(platform::json::dump(point.toJSON()),
              R"({"id":"a","x":0.25,"y":0.75,"zoneId":"z","allowedTypes":["tree"],"radius":0.045,)"
              R"("coordinateSpace":"surface","treeWidthScale":1.0})");
    EXPECT_EQ(ForestSpawnPoint::fromJSON(point.toJSON()), point);

    auto numbered = point;
    numbered.priority = 3;
    numbered.coordinateSpace = ForestSpawnCoordinateSpace::map;
    EXPECT_NE(numbered, point);
    EXPECT_EQ(ForestSpawnPoint::fromJSON(numbered.toJSON()), numbered);
    auto keys = numbered.toJSON();
    // Seven keys, id to coordinateSpace, come first, so index 7 places priority right before
    // treeWidthScale.
    EXPECT_EQ(std::next(keys.begin(), 7).key(), "priority");
}

TEST(ForestThemePoint, IsAnObjectWithXAndY) {
    // The keys come in reverse here to show that they are read by name, not by position.
    EXPECT_EQ(ForestThemePoint::fromJSON(parse(R"({"y":2,"x":0.5})")), (ForestThemePoint{0.5, 2.0}));
    EXPECT_THROW(ForestThemePoint::fromJSON(parse("[0.5, 0.5]")), DecodingError);
    EXPECT_THROW(ForestThemePoint::fromJSON(parse(R"({"x":0.5})")), DecodingError);
    EXPECT_EQ(platform::json::dump(ForestThemePoint{0.5, 0.25}.toJSON()), R"({"x":0.5,"y":0.25})");
}

TEST(ObjectType, StoredStringMatchesExactly) {
    EXPECT_EQ(toString(ObjectType::tree), "tree");
    EXPECT_EQ(objectTypeFromString("tree"), ObjectType::tree);
    // No case folding and no trimming: text that is not an exact match gives an empty result.
    EXPECT_FALSE(objectTypeFromString("Tree"));
    EXPECT_FALSE(objectTypeFromString(" tree"));
}

} // namespace spawn_point_test
