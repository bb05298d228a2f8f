// The History page over ten years of use (TenYears.h), at 1400 × 900: opening it cold, and one
// keystroke in its search field (the query, the page's rebuild, its layout and the drawing of the
// window).

#include "StoredYears.h"

#include "platform/ui/ViewGraph.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "ui/stats/history/SessionExplorerView.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace orvane;
using namespace orvane::platform::ui;

namespace {

// Times the session search page built from nothing, and one more character typed into its search
// field. Both cases make a ViewGraph from page() and environment(), then draw it twice into a
// Window, as the page still changes itself after its first frame. The keystroke case types all but
// the last character before its loop and times only that last one. A backspace with the timer
// paused then restores the text for the next iteration. The data and the run loop come from the
// shared storedYears().
View page() { return SessionExplorerView{storedYears().controller.get(), std::nullopt, true, nullptr, nullptr}; }
Environment environment() {
    Environment e = Environment{}.withRunLoop(storedYears().loop);
    e.colorScheme = ColorScheme::dark;
    return e;
}

struct Window {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1400, 900);
    // Needs the surface, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    cairo_t* cr = cairo_create(surface);
    ~Window() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void draw(ViewGraph& graph) {
        graph.update();
        graph.render(cr);
        cairo_surface_flush(surface);
    }
};

platform::display::KeyEvent key(std::uint32_t keysym, std::string text = {}) {
    platform::display::KeyEvent e;
    e.keysym = keysym;
    e.text = std::move(text);
    return e;
}

// Searches depth first, a node before its children, and returns the first text field, or null when
// the tree has none.
TextFieldNode* searchField(Node& node) {
    if (auto* field = dynamic_cast<TextFieldNode*>(&node)) return field;
    for (auto& child : node.children())
        if (auto* field = searchField(*child)) return field;
    return nullptr;
}

void HistoryPageCold(benchmark::State& state) {
    Window window;
    for (auto _ : state) {
        ViewGraph graph(page(), environment());
        graph.setSize({1400, 900});
        window.draw(graph);
        // The selection and the opening of its day, which the page makes once it appears.
        window.draw(graph);
    }
}
BENCHMARK(HistoryPageCold)->Unit(benchmark::kMillisecond);

void HistoryPageKeystroke(benchmark::State& state) {
    const std::string typed = std::string("deep work").substr(0, static_cast<std::size_t>(state.range(0)));
    Window window;
    ViewGraph graph(page(), environment());
    graph.setSize({1400, 900});
    window.draw(graph);
    window.draw(graph);
    graph.focus(*searchField(*graph.root()), FocusReason::keyboard);
    // For printable ASCII the X keysym equals the character code, so the character serves as both.
    // With one character typed, the loop does nothing.
    for (std::size_t i = 0; i + 1 < typed.size(); ++i) graph.keyEvent(key(static_cast<unsigned char>(typed[i]), typed.substr(i, 1)));
    window.draw(graph);
    const char last = typed.back();
    double building = 0, drawing = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        graph.keyEvent(key(static_cast<unsigned char>(last), std::string(1, last)));
        // Updating here puts the rebuild and layout into the building time; the update inside
        // draw() then follows one just made.
        graph.update();
        auto built = std::chrono::steady_clock::now();
        window.draw(graph);
        auto drawn = std::chrono::steady_clock::now();
        building += std::chrono::duration<double, std::milli>(built - start).count();
        drawing += std::chrono::duration<double, std::milli>(drawn - built).count();
        state.PauseTiming();
        graph.keyEvent(key(platform::display::keys::backSpace));
        window.draw(graph);
        state.ResumeTiming();
    }
    // Milliseconds per keystroke spent on the query, rebuild and layout, and on drawing.
    state.counters["build_ms"] = building / static_cast<double>(state.iterations());
    state.counters["draw_ms"] = drawing / static_cast<double>(state.iterations());
    state.SetLabel("\"" + typed + "\"");
}
// Gives the lengths 1, 5 and 9: "d", "deep " with its space, and "deep work".
BENCHMARK(HistoryPageKeystroke)->DenseRange(1, 9, 4)->Unit(benchmark::kMillisecond);

} // namespace
