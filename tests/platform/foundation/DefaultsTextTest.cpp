#include "platform/foundation/DefaultsText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace defaults_text_test {

using orvane::Json;
using orvane::platform::DefaultsText;
namespace json = orvane::platform::json;

namespace {

// Each setting of `read` as the whole file holds it, by text (1 and 1.0 read otherwise).
void heldWhole(const DefaultsText& read, const std::string& whole) {
    const DefaultsText all = DefaultsText::read(whole);
    ASSERT_EQ(all.problem, "") << whole;
    for (const auto& [key, value] : read.values) {
        auto held = all.values.find(key);
        ASSERT_NE(held, all.values.end()) << "kept " << key << ", which the file does not hold";
        EXPECT_EQ(json::dump(value), json::dump(held->second)) << "kept " << key << " as the file does not hold it";
    }
}

std::string keysOf(const DefaultsText& read) {
    std::string keys;
    for (const auto& entry : read.values) keys += (keys.empty() ? "" : " ") + entry.first;
    return keys;
}

} // namespace

// A file cut anywhere, then padded as an editor or a crash leaves it: a newline, zeros, a space or
// a tab. A number is kept only where the file's punctuation follows it: "4" of "42", or "9" of
// "999999999", is never taken for the person's value.
TEST(DefaultsText, ANumberCutAndPaddedIsNeverKept) {
    const std::string whole = R"({"appearance.theme":"dark","personB":42,"pet.enabled":true,"ORVANELastAcknowledgedBuild":999999999})";
    for (const std::string& padding : {std::string(), std::string("\n"), std::string(4, '\0'), std::string(" "), std::string("\t")}) {
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            const std::string text = whole.substr(0, cut) + padding;
            SCOPED_TRACE(::testing::PrintToString(text));
            const DefaultsText read = DefaultsText::read(text);
            EXPECT_NE(read.problem, "");
            heldWhole(read, whole);
        }
    }
    // Read whole wherever a comma or the object's end follows, however spaced.
    EXPECT_EQ(json::dump(DefaultsText::read("{\"personB\":42\n,\"n\":9 }").values.at("personB")), "42");
}

// One damaged byte loses only the setting it lies in: every whole setting after it is kept, and
// nothing is kept that the file did not hold. A damaged opening bracket hides where a value begins:
// what lies inside it is never taken for settings of their own.
TEST(DefaultsText, ADamagedByteLosesOnlyTheSettingItLiesIn) {
    const std::string head = R"({"appearance.theme":"dark",)", tail = R"("pet.enabled":true,"window.frame":[1,2],"personB":7})";
    struct Case {
        const char* what;
        std::string whole, damaged;
        std::string kept;  // the keys kept, in the order they are kept
    };
    const Case cases[] = {
        {"a byte above ASCII inside a number", head + R"("count":42,)" + tail, head + "\"count\":4\xff" "2," + tail,
         "appearance.theme personB pet.enabled window.frame"},
        {"a zero inside a number", head + R"("count":42,)" + tail, head + "\"count\":4" + std::string(1, '\0') + "2," + tail,
         "appearance.theme personB pet.enabled window.frame"},
        {"a space inside a number", head + R"("count":42,)" + tail, head + R"("count":4 2,)" + tail,
         "appearance.theme personB pet.enabled window.frame"},
        {"a stray byte before a key", head + tail, head + "\x01" + tail, "appearance.theme personB pet.enabled window.frame"},
        {"a stray byte after a value", head + tail, R"({"appearance.theme":"dark"#,)" + tail,
         "appearance.theme personB pet.enabled window.frame"},
        {"a comma lost", head + tail, R"({"appearance.theme":"dark" )" + tail, "appearance.theme personB pet.enabled window.frame"},
        {"a key without quotes", head + R"("big":1,)" + tail, head + "1E+999:1," + tail, "appearance.theme personB pet.enabled window.frame"},
        {"the opening of a nested value", head + R"("w":{"x":1,"y":2},)" + tail, head + R"("w":X"x":1,"y":2},)" + tail,
         "appearance.theme personB pet.enabled window.frame"},
        {"the opening of the last value", head + R"("w":{"x":1,"y":2}})", head + R"("w":X"x":1,"y":2}})", "appearance.theme"},
        {"a stray byte, and the end cut off", head + tail, head + "\x01" + R"("pet.enabled":true,"window.frame":[1,)",
         "appearance.theme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DefaultsText read = DefaultsText::read(c.damaged);
        EXPECT_NE(read.problem, "");
        heldWhole(read, c.whole);
        EXPECT_EQ(keysOf(read), c.kept);
    }
}

} // namespace defaults_text_test
