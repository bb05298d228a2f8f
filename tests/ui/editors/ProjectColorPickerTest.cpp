/*
 * Checks how colours become hex text and how the project colour picker reads and writes such text.
 * The picker tests render Picker in a ViewDriver, act on cells found by their accessibility
 * labels, and read the result from a string shared with the test. marked() turns the drawn
 * selection ring back into a cell name, so the tests compare what is visible and not internal
 * state.
 */
#include "EditorTestSupport.h"

#include "platform/ui/ColorWell.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/editors/ProjectColorPickerView.h"
#include "ui/editors/ProjectColorPreset.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace project_color_picker_test {

using namespace orvane;
using namespace orvane::platform::ui;
using orvane::test::describe;
using orvane::test::visibleRings;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The picker over a colour text of its own, which it shows in a text below.
struct Picker {
    std::shared_ptr<std::string> hex;
    View body(Context& context) const {
        auto text = context.state<std::string>(*hex);
        auto shared = hex;
        // A write goes to both places: the shared string lets the test read the result, and the
        // view state feeds the picker and the text below it.
        Binding<std::string> bound([text] { return *text; }, [text, shared](std::string v) {
            *shared = v;
            text.set(v);
        });
        return VStack(HorizontalAlignment::leading, 8, {ProjectColorPickerView{bound}, Text(*text)}).padding(20);
    }
};

// Which cell carries the ring: a preset's name, or "custom".
std::string marked(ViewDriver& d) {
    auto rings = visibleRings(d.root(), 2);
    // Exactly one ring must be drawn. Zero or several give the count as text, so a failed
    // comparison says how many there were.
    if (rings.size() != 1) return "rings: " + std::to_string(rings.size());
    Rect ring = rings[0].frame();
    for (const auto& p : ProjectColorPreset::all())
        if (d.label(p.name + " project color").frame() == ring) return p.name;
    return ring == d.label("Custom project color").frame() ? "custom" : "elsewhere";
}

} // namespace

TEST(HexFromColor, RoundsHalvesAwayAndReadsTheUnusableAsLimits) {
    struct Case {
        RGBA color;
        const char* hex;
    };
    // Results stay within 00 and FF per channel. 0.5 times 255 is 127.5, which rounds to 128, or
    // 80 in hex; NaN and negative infinity end as 00, and alpha has no effect.
    const Case cases[] = {
        {{-0.2, 0.5, 1.3, 1}, "#0080FF"},
        {{88 / 255.0, 191 / 255.0, 101 / 255.0, 0.3}, "#58BF65"},
        {{notANumber, inf, -inf, 1}, "#00FF00"},
        {{1, 1, 1, 0}, "#FFFFFF"},
        {{0.5 / 255, 1.49 / 255, 254.5 / 255, 1}, "#0101FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexFromColor(c.color), c.hex);
}

TEST(ProjectColorPicker, MarksTheMatchingCellAndLeavesTheTextAlone) {
    struct Case {
        const char* text;
        const char* marked;
        const char* wellShows;
    };
    // Matching ignores case, outer spaces and a missing hash sign. Text that is no six-digit
    // colour shows as #4F8EF7 in the well, while the bound text stays as it was.
    const Case cases[] = {
        {"ef7772", "Coral", "#EF7772"},
        {"", "custom", "#4F8EF7"},
        {"#12345", "custom", "#4F8EF7"},
        {"#GG0000", "custom", "#4F8EF7"},
        {"#4F8EF7", "custom", "#4F8EF7"},
        {"#58BF65", "Green", "#58BF65"},
        {"  #a36bda ", "Purple", "#A36BDA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto hex = std::make_shared<std::string>(c.text);
        ViewDriver d(Picker{hex}, {420, 200});
        d.setColorScheme(ColorScheme::dark);
        EXPECT_EQ(marked(d), c.marked);
        // The well's swatch shows the effective colour.
        auto swatches = d.label("Custom project color").findAll([](const Node& n) { return n.kind() == NodeKind::shape; });
        bool shows = false;
        for (auto& s : swatches) shows = shows || (s.fill() && describe(*s.fill()) == c.wellShows);
        EXPECT_TRUE(shows);
        for (const auto& p : ProjectColorPreset::all())
            EXPECT_EQ(d.accessibilityElement(p.name + " project color").value, p.name == c.marked ? "Selected" : "Not selected");
        EXPECT_EQ(*hex, c.text);
    }
}

TEST(ProjectColorPicker, SwatchesWriteTheirHexAndTheWellWritesItsPick) {
    auto hex = std::make_shared<std::string>("#2878dd");
    ViewDriver d(Picker{hex}, {420, 420});
    d.setColorScheme(ColorScheme::light);
    EXPECT_EQ(marked(d), "Blue");
    EXPECT_EQ(describe(*visibleRings(d.root(), 2)[0].stroke()), "#7A8A5E");
    // Blue is marked already, yet the tap rewrites the text in the preset's upper-case form.
    d.tap(d.label("Blue project color"));
    EXPECT_EQ(*hex, "#2878DD");
    EXPECT_EQ(d.label("Coral project color").node().help, "Coral");

    d.tap(d.label("Custom project color"));
    ASSERT_EQ(d.presentations().size(), 1u);
    Rect square = d.label("Saturation and brightness").frame();
    // The right edge is full saturation and the top edge full brightness. Blue's channels are 40,
    // 120 and 221, so green keeps its share of 80/181 and becomes 113: the result is #0071FF.
    d.drag({square.midX(), square.midY()}, {square.maxX(), square.minY()});
    // Blue's own hue at full saturation and brightness.
    EXPECT_EQ(hexFromColor(HSB{HSB::fromRGB({0x28 / 255.0, 0x78 / 255.0, 0xDD / 255.0, 1}).hue, 1, 1}.rgb()), *hex);
    d.tap({410, 410});
    EXPECT_EQ(marked(d), "custom");
}

} // namespace project_color_picker_test
