// What a dashboard-sized window costs: about 500 nodes at 1400 × 900 (a sidebar, a header, a
// grid of cards with texts, symbols, bars and rings), built, laid out and drawn into an image.

#include "platform/foundation/Paths.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewGraph.h"

#include "../ViewFrame.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace orvane::platform::ui;

namespace {

// Builds one mock dashboard page from fixed arithmetic instead of stored data, then times laying
// it out, rebuilding it and drawing it. The benchmarks share a single static graph, which
// dashboard() creates on its first call and brings back to 1400 × 900 on later ones. The root is
// not put back: whatever tree a rebuild run leaves behind is what a later benchmark works on.
// Dashboard::body() assembles the tree from sidebarRow() and statCard(), and its tick is the one
// input that varies.
const Color canvas = Color::dynamic(Color::hex("#101510"), Color::hex("#F5EAD8"));
const Color surface = Color::dynamic(Color::hex("#1A221A"), Color::hex("#FDF9F1"));
const Color sidebar = Color::dynamic(Color::hex("#151C15"), Color::hex("#F0E5D1"));
const Color primary = Color::dynamic(Color::hex("#F5EAD8"), Color::hex("#201E1D"));
const Color secondary = Color::dynamic(Color::hex("#F5EAD8", 0.62), Color::hex("#55503F"));
const Color border = Color::dynamic(Color::hex("#F5EAD8", 0.11), Color::hex("#201E1D", 0.12));
const Color moss = Color::dynamic(Color::hex("#AEBF92"), Color::hex("#7A8A5E"));

// The style completes the face name, so "SemiBold" asks for Figtree-SemiBold. Setup registers the
// bundled fonts before the graph that uses these names is made.
Font figtree(const char* style, double size) { return Font::named(std::string("Figtree-") + style, size); }

// An unselected row still gets its rounded background, filled with clear, so selection changes
// weight and colours but not the number of nodes.
View sidebarRow(const char* symbol, const char* title, bool selected) {
    return HStack(10, {Image::symbol(symbol).font(Font::system(14, FontWeight::medium)).frame(20, 20),
                       Text(title).font(figtree(selected ? "SemiBold" : "Medium", 13)),
                       Spacer()})
        .foreground(selected ? primary : secondary)
        .padding(Edges::horizontal, 12)
        .frame({.height = 34})
        .background(RoundedRectangle(10).fill(selected ? Paint(moss.opacity(0.18)) : Paint(Color::clear())));
}

// Everything here follows from index except the minutes text, which also takes tick; successive
// ticks therefore change text but keep the card's structure.
View statCard(int index, int tick) {
    std::vector<View> bars;
    for (int d = 0; d < 14; ++d) {
        // Heights run from 10 to 59, so a bar always fits the 60-point row below. Card 2, bar 5:
        // (14 + 65) % 50 = 29, giving 39.
        double h = 10 + ((index * 7 + d * 13) % 50);
        bars.push_back(Capsule().fill(moss.opacity(d == 13 ? 1 : 0.55)).frame(8, h));
    }
    // Card 8 at tick 10 reads "5 hr 38 min": 2 + 8 % 5, and (10 + 88) % 60. Its ring is trimmed at
    // 0.2 + 0.1 × (8 % 7) = 0.3; the modulo keeps that end between 0.2 and 0.8.
    return VStack(HorizontalAlignment::leading, 10, {
               HStack(VerticalAlignment::firstTextBaseline, {
                   Text("Card " + std::to_string(index)).font(figtree("Bold", 16)).foreground(primary),
                   Spacer(),
                   Text(std::to_string(2 + index % 5) + " hr " + std::to_string((tick + index * 11) % 60) + " min").font(figtree("Regular", 13)).foreground(secondary),
               }),
               HStack(VerticalAlignment::bottom, 6, ViewList(bars)).frame({.height = 60, .alignment = Alignment::bottomLeading()}),
               HStack(12, {
                   ZStack({Circle().stroke(border, 6), Circle().trim(0, 0.2 + 0.1 * (index % 7)).stroke(moss, StrokeStyle{.lineWidth = 6, .cap = LineCap::round}).rotationEffect(Angle::degrees(-90))}).frame(36, 36),
                   VStack(HorizontalAlignment::leading, 2, {
                       Text(std::to_string(12 + index) + " sessions").font(Font::named("Caprasimo-Regular", 22).monospacedDigit()).foreground(primary),
                       Text("Focus streak of the week").font(figtree("Regular", 12)).foreground(secondary).lineLimit(1),
                   }),
               }),
           })
        .padding(EdgeInsets{18, 22, 18, 22})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(RoundedRectangle(18).fill(surface))
        .overlay(RoundedRectangle(18).stroke(border, 1));
}

struct Dashboard {
    int tick = 0;
    View body() const {
        const char* symbols[] = {"house", "chart.bar", "clock", "leaf", "calendar.badge.clock", "folder", "slider.horizontal.3", "info.circle"};
        const char* titles[] = {"Today", "Progress", "History", "Forest", "Reminders", "Projects", "Settings", "About"};
        std::vector<View> rows;
        // The count must match the length of both arrays above. Row 1, "Progress", is the selected
        // one, in line with the page heading.
        for (int i = 0; i < 8; ++i) rows.push_back(sidebarRow(symbols[i], titles[i], i == 1));
        std::vector<View> cards;
        for (int i = 0; i < 9; ++i) cards.push_back(statCard(i, tick));
        // The background is applied after the padding and both frames, so that it fills the
        // full-height 220-point column and not just the texts.
        View side = VStack(HorizontalAlignment::leading, 4, {
                        Text("ORVANE").font(figtree("SemiBold", 11)).tracking(1.3).foreground(secondary).padding(Edges::bottom, 8),
                        VStack(4, ViewList(rows)),
                        Spacer(),
                        Text("25:00").font(Font::named("Caprasimo-Regular", 34).monospacedDigit()).foreground(primary),
                    })
                        .padding(16)
                        .frame({.width = 220})
                        .frame({.maxHeight = infinity})
                        .background(View(sidebar));
        View main = VStack(HorizontalAlignment::leading, 18, {
                        Text("Progress").font(Font::named("Caprasimo-Regular", 40)).foreground(primary),
                        LazyVGrid({GridItem::flexible(), GridItem::flexible(), GridItem::flexible()}, ViewList(cards), 16),
                        Spacer(0),
                    })
                        .padding(28)
                        .frame({.maxWidth = infinity, .maxHeight = infinity});
        return HStack(0, {side, main}).background(View(canvas));
    }
};

// Counts the node itself plus its whole subtree, so a leaf gives 1.
int countNodes(const Node& n) {
    int c = 1;
    for (auto& child : n.children()) c += countNodes(*child);
    return c;
}

// The resource directory has to be set before the fonts are registered from it; with the variable
// unset, the default directory stays in use.
struct Setup {
    Setup() {
        if (const char* dir = std::getenv("ORVANE_RESOURCE_DIR")) orvane::platform::paths::setResourceDirectory(dir);
        FontLibrary::shared().registerBundledFonts();
    }
};

// The statics are initialised in order on the first call, so setup is done before the graph
// exists. The size and update below run on each call, ahead of the caller's timed loop.
ViewGraph& dashboard() {
    static Setup setup;
    static ViewGraph graph(Dashboard{}, [] {
        Environment e;
        e.colorScheme = ColorScheme::dark;
        return e;
    }());
    graph.setSize({1400, 900});
    graph.update();
    return graph;
}

void BM_Layout(benchmark::State& state) {
    ViewGraph& graph = dashboard();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        // dashboard() leaves the width at 1400, so starting with 1401 and alternating means no
        // iteration asks for the size the graph already has.
        graph.setSize({wide ? 1401.0 : 1400.0, 900});
        graph.update();
    }
    state.counters["nodes"] = countNodes(*graph.root());
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

// A clock tick: every number on the page changes, the tree is rebuilt and laid out again.
void BM_RebuildAndLayout(benchmark::State& state) {
    ViewGraph& graph = dashboard();
    int tick = 0;
    for (auto _ : state) {
        // The increment comes first, so a run goes 1, 2, … 59, 0, 1, and neighbouring iterations
        // always differ in their minutes.
        graph.setRoot(Dashboard{++tick % 60});
        graph.update();
    }
}
BENCHMARK(BM_RebuildAndLayout)->Unit(benchmark::kMillisecond);

void BM_Render(benchmark::State& state) {
    ViewGraph& graph = dashboard();
    // Created once outside the loop, so its allocation is not timed. The pixel size equals the
    // graph's size in points, and the local name hides the colour called surface.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1400, 900);
    for (auto _ : state) orvane::bench::drawFrame(graph, surface);
    // ORVANE_BENCH_PNG=<path> keeps the last frame for a look.
    if (const char* path = std::getenv("ORVANE_BENCH_PNG")) cairo_surface_write_to_png(surface, path);
    // This function owns the image, and it must outlive the optional PNG write above.
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

} // namespace
