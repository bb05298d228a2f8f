// The Chapter Overview over ten years of use (StoredYears.h: about 29,000 trees in 58 chapters
// and 58,000 sessions), at 1400 × 900: choosing another chapter in the list, that is the page's
// update and layout with the chosen chapter's projects worked out. The forest scene stands in
// empty (a graph without a run loop shows no scene), so its own update and drawing are left
// out. The world does not change, so no chapter list is derived again.

#include "StoredYears.h"

#include "platform/ui/ViewGraph.h"
#include "platform/ui/nodes/TextNode.h"
#include "stats/metrics/ForestArchiveChapters.h"
#include "ui/stats/chapters/ForestArchiveView.h"

#include <benchmark/benchmark.h>

using namespace orvane;
using namespace orvane::platform::ui;

namespace {

struct Page {
    std::optional<UUID> selection;
    ViewGraph graph{View(ForestArchiveView{storedYears().controller.get(),
                                           Binding<std::optional<UUID>>([this] { return selection; },
                                                                        [this](std::optional<UUID> id) { selection = id; }),
                                           nullptr, true}),
                    Environment{}};
    Page() {
        graph.setSize({1400, 900});
        graph.update();
        graph.update();  // the reactions to appearing
    }
    // A click on the row of the chapter with that title.
    void choose(const std::string& title) {
        Node* row = findText(*graph.root(), title);
        if (!row) throw std::logic_error("no row " + title);
        const Rect frame = row->frame();
        for (auto kind : {platform::display::PointerEvent::Kind::press, platform::display::PointerEvent::Kind::release}) {
            platform::display::PointerEvent e;
            e.kind = kind;
            e.button = platform::display::PointerButton::left;
            e.location = e.screenLocation = {frame.midX(), frame.midY()};
            e.clickCount = 1;
            graph.pointerEvent(e);
        }
        graph.update();
        graph.update();  // the selection's reactions
    }
    static Node* findText(Node& node, const std::string& text) {
        if (node.accessibility.label && *node.accessibility.label == text) return &node;
        if (auto* t = dynamic_cast<TextNode*>(&node); t && t->string() == text) return &node;
        for (auto& child : node.children())
            if (Node* found = findText(*child, text)) return found;
        return nullptr;
    }
};

void ChapterOverviewChooseChapter(benchmark::State& state) {
    Page page;
    const auto chapters = forestArchiveChapters([] {
        std::vector<WorldObject> first;
        for (const auto& o : storedYears().controller->worldState().get().objects)
            if (o.worldID == forestArchiveWorldID) first.push_back(o);
        return first;
    }());
    // Two chapters near the top of the list, so both rows are on screen.
    const std::string a = chapters[0].title(), b = chapters[1].title();
    bool toB = true;
    for (auto _ : state) {
        page.choose(toB ? b : a);
        toB = !toB;
    }
    state.counters["chapters"] = static_cast<double>(chapters.size());
}
BENCHMARK(ChapterOverviewChooseChapter)->Unit(benchmark::kMillisecond);

// For comparison: deriving the chapter list once, which the page does only when the world changes.
void ChapterListDerivation(benchmark::State& state) {
    std::vector<WorldObject> first;
    for (const auto& o : storedYears().controller->worldState().get().objects)
        if (o.worldID == forestArchiveWorldID) first.push_back(o);
    for (auto _ : state) benchmark::DoNotOptimize(forestArchiveChapters(first));
}
BENCHMARK(ChapterListDerivation)->Unit(benchmark::kMillisecond);

} // namespace
