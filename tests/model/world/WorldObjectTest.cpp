/*
 * Decodes planted objects from a valid JSON document after small changes to it, and checks which
 * changes are replaced by a default, which are kept as stored and which throw. Each case starts
 * from a fresh document, changes it and reads it. The last test does the same one level up, for a
 * state that holds a list of objects.
 */
#include "model/world/WorldState.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using platform::json::DecodingError;

namespace {

// Leaves out placementId and projectId, which the tests below rely on being absent unless they set
// them.
Json objectJSON() {
    return Json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","worldID":"tannewyk","type":"tree",
        "createdAt":700000000,"createdFromSessionId":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "positionX":0.25,"positionY":0.75,"growthStage":5,"plannedDurationSeconds":1500,"treeSpeciesID":"birch"})");
}

// A DecodingError from the read passes through to the caller, which the fault cases need.
WorldObject read(const std::function<void(Json&)>& change) {
    Json json = objectJSON();
    change(json);
    return WorldObject::fromJSON(json);
}

} // namespace

TEST(WorldObject, WorldIdDefaultsAndTrims) {
    for (auto [name, change, world] : std::vector<std::tuple<std::string, std::function<void(Json&)>, std::string>>{
             {"missing", [](Json& j) { j.erase("worldID"); }, "tannewyk"},
             {"null", [](Json& j) { j["worldID"] = nullptr; }, "tannewyk"},
             {"blanks", [](Json& j) { j["worldID"] = " \n\t "; }, "tannewyk"},
             {"padded", [](Json& j) { j["worldID"] = "  veldmoor\n"; }, "veldmoor"},
         })
        EXPECT_EQ(read(change).worldID, world) << name;
}

// Matching is case-sensitive: "Birch" is not taken for "birch" but falls back to "oak", as a
// missing or null species does. A species that is not text throws instead, as tested further down.
TEST(WorldObject, SpeciesIsStoredAsItResolves) {
    EXPECT_EQ(read([](Json&) {}).treeSpeciesID, "birch");
    EXPECT_EQ(read([](Json& j) { j.erase("treeSpeciesID"); }).treeSpeciesID, "oak");
    EXPECT_EQ(read([](Json& j) { j["treeSpeciesID"] = nullptr; }).treeSpeciesID, "oak");
    EXPECT_EQ(read([](Json& j) { j["treeSpeciesID"] = "Birch"; }).treeSpeciesID, "oak");
    EXPECT_EQ(read([](Json& j) { j["treeSpeciesID"] = "ancient-oak"; }).treeSpeciesID, "ancient-oak");
}

TEST(WorldObject, ReadsValuesAsStoredAndWritesPresentKeys) {
    auto object = read([](Json& j) {
        j["growthStage"] = -3;
        j["plannedDurationSeconds"] = 0;
        j["placementId"] = "woodland-clearing/tree-007";
    });
    // Reading does not clamp: a negative stage and a planned duration of zero come through
    // unchanged.
    EXPECT_EQ(object.growthStage, -3);
    EXPECT_EQ(object.plannedDurationSeconds, 0);
    EXPECT_EQ(object.placementId, "woodland-clearing/tree-007");
    EXPECT_FALSE(object.projectId);
    EXPECT_EQ(WorldObject::fromJSON(object.toJSON()), object);

    object.placementId.reset();
    Json written = object.toJSON();
    // An unset optional is left out of the document, not written as null.
    EXPECT_FALSE(written.contains("placementId"));
    EXPECT_FALSE(written.contains("projectId"));
    // In alphabetical order "createdAt" would come first, so this shows that keys keep the order
    // they were written in.
    EXPECT_EQ(written.begin().key(), "id");
    EXPECT_EQ(written["type"], "tree");
}

TEST(WorldObject, FaultsFailTheRead) {
    for (auto [name, change] : std::vector<std::pair<std::string, std::function<void(Json&)>>>{
             {"type Tree", [](Json& j) { j["type"] = "Tree"; }},
             {"type missing", [](Json& j) { j.erase("type"); }},
             {"id null", [](Json& j) { j["id"] = nullptr; }},
             {"position as text", [](Json& j) { j["positionX"] = "0.25"; }},
             {"fractional stage", [](Json& j) { j["growthStage"] = 2.5; }},
             {"planned missing", [](Json& j) { j.erase("plannedDurationSeconds"); }},
             {"species not text", [](Json& j) { j["treeSpeciesID"] = 3; }},
         })
        EXPECT_THROW(read(change), DecodingError) << name;
}

TEST(WorldState, ReadsAllObjectsOrNone) {
    Json good = objectJSON();
    Json bad = objectJSON();
    bad["type"] = "rock";
    Json state{{"objects", Json::array({good, good})}, {"totalFocusSeconds", 3000}};
    auto read = WorldState::fromJSON(state);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.totalFocusSeconds, 3000);
    EXPECT_EQ(WorldState::fromJSON(read.toJSON()), read);
    // The two good objects ahead of the bad one are not returned as a partial result.
    state["objects"].push_back(bad);
    EXPECT_THROW(WorldState::fromJSON(state), DecodingError);
    EXPECT_THROW(WorldState::fromJSON(Json{{"objects", Json::array()}}), DecodingError);

    auto second = read;
    // Both objects were read from the same document and are equal, so one has to change before a
    // swap can show that equality depends on order.
    second.objects[1].positionX = 0.5;
    auto swapped = second;
    std::swap(swapped.objects[0], swapped.objects[1]);
    EXPECT_NE(swapped, second);
}
