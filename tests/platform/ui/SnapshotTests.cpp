// Composed samples rendered to PNG for review. Each run writes them into the build folder; with
// ORVANE_UPDATE_SNAPSHOTS=1 it writes them next to this file instead. A committed snapshot is
// compared loosely (same size, small mean difference), so a broken renderer shows up while
// antialiasing noise does not.

#include "platform/ui/Canvas.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace snapshot_test {

using namespace orvane::platform::ui;

namespace {

const Color ink = Color::hex("#101510");
const Color cream = Color::hex("#F5EAD8");
const Color moss = Color::hex("#AEBF92");
// Each pair from here on lists its values in the same order: dark grounds with cream text first,
// light grounds with dark text second. Swapping one pair alone would put text on a ground of its
// own tone.
const Color surface = Color::dynamic(Color::hex("#1A221A"), Color::hex("#FDF9F1"));
const Color canvas = Color::dynamic(Color::hex("#101510"), Color::hex("#F5EAD8"));
const Color textPrimary = Color::dynamic(Color::hex("#F5EAD8"), Color::hex("#201E1D"));
const Color textSecondary = Color::dynamic(Color::hex("#F5EAD8", 0.62), Color::hex("#55503F"));
const Color border = Color::dynamic(Color::hex("#F5EAD8", 0.11), Color::hex("#201E1D", 0.12));
const Color controlFill = Color::dynamic(Color::hex("#263021"), Color::hex("#EEE7DB"));

// The style completes the font's name, so figtree("Bold", 15) asks for "Figtree-Bold" at 15
// points.
Font figtree(const char* style, double size) { return Font::named(std::string("Figtree-") + style, size); }

// The background comes after the padding and the height, so the capsule covers the padded width
// and all 34 points, with ends of radius 17.
View chip(View content) {
    return content.font(figtree("SemiBold", 13)).padding(Edges::horizontal, 14).frame({.height = 34}).background(cream.opacity(0.12), Capsule());
}

// Only the look of a button: no action is attached. Its label is given explicitly, as the content
// is a symbol and a text together.
View primaryButton(const char* title, const char* symbol) {
    return HStack(8, {Image::symbol(symbol), Text(title)})
        .font(figtree("Bold", 15))
        .foreground(ink)
        .padding(Edges::horizontal, 24)
        .frame({.minHeight = 48})
        .background(cream, RoundedRectangle(13))
        .accessibilityLabel(title);
}

// The fixed height of 48 equals the primary button's minimum, so the two line up side by side. The
// outline is centred on the edge, so half a point of it lies outside the frame.
View secondaryButton(const char* title) {
    return Text(title)
        .font(figtree("SemiBold", 15))
        .padding(Edges::horizontal, 20)
        .frame({.height = 48})
        .overlay(RoundedRectangle(13).stroke(cream.opacity(0.28), 1));
}

// The whole page is made of literals and sets its own dark scheme, so its picture depends neither
// on a clock nor on the driver's appearance.
struct TimerPage {
    View body() const {
        std::vector<View> markers;
        // Marker 1 is solid moss, marker 2 is half faded and markers 3 and 4 are faint cream,
        // matching "ROUND 2 OF 4".
        for (int i = 1; i <= 4; ++i)
            markers.push_back(Capsule().fill(i < 2 ? moss : i == 2 ? moss.opacity(0.55) : cream.opacity(0.2)).frame(34, 6));
        // Only the current stage gets a visible disc, of 92 points instead of 60. The others fill
        // theirs at zero opacity, which still takes up its space and holds the leaf.
        auto cell = [](const char* label, bool current, double opacity) {
            View sprite = Circle().fill(moss.opacity(current ? 0.22 : 0)).frame(current ? 92 : 60, current ? 92 : 60)
                              .overlay(Image::symbol("leaf.fill").font(Font::system(current ? 40 : 26)).foreground(moss));
            return VStack(6, {sprite, Text(label).font(figtree(current ? "Bold" : "Regular", 11)).foreground(current ? moss : cream)})
                .opacity(opacity);
        };
        // Cells of different heights share a bottom line. The 26 points of padding under each
        // connecting rule lift it above the labels to the level of the sprites.
        View growth = HStack(VerticalAlignment::bottom, 22, {
            cell("Sprouting", true, 1),
            Rectangle().fill(cream.opacity(0.3)).frame(40, 1).padding(Edges::bottom, 26),
            cell("Growing", false, 0.35),
            Rectangle().fill(cream.opacity(0.3)).frame(40, 1).padding(Edges::bottom, 26),
            cell("Oak", false, 0.35),
        });
        // The spacer takes the width left over, which pushes the two chips to opposite edges.
        View header = HStack({
            chip(HStack(8, {Circle().fill(Color::hex("#D67E6F")).frame(8, 8), Text("Reading · Deep work").lineLimit(1)})),
            Spacer(12),
            chip(HStack(6, {Image::symbol("speaker.wave.2"), Text("Forest")})),
        });
        // The clock may shrink to half its 140 points before it would be cut off, and its digits
        // are of equal width. The test below expects no shrinking at the page's size.
        View column = VStack(26, {
            HStack(8, ViewList(markers)),
            VStack(6, {
                Text("ROUND 2 OF 4 · ENDS 2:30 PM").font(figtree("SemiBold", 13)).tracking(1.8).foreground(cream.opacity(0.72)),
                Text("24:59").font(Font::named("Caprasimo-Regular", 140).monospacedDigit()).lineLimit(1).minimumScaleFactor(0.5),
            }),
            growth,
            HStack(10, {primaryButton("Pause", "pause.fill"), secondaryButton("End session…")}),
            Text("Ending early keeps the time in your history, but no tree is planted.")
                .font(figtree("Regular", 12)).foreground(cream.opacity(0.62)).multilineTextAlignment(TextAlignment::center),
        }).frame({.maxWidth = 560});
        // The two equal spacers share the height left under the header, so the column sits in the
        // middle of that space. The cream set here reaches the texts that choose no colour of
        // their own, while the primary button keeps its ink.
        return ZStack({
                   View(ink),
                   VStack(0, {header, Spacer(20), column, Spacer(20)}).padding(EdgeInsets{28, 32, 28, 32}),
               })
            .foreground(cream)
            .colorScheme(ColorScheme::dark);
    }
};

// The frame widens before the background and border are added, so both span the full width offered
// rather than hugging the content. The two use the same radius of 18, so the border follows the
// fill's edge.
View card(const char* title, View content) {
    return VStack(HorizontalAlignment::leading, 12, {
               HStack(VerticalAlignment::firstTextBaseline, {
                   Text(title).font(figtree("Bold", 16)).foreground(textPrimary),
                   Spacer(),
                   Text("2 hr 15 min total · 5 focus days").font(figtree("Regular", 13)).foreground(textSecondary),
               }),
               content,
           })
        .padding(EdgeInsets{18, 22, 18, 22})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(RoundedRectangle(18).fill(surface))
        .overlay(RoundedRectangle(18).stroke(border, 1));
}

// `selected` counts from 0; an index outside the titles simply leaves no segment highlighted.
View segmented(std::vector<const char*> titles, int selected) {
    std::vector<View> segments;
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        bool on = i == selected;
        // Each segment may grow without limit, so they share the row's width, and a long title
        // shrinks to 0.8 of its size before it is cut. An unselected segment keeps the same
        // modifiers with a clear fill and an invisible shadow, so selection changes only the paint
        // and the font's weight.
        segments.push_back(Text(titles[static_cast<std::size_t>(i)])
                               .font(figtree(on ? "Bold" : "SemiBold", 13))
                               .foreground(textPrimary)
                               .lineLimit(1)
                               .minimumScaleFactor(0.8)
                               .frame({.maxWidth = infinity, .minHeight = 30})
                               .padding(Edges::horizontal, 10)
                               .background(RoundedRectangle(9).fill(on ? Paint(surface) : Paint(Color::clear())))
                               .shadow(Color::black().opacity(on ? 0.1 : 0), 1.5, 0, 1));
    }
    // The padding of 4 leaves a rim of the control's fill around the segments.
    return HStack(4, ViewList(segments)).padding(4).background(RoundedRectangle(12).fill(controlFill));
}

// The width is known only at layout, hence the reader. The fraction is clamped first: 0.62 of a
// 300-point bar fills 186, while -0.2 becomes 0 and leaves just the track instead of asking for a
// negative width. The outer frame sets the height that the fill reads back as 6.
View progressBar(double fraction) {
    return GeometryReader([fraction](const GeometryProxy& g) {
               return ZStack(Alignment::leading(), {
                   Capsule().fill(controlFill),
                   Capsule().fill(moss).frame(std::clamp(fraction, 0.0, 1.0) * g.size.width, g.size.height),
               });
           })
        .frame({.height = 6});
}

// Holds the awkward cases on purpose: a period name too long for its segment, a negative progress,
// a title wider than its frame. Its colours are mostly dynamic pairs, so one sample serves both
// appearances.
struct ControlsSample {
    View body() const {
        std::vector<View> dots;
        // Each entry is labelled with its own hex string, and the flow below wraps the entries
        // with gaps of 14 and 8.
        for (auto hex : {"#D67E6F", "#6E9F98", "#C3A35D", "#AEBF92", "#8A7FB5"})
            dots.push_back(HStack(8, {Circle().fill(Color::hex(hex)).frame(8, 8), Text(hex).font(figtree("Medium", 12)).foreground(textSecondary)}));
        // The long title is held to 180 points so that it must be cut in the middle. The joined
        // "42 sessions" is a single text whose parts keep their own fonts but share one colour.
        return VStack(HorizontalAlignment::leading, 16, {
                   Text("TODAY").font(figtree("SemiBold", 11)).tracking(1.3).foreground(textSecondary),
                   Text("Progress").font(Font::named("Caprasimo-Regular", 40)).foreground(textPrimary),
                   card("Last 14 days", VStack(HorizontalAlignment::leading, 10, {
                       segmented({"Day", "Week", "Month", "A very long period name"}, 1),
                       progressBar(0.62),
                       progressBar(-0.2),
                       Flow(ViewList(dots), 14, 8),
                   })),
                   HStack(12, {
                       Text("Deep work session with a title too long to fit").font(figtree("Regular", 13)).lineLimit(1)
                           .truncationMode(TruncationMode::middle).foreground(textPrimary).frame({.width = 180}),
                       Text("Archived").font(figtree("Regular", 13)).strikethrough().foreground(textSecondary),
                       (Text("42").font(Font::named("Caprasimo-Regular", 22)) + Text(" sessions").font(figtree("Regular", 13)))
                           .foreground(textPrimary),
                   }),
               })
            .padding(24)
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
            .background(View(canvas));
    }
};

// Uses fixed colours on a white ground, so the driver's colour scheme doesn't alter the picture.
struct ShapesSample {
    View body() const {
        // A trimmed circle starts at its trailing edge and runs clockwise, so turning it by -90
        // degrees moves the start to twelve o'clock: ring(0.25, -90) covers twelve to three. The
        // faint full circle beneath shows the part not yet reached.
        auto ring = [](double progress, double degrees) {
            return ZStack({
                       Circle().stroke(Color::hex("#201E1D", 0.12), StrokeStyle{.lineWidth = 10}),
                       Circle().trim(0, progress).stroke(Color::hex("#56633F"), StrokeStyle{.lineWidth = 10, .cap = LineCap::round})
                           .rotationEffect(Angle::degrees(degrees)),
                   })
                .frame(90, 90);
        };
        // Size and radius stay the same, so the two samples differ only in how the corner curves.
        auto corner = [](RoundedCornerStyle style, const char* label) {
            return VStack(6, {RoundedRectangle(28, style).fill(Color::hex("#7A8A5E")).frame(120, 90), Text(label).font(figtree("Medium", 11))});
        };
        // The radial gradient turns transparent at 45 points, just where its 90-point circle ends.
        // The angular one repeats its first colour at the end, so no seam shows where the sweep
        // closes.
        View gradients = HStack(12, {
            RoundedRectangle(14).fill(LinearGradient{Gradient::evenly({Color::hex("#AEBF92"), Color::hex("#2E3A26")}), UnitPoint::topLeading(), UnitPoint::bottomTrailing()}).frame(90, 90),
            Circle().fill(RadialGradient{Gradient::evenly({Color::hex("#F2B864"), Color::hex("#D67E6F", 0)}), UnitPoint::center(), 0, 45}).frame(90, 90),
            Circle().fill(AngularGradient{Gradient::evenly({Color::hex("#D67E6F"), Color::hex("#C3A35D"), Color::hex("#6E9F98"), Color::hex("#D67E6F")})}).frame(90, 90),
            RoundedRectangle(14).fill(Color::white()).frame(90, 90).shadow(Color::black().opacity(0.35), 8, 0, 4),
            Text("Blur").font(Font::named("Caprasimo-Regular", 34)).foreground(Color::hex("#56633F")).blur(2.5).frame(90, 90),
        });
        // The first stroke lies wholly inside its frame. The dashed capsule's is centred on the
        // edge, so its 2 points reach 1 outside, in dashes of 6 with gaps of 4.
        View strokes = HStack(16, {
            RoundedRectangle(12).strokeBorder(Color::hex("#201E1D"), StrokeStyle{.lineWidth = 4}).frame(80, 60),
            Capsule().stroke(Color::hex("#201E1D"), StrokeStyle{.lineWidth = 2, .dash = {6, 4}}).frame(100, 40),
            Shape::custom([](const Rect& r) {
                // An open path, since y grows downwards: in 70 by 50 it climbs from (0, 50) to
                // (35, 0) and returns to (70, 50). Left unclosed, it shows round caps at its feet
                // and a round join at the peak.
                Path p;
                p.moveTo({r.minX(), r.maxY()});
                p.lineTo({r.midX(), r.minY()});
                p.lineTo({r.maxX(), r.maxY()});
                return p;
            }).stroke(Color::hex("#B3372B"), StrokeStyle{.lineWidth = 8, .cap = LineCap::round, .join = LineJoin::round}).frame(70, 50),
            Ellipse().fill(Color::hex("#6E9F98").opacity(0.5)).frame(90, 50),
        });
        // The ring values include the edge cases. At 0 only the track may show, without a dot from
        // the round cap; at 1 the circle closes. At 0.999 the gap is about 0.28 of a 283-point
        // circumference, which the caps of radius 5 cover.
        return VStack(20, {
                   HStack(16, {ring(0.25, -90), ring(0.7, -90), ring(1, 0), ring(0, 0), ring(0.999, -90)}),
                   HStack(16, {corner(RoundedCornerStyle::continuous, "continuous"), corner(RoundedCornerStyle::circular, "circular"),
                               RoundedRectangle(40).fill(Color::hex("#7A8A5E")).frame(60, 90)}),
                   gradients,
                   strokes,
               })
            .padding(20)
            .background(Color::white());
    }
};

} // namespace

TEST(Snapshots, TimerPage) {
    ViewDriver driver(TimerPage{}, {900, 720});
    snapshot(driver, "timer-page");
    // Shows that 900 points are wide enough for the clock at full size; a loose picture comparison
    // could miss a slight shrink.
    EXPECT_DOUBLE_EQ(driver.text("24:59").textScale(), 1);
}

TEST(Snapshots, ControlsInBothAppearances) {
    ViewDriver driver(ControlsSample{}, {640, 470});
    // Taken in the scheme the driver starts with. The same driver then switches, so the second
    // picture also covers a change of appearance on a view already drawn, and its own name keeps
    // the two apart.
    snapshot(driver, "controls-light");
    driver.setColorScheme(ColorScheme::dark);
    snapshot(driver, "controls-dark");
}

TEST(Snapshots, ShapesAtDoubleScale) {
    ViewDriver driver(ShapesSample{}, {620, 470});
    // At scale 2 the 620 by 470 points become 1240 by 940 pixels, which shows curves and thin
    // strokes in finer detail.
    snapshot(driver, "shapes", 2);
}

} // namespace snapshot_test
