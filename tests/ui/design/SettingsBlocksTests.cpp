/*
 * Checks the layout, fonts and colours of the settings building blocks: section, row, card and
 * menu label. Each test lays its view out at a fixed size through a driver, sets a colour scheme
 * and then reads frames and styles back from the node tree; the card test also samples drawn
 * pixels, and the menu label test taps. Several checks pick texts or shapes by their position in
 * the tree, so a change in the order of drawing can break them without any visible change.
 */
#include "DesignTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"

#include <gtest/gtest.h>

namespace settings_blocks_test {

using namespace orvane;
using namespace orvane::platform::ui;
using orvane::test::describe;
using orvane::test::shapesUnder;

namespace {

// A fixed-size control, to see that rows keep it at its ideal size.
View control(const char* id) { return Rectangle().fill(Color::black()).frame(51, 31).accessibilityIdentifier(id); }

// The hairlines drawn inside a view: 1-point high rectangles.
std::vector<Rect> hairlinesUnder(const Inspected& view) {
    // Lines are recognised by their height alone, so any other shape exactly 1 point high under
    // the view would be counted too.
    std::vector<Rect> lines;
    for (auto& shape : shapesUnder(view))
        if (shape.node().frame().height == 1) lines.push_back(shape.node().frame());
    return lines;
}

} // namespace

TEST(SettingsSection, TitleInCapitalsAndADetailWheneverOneIsGiven) {
    // The first section has every part, with an empty detail; the second has nothing but a title.
    ViewDriver driver(VStack({SettingsSection{"Wallpaper", "", Text("Edit"), {Text("content")}}, SettingsSection{"Sounds"}}), {400, 300});
    driver.setColorScheme(ColorScheme::light);
    // The title is looked up in capitals because the section changes the text itself: "Wallpaper"
    // would not be found.
    Inspected title = driver.text("WALLPAPER");
    EXPECT_EQ(title.font(), Font::named("Figtree-SemiBold", 12));
    EXPECT_EQ(describe(*title.fill()), "#6B6458");
    EXPECT_TRUE(title.accessibility().has(AccessibilityTrait::header));
    // An empty detail still takes its line; no detail takes none.
    auto texts = driver.findAll([](const Node& n) { return n.kind() == NodeKind::text; });
    // Five texts: two titles, the empty detail, the accessory and the content. The count must hold
    // before the second one is taken as the detail.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1].text(), "");
    EXPECT_EQ(texts[1].font(), Font::named("Figtree-Regular", 13));
    EXPECT_GT(texts[1].node().frame().height, 0);
    // The accessory on the right, the content below the header, 10 points apart.
    EXPECT_GT(driver.text("Edit").frame().minX(), 300);
    EXPECT_EQ(driver.text("content").frame().minX(), 0);
    // Measured from the bottom of the empty detail, which shows that its line takes part in the
    // layout.
    EXPECT_DOUBLE_EQ(driver.text("content").frame().minY() - texts[1].node().frame().maxY(), 10);
}

TEST(SettingsRow, DetailShowsOnlyWhenNotEmptyWrapsAndNeverSqueezesTheControl) {
    const char* longDetail = "Plant the tree as soon as a focus session ends, even when the desktop shows another window over the forest.";
    // At 320 points the second row cannot fit its title and detail on one line beside the control,
    // so something has to give: the texts must wrap and the control must keep its size.
    ViewDriver driver(VStack(HorizontalAlignment::leading, 0, {
                                 SettingsRow{"Completion effects", "", control("short")},
                                 SettingsRow{"Show planting effects with a very long title that needs room", longDetail, control("long")},
                             })
                          .frame({.width = 320, .maxHeight = infinity, .alignment = Alignment::top()}),
                      {320, 400});
    driver.setColorScheme(ColorScheme::dark);
    auto texts = driver.findAll([](const Node& n) { return n.kind() == NodeKind::text; });
    // Two titles and the long detail. A section treats an empty detail differently and keeps a
    // line for it.
    ASSERT_EQ(texts.size(), 3u);  // the empty detail is not there at all
    EXPECT_EQ(driver.text("Completion effects").font(), Font::named("Figtree-SemiBold", 14));
    EXPECT_EQ(describe(*driver.text("Completion effects").fill()), "#F5EAD8");

    Inspected detail = driver.text(longDetail);
    EXPECT_FALSE(detail.isTruncated());
    EXPECT_GT(detail.frame().height, 3 * 13);  // several lines
    EXPECT_EQ(describe(*detail.fill()), "#F5EAD8@0.62");
    // Both controls must measure 51 by 31 and end at 320 - 16 = 304, whether the text beside them
    // is short or long.
    for (const char* id : {"short", "long"}) {
        EXPECT_EQ(driver.identifier(id).frame().width, 51);
        EXPECT_EQ(driver.identifier(id).frame().height, 31);
        EXPECT_EQ(driver.identifier(id).frame().maxX(), 320 - 16);
    }
    // The row hands its control a font through the environment; the test control sets none of its
    // own.
    EXPECT_EQ(driver.identifier("long").node().environment().font, Font::named("Figtree-Medium", 13));
    // Insets: 14 above and below, 16 at the sides.
    Rect title = driver.text("Completion effects").frame();
    EXPECT_EQ(title.minX(), 16);
    // The control is taller than the one-line title beside it, so it sets the height of the row
    // and its top edge shows the inset. The tolerance allows for rounding in the layout.
    EXPECT_NEAR(driver.identifier("short").frame().minY(), 14, 1e-9);
}

TEST(SettingsCard, OneHairlineBetweenNeighboursAndNoneAlongTheTop) {
    // The padding leaves room around the card, so a line that lies above its top edge still has a
    // place in the layout and can be checked.
    ViewDriver driver(SettingsCard{{SettingsRow{"One", std::nullopt, control("a")}, SettingsRow{"Two", std::nullopt, control("b")},
                                    SettingsRow{"Three", std::nullopt, control("c")}}}
                          .body()
                          .padding(20)
                          .accessibilityIdentifier("card"),
                      {360, 300});
    driver.setColorScheme(ColorScheme::dark);
    Inspected card = driver.identifier("card");
    std::vector<Rect> lines = hairlinesUnder(card);
    ASSERT_EQ(lines.size(), 3u);  // one per row; the first sits above the card, clipped away
    // The card's own fill is the largest shape, and its frame serves as the card's outer bounds
    // from here on.
    Inspected face = orvane::test::largestShapeUnder(card);
    Rect top = face.node().frame();
    EXPECT_EQ(describe(*face.fill()), "#1A221A");
    EXPECT_EQ(lines[0].maxY(), top.minY());  // outside the card
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GT(lines[i].minY(), top.minY());
        EXPECT_EQ(lines[i].width, top.width);
    }
    // The second row's line starts where the first row ends, 14 points of inset below its control.
    EXPECT_EQ(lines[1].minY(), driver.identifier("a").frame().maxY() + 14);
    // Between the rows, exactly one line of the hairline colour: what is drawn there shows it.
    double between = lines[1].minY() + 0.5;
    RGBA onLine = driver.pixel({100, between}, 1, Color::black());
    RGBA above = driver.pixel({100, between - 1}, 1, Color::black());
    RGBA below = driver.pixel({100, between + 1}, 1, Color::black());
    // In the dark scheme the hairline is a faint light colour over a dark card, so it raises the
    // red value.
    EXPECT_GT(onLine.r, above.r);
    EXPECT_EQ(above, below);
    // The top edge shows only the card's own outline.
    RGBA edge = driver.pixel({100, top.minY() + 1.5}, 1, Color::black());
    EXPECT_EQ(edge, above);
    // Clipped to radius 14 with a 1-point border.
    auto outline = shapesUnder(card).back();
    EXPECT_EQ(describe(*outline.stroke()), "#F5EAD8@0.11");
    EXPECT_EQ(outline.node().frame(), top);
}

TEST(SettingsMenuLabel, OneLineTruncatedThirtyFourHighAndClickableAllOver) {
    // Set by the button's action, so it tells whether the tap at the end reached the button.
    bool opened = false;
    const char* title = "Every display, including the projector in the meeting room";
    // The width is capped at 220 points, too little for the long title, which forces the
    // truncation checked below.
    ViewDriver driver(HStack({Button(SettingsMenuLabel{title, View(Circle().fill(Color::black()).frame(8, 8))}, [&] { opened = true; })
                                  .buttonStyle(ButtonStyle::plain())
                                  .accessibilityLabel("Displays")
                                  .frame({.maxWidth = 220})}),
                      {260, 100});
    driver.setColorScheme(ColorScheme::light);
    Inspected label = driver.text(title);
    EXPECT_TRUE(label.isTruncated());
    EXPECT_EQ(label.font(), Font::named("Figtree-Medium", 13));
    EXPECT_EQ(describe(*label.fill()), "#201E1D");
    Inspected button = driver.label("Displays");
    EXPECT_EQ(button.frame().height, 34);
    EXPECT_LT(label.frame().height, 20);
    // The chevron is a symbol, not a text, so it is found by its kind of node.
    Inspected chevron = driver.root().find([](const Node& n) { return n.kind() == NodeKind::symbol; });
    EXPECT_EQ(chevron.font(), Font::system(10, FontWeight::semibold));
    EXPECT_EQ(describe(*chevron.fill()), "#6B6458");
    // The chevron keeps 12 points clear of the right edge even though the title is cut short; half
    // a point is allowed for the glyph's own width.
    EXPECT_LE(chevron.frame().maxX(), button.frame().maxX() - 12 + 0.5);
    auto shapes = shapesUnder(button);  // the dot, the face, the outline, the focus ring
    // Guards the indexes below: 1 is the face and 2 the outline, so three shapes must be there.
    ASSERT_GE(shapes.size(), 3u);
    EXPECT_EQ(shapes[1].node().frame(), button.frame());
    EXPECT_EQ(describe(*shapes[1].fill()), "#FFFFFF");
    EXPECT_EQ(describe(*shapes[2].stroke()), "#201E1D@0.14");
    // Off the texts, in the padding before the dot: still the menu.
    driver.tap(Point{button.frame().minX() + 3, button.frame().midY()});
    EXPECT_TRUE(opened);
}

} // namespace settings_blocks_test
