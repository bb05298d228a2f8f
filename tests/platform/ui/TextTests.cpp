/*
 * Checks how text finds its font and how it is measured, styled, shortened and shrunk. View-level
 * tests build a ViewDriver around a Text, let it lay out, and read the text node's frame, scale or
 * truncation flag. Two others go beneath the views and ask the shared TextEngine for a Pango
 * description or layout. The font library is shared by the process and filled when a driver is
 * built, so a test that turns straight to the library or the engine builds a driver first and
 * leaves it otherwise unused. Sizes are mostly compared with each other, so few checks depend on
 * exact pixel counts.
 */
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/detail/TextEngine.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace text_test {

using namespace orvane::platform::ui;

namespace {
Font figtree(const char* style, double size) { return Font::named(std::string("Figtree-") + style, size); }

// Lays the text out at fixed size in a window wide enough for these short strings, then reads the
// text node's own frame rather than the root's, which could take the window's size.
Size naturalSize(Text text) {
    ViewDriver d(View(text).fixedSize(), {2000, 400});
    return d.root().find([](const Node& n) { return n.kind() == NodeKind::text; }).frame().size();
}
} // namespace

TEST(Fonts, BundledFacesResolveByNameAndWeight) {
    ViewDriver d(Text("x"));  // registers the bundled fonts
    auto& fonts = FontLibrary::shared();
    struct Case {
        const char* name;
        int weight;
    };
    for (auto c : {Case{"Figtree-Regular", 400}, Case{"Figtree-Medium", 500}, Case{"Figtree-SemiBold", 600}, Case{"Figtree-Bold", 700},
                   Case{"Caprasimo-Regular", 400}}) {
        auto face = fonts.face(c.name);
        // Stops the test here on an unknown name, since the next line dereferences the face.
        ASSERT_TRUE(face) << c.name;
        EXPECT_EQ(face->weight, c.weight) << c.name;
    }
    EXPECT_EQ(fonts.registerFile("/no/such/font.ttf"), FontRegistration::missing);
}

TEST(Fonts, HeavierWeightsSetWiderTextAndUnknownFacesFallBack) {
    ViewDriver d(Text("x"));
    double regular = naturalSize(Text("Hamburgefonstiv").font(figtree("Regular", 20))).width;
    double bold = naturalSize(Text("Hamburgefonstiv").font(figtree("Bold", 20))).width;
    double semibold = naturalSize(Text("Hamburgefonstiv").font(figtree("SemiBold", 20))).width;
    EXPECT_LT(regular, semibold);
    EXPECT_LT(semibold, bold);
    // Only a positive width is asked for, so the test does not fix which face stands in for the
    // unknown one.
    EXPECT_GT(naturalSize(Text("Hamburgefonstiv").font(Font::named("NoSuchFace-Bold", 20))).width, 0);
}

// A weight the variable file has a face for is that face, picked by the weight alone; only other
// weights set the weight axis (cairo keeps a copy of a font's axis settings when it frees it, so
// fonts made again after every purge would leave those copies behind).
TEST(Fonts, OnlyWeightsWithoutAFaceSetTheWeightAxis) {
    ViewDriver driver(Text("x"));
    struct Case {
        Font font;
        const char* axis;
    };
    // A null axis means the description must carry no variations at all. Of the two lightest
    // weights, ultraLight is the lighter: 100 against 200 for thin.
    const Case cases[] = {
        {figtree("SemiBold", 13), nullptr},
        {figtree("Regular", 13).weight(FontWeight::bold), nullptr},
        {Font::system(13), nullptr},
        {Font::system(13, FontWeight::light), nullptr},
        {Font::system(13, FontWeight::black), nullptr},
        {Font::system(13, FontWeight::thin), "wght=200"},
        {Font::system(13, FontWeight::ultraLight), "wght=100"},
        {Font::named("Caprasimo-Regular", 13), nullptr},
    };
    for (const auto& c : cases) {
        PangoFontDescription* description = detail::TextEngine::shared().describe(c.font, 1);
        const char* axis = pango_font_description_get_variations(description);
        // Null becomes the word none on both sides, because a std::string cannot be built from a
        // null pointer. The axis text belongs to the description, so it has to be compared before
        // the description is freed.
        EXPECT_EQ(axis ? std::string(axis) : "none", c.axis ? c.axis : "none") << c.font.face << " " << int(c.font.weightOverride.value_or(FontWeight::regular));
        pango_font_description_free(description);
    }
}

TEST(Fonts, SizesArePixelsAndTextStylesAreFixed) {
    ViewDriver d(Text("x"));
    double h20 = naturalSize(Text("Ag").font(figtree("Regular", 20))).height;
    double h40 = naturalSize(Text("Ag").font(figtree("Regular", 40))).height;
    EXPECT_NEAR(h40, 2 * h20, 0.5);
    EXPECT_GT(h20, 20);  // a line is taller than the em
    EXPECT_LT(h20, 30);
    EXPECT_EQ(Font::style(TextStyle::body).size, 13);
    EXPECT_EQ(Font::style(TextStyle::headline).weightOverride, FontWeight::bold);
}

TEST(TextStyle, TrackingAndTabularDigits) {
    ViewDriver d(Text("x"));
    double plain = naturalSize(Text("TODAY").font(figtree("SemiBold", 11))).width;
    double tracked = naturalSize(Text("TODAY").font(figtree("SemiBold", 11)).tracking(1.3)).width;
    // Five letters at 1.3 each add 6.5. The tolerance accepts 5 to 8, so it also holds if the last
    // letter gets no space after it (4 * 1.3 = 5.2).
    EXPECT_NEAR(tracked - plain, 5 * 1.3, 1.5);
    Font digits = Font::named("Caprasimo-Regular", 40).monospacedDigit();
    // In a proportional face a 1 is usually narrower than a 0; equal widths show that every digit
    // takes the same advance, so a clock does not shift as it counts.
    EXPECT_NEAR(naturalSize(Text("11:11").font(digits)).width, naturalSize(Text("00:00").font(digits)).width, 0.01);
}

// A clock's digits are measured as zeros when they all measure alike; what is measured must still
// be what its own layout, with its own digits, takes: at every width, wrap, truncation and scale.
TEST(TextStyle, TabularDigitsMeasureAsTheTextTheyShow) {
    ViewDriver d(Text("x"));
    using namespace detail;
    auto& engine = TextEngine::shared();
    Font clock = Font::named("Caprasimo-Regular", 140).monospacedDigit();
    Font figures = figtree("SemiBold", 13).monospacedDigit();
    auto run = [](std::string s, Font font) { return TextLayoutRun{.string = std::move(s), .font = std::move(font)}; };
    struct Case {
        const char* name;
        TextLayoutRequest request;
    };
    // Each case adds one thing that could part a measurement made with zeros from the real layout:
    // scale, ellipsis, wrapping with centring, tracking, neighbouring runs with proportional
    // digits, and punctuation between digits.
    const Case cases[] = {
        {"clock", {.runs = {run("24:59", clock)}}},
        {"clock at a scale", {.runs = {run("17:38", clock)}, .scale = 0.61}},
        {"clock truncated", {.runs = {run("1:07:18", clock)}, .width = 300, .maxLines = 1}},
        {"clock wrapped, centred", {.runs = {run("12 34 56 78", clock)}, .width = 320, .alignment = TextAlignment::center}},
        {"tracked", {.runs = {[&] { auto r = run("09:41", clock); r.tracking = 3; return r; }()}}},
        {"runs", {.runs = {run("Focus ", figtree("Regular", 13)), run("1 hr 19 min", figures), run(" 1919", figtree("Regular", 13))}}},
        {"figtree", {.runs = {run("11:11 \u00b7 1,989", figures)}}},
    };
    for (const auto& c : cases) {
        TextMetrics measured = engine.measure(c.request);
        PangoRectangle logical;
        pango_layout_get_extents(engine.layout(c.request), nullptr, &logical);
        // Pango reports extents in integer units of 1/PANGO_SCALE, hence the division. The
        // tolerance covers floating-point rounding only, so the two must agree to the unit.
        EXPECT_NEAR(measured.size.width, double(logical.width) / PANGO_SCALE, 1e-9) << c.name;
        EXPECT_NEAR(measured.size.height, double(logical.height) / PANGO_SCALE, 1e-9) << c.name;
        // The logical x matters where lines are centred: they start inside the layout's width, not
        // at zero.
        EXPECT_NEAR(measured.offset.x, double(logical.x) / PANGO_SCALE, 1e-9) << c.name;
        EXPECT_EQ(measured.lines, pango_layout_get_line_count(engine.layout(c.request))) << c.name;
        EXPECT_EQ(measured.ellipsized, bool(pango_layout_is_ellipsized(engine.layout(c.request)))) << c.name;
    }
}

TEST(TextStyle, RunsKeepTheirOwnStyleAndTakeTheRestFromTheText) {
    // The outer font fills in only the run that has none. The bold weight is held apart from the
    // font, so the second run still names the Regular face.
    Text joined = (Text("42").font(Font::named("Caprasimo-Regular", 22)) + Text(" sessions").bold()).font(figtree("Regular", 13));
    ASSERT_EQ(joined.runs().size(), 2u);
    EXPECT_EQ(joined.runs()[0].font->face, "Caprasimo-Regular");
    EXPECT_EQ(joined.runs()[1].font->face, "Figtree-Regular");
    EXPECT_EQ(joined.runs()[1].weight, FontWeight::bold);
    EXPECT_EQ(joined.string(), "42 sessions");
}

TEST(TextTruncation, LineLimitTruncatesAtTheEndOrMiddle) {
    const char* title = "Deep work session with a title far too long to fit";
    for (auto mode : {TruncationMode::tail, TruncationMode::middle, TruncationMode::head}) {
        ViewDriver d(Text(title).lineLimit(1).truncationMode(mode).frame({.width = 150}), {400, 100});
        // The node is found by its full title, so truncation must change what is drawn and leave
        // the node's string whole.
        auto t = d.text(title);
        EXPECT_TRUE(t.isTruncated());
        EXPECT_LE(t.frame().width, 150);
        EXPECT_LT(t.frame().height, 20);
    }
    ViewDriver two(Text(title).lineLimit(2).frame({.width = 150}), {400, 100});
    ViewDriver one(Text(title).lineLimit(1).frame({.width = 150}), {400, 100});
    EXPECT_NEAR(two.text(title).frame().height, 2 * one.text(title).frame().height, 1);
    ViewDriver spaced(Text(title).lineLimit(2).lineSpacing(6).frame({.width = 150}), {400, 100});
    // Two lines have one gap between them, so the spacing is added once: 6, not 12.
    EXPECT_NEAR(spaced.text(title).frame().height, two.text(title).frame().height + 6, 0.5);
}

TEST(TextTruncation, ShrinksBeforeTruncating) {
    const char* title = "A very long period name";
    double natural = 0;
    {
        // Measures the unshrunk width with the same font as the cases below, which are fractions
        // of it.
        ViewDriver d(Text(title).font(figtree("SemiBold", 13)).fixedSize(), {600, 100});
        natural = d.text(title).frame().width;
    }
    struct Case {
        double width;
        bool scaled;
        bool truncated;
    };
    // With 5 to spare nothing changes. At 0.9 of the width a scale near 0.9 is enough and stays
    // above the 0.8 floor. At 0.5 the scale stops at the floor and the text still does not fit, so
    // it is truncated as well.
    for (auto c : {Case{natural + 5, false, false}, Case{natural * 0.9, true, false}, Case{natural * 0.5, true, true}}) {
        ViewDriver d(Text(title).font(figtree("SemiBold", 13)).lineLimit(1).minimumScaleFactor(0.8).frame({.width = c.width}), {600, 100});
        auto t = d.text(title);
        EXPECT_EQ(t.textScale() < 1, c.scaled) << c.width;
        EXPECT_GE(t.textScale(), 0.8);
        EXPECT_EQ(t.isTruncated(), c.truncated) << c.width;
        EXPECT_LE(t.frame().width, c.width + 0.01);
        if (c.scaled) {
            // The node reports the font it was shrunk to: at a scale of 0.8, size 13 becomes 10.4.
            EXPECT_NEAR(t.font().size, 13 * t.textScale(), 1e-9);
        }
    }
}

TEST(TextTruncation, ClockShrinksToFitANarrowWindow) {
    // The floor of 0.5 lets size 140 go down to 70; fitting in 300 without an ellipsis shows that
    // the scale alone was enough.
    ViewDriver d(Text("24:59").font(Font::named("Caprasimo-Regular", 140).monospacedDigit()).lineLimit(1).minimumScaleFactor(0.5), {300, 300});
    auto clock = d.text("24:59");
    EXPECT_LT(clock.textScale(), 1);
    EXPECT_FALSE(clock.isTruncated());
    EXPECT_LE(clock.frame().width, 300);
}

TEST(TextEdges, EmptyAndInvalidTextMeasureWithoutTrouble) {
    // The bytes ff and fe never occur in valid UTF-8, which Pango expects of its input.
    ViewDriver d(VStack({Text(""), Text(std::string("ok\xff\xfe bytes"))}), {300, 100});
    EXPECT_EQ(d.text("").frame().width, 0);
    // The lookup uses the same raw bytes, so the node must keep the string as it was given even if
    // drawing replaces the bad bytes.
    EXPECT_GT(d.text(std::string("ok\xff\xfe bytes")).frame().width, 0);
    // Writing the picture takes both strings through drawing too; its pixels are not compared with
    // anything.
    d.writePNG(orvane::test::pictureFolder("text-pictures") / "text-edges.png");
}

} // namespace text_test
