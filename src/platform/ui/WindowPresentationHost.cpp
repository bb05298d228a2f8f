#include "platform/ui/WindowPresentationHost.h"

#include "platform/display/PopupPlacement.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewGraph.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

namespace {

display::PopupEdge popupEdge(Edges edge) {
    if (edge == Edges::top) return display::PopupEdge::above;
    if (edge == Edges::leading) return display::PopupEdge::left;
    if (edge == Edges::trailing) return display::PopupEdge::right;
    return display::PopupEdge::below;
}

bool isDialog(PresentationKind kind) { return kind == PresentationKind::alert || kind == PresentationKind::sheet; }

double gapFor(PresentationKind kind) { return kind == PresentationKind::tooltip ? 16 : kind == PresentationKind::menu ? 2 : 0; }

Size measured(Presentation& p) {
    Size s = p.graph().sizeThatFits(ProposedSize());
    // Windows take whole pixels: a size rounded down would cut the widest line short by a letter.
    auto whole = [](double v) { return std::isfinite(v) ? std::max(1.0, std::ceil(v - 1e-6)) : 1.0; };
    return {whole(s.width), whole(s.height)};
}

} // namespace

WindowPresentationHost::WindowPresentationHost(display::DisplayHost& display, display::Window& parent)
    : display_(display), parent_(parent), parentAlive_(parent.weak_from_this()) {}

WindowPresentationHost::~WindowPresentationHost() {
    while (!entries_.empty()) close(*entries_.back().presentation);
}

WindowPresentationHost::Entry* WindowPresentationHost::find(const Presentation& p) {
    for (auto& e : entries_)
        if (e.presentation == &p) return &e;
    return nullptr;
}

display::Window* WindowPresentationHost::windowFor(const Presentation& p) const {
    for (auto& e : entries_)
        if (e.presentation == &p) return e.window.get();
    return nullptr;
}

void WindowPresentationHost::open(Presentation& p) {
    bool dialog = isDialog(p.kind());
    p.setFillsOwnWindow(dialog);
    Size size = measured(p);
    Rect parent = parent_.frame();
    display::WindowOptions options;
    if (dialog) {
        // Named by its question: a window manager that names windows apart would show it as a
        // second copy of its window ("ORVANE <2>").
        options = display::WindowOptions::dialog(p.request().title.empty() ? parent_.options().title : p.request().title, size,
                                                 parent_.nativeID());
        // Its title bar in the scheme its panel is drawn in.
        options.appearance = parent_.options().appearance;
        if (options.appearance == display::Appearance::system)
            options.appearance = p.graph().environment().colorScheme == ColorScheme::dark ? display::Appearance::dark : display::Appearance::light;
        Rect frame(parent.midX() - size.width / 2, parent.midY() - size.height / 2, size.width, size.height);
        // Over a popup at the screen's edge no window manager keeps it on the screen: kept inside
        // the screen's visible part here.
        if (auto screen = display::screenContaining(display_.screens(), {parent.midX(), parent.midY()})) {
            const Rect& v = screen->visibleFrame;
            frame.x = std::clamp(frame.x, v.minX(), std::max(v.minX(), v.maxX() - frame.width));
            frame.y = std::clamp(frame.y, v.minY(), std::max(v.minY(), v.maxY() - frame.height));
        }
        options.frame = frame;
    } else {
        // The anchor in screen space (y up), and where the popup lands: its arrow follows.
        const Rect& a = p.request().anchor;
        display::PopupAnchor anchor{Rect(parent.x + a.x, parent.maxY() - a.maxY(), a.width, a.height), popupEdge(p.request().edge), gapFor(p.kind())};
        std::optional<Rect> visible;
        if (auto screen = display::screenContaining(display_.screens(), {anchor.rect.midX(), anchor.rect.midY()})) visible = screen->visibleFrame;
        // As wide as the content needs, up to the screen.
        if (visible && visible->width >= 1) size.width = std::min(size.width, std::floor(visible->width));
        Rect frame = display::popupFrame(anchor, size, visible);
        // Menus open along their button's leading edge (its lower-left corner), as they do when
        // drawn inside the window; the rest centre on what they point at.
        if (p.kind() == PresentationKind::menu && (anchor.edge == display::PopupEdge::below || anchor.edge == display::PopupEdge::above)) {
            double x = anchor.rect.x;
            if (visible) x = std::clamp(x, visible->minX(), std::max(visible->minX(), visible->maxX() - frame.width));
            frame.x = x;
        }
        Edges edge = frame.maxY() <= anchor.rect.minY() + 0.5 ? Edges::bottom
                   : frame.minY() >= anchor.rect.maxY() - 0.5 ? Edges::top
                   : frame.minX() >= anchor.rect.maxX() - 0.5 ? Edges::trailing
                                                               : Edges::leading;
        bool vertical = edge == Edges::bottom || edge == Edges::top;
        double arrow = vertical ? (anchor.rect.midX() - frame.x) / frame.width : (frame.maxY() - anchor.rect.midY()) / frame.height;
        p.setPlacement(edge, std::clamp(arrow, 0.0, 1.0));
        options = display::WindowOptions::popup(anchor, size);
        options.frame = frame;
        options.grabsInput = p.grabsInput();
        // Tied to its window, which holds the keyboard for it.
        options.transientFor = parent_.nativeID();
        options.transparent = true;
        options.background = display::Color{0, 0, 0, 0};
    }
    Entry entry;
    entry.presentation = &p;
    entry.window = display_.createWindow(options);
    entry.content = std::make_shared<ViewContent>(p.sharedGraph());
    entry.window->setContent(entry.content);
    Presentation* presentation = &p;
    entry.subscriptions.push_back(entry.window->dismissed.connect([presentation](display::DismissReason) { presentation->dismiss(); }));
    if (dialog) {
        entry.window->shouldClose = [presentation] {
            presentation->dismiss();
            return false;  // the presentation closes it once its binding is cleared
        };
        // Its window waits for the answer: it takes no input until the dialog closes.
        parent_.beginModal(entry.window);
        entry.window->showAndActivate();
    } else {
        entry.window->show();
    }
    entries_.push_back(std::move(entry));
}

void WindowPresentationHost::update(Presentation& p) {
    Entry* e = find(p);
    if (!e) return;
    Size size = measured(p);
    if (!(e->window->frame().size() == size)) e->window->setContentSize(size);
    e->window->setNeedsDisplay();
}

void WindowPresentationHost::close(Presentation& p) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.presentation == &p; });
    if (it == entries_.end()) return;
    Entry entry = std::move(*it);
    entries_.erase(it);
    entry.subscriptions.clear();
    entry.window->shouldClose = nullptr;
    // The window may be going away itself, its presentations with it.
    auto parent = parentAlive_.lock();
    if (parent) parent->endModal(*entry.window);
    const bool hadKeyboard = entry.window->isKey();
    entry.window->close();
    p.setFillsOwnWindow(false);
    // The window that waited takes the keyboard back from its dialog.
    if (parent && hadKeyboard && isDialog(p.kind()) && !parent->modalDialog() && parent->isVisible() && !parent->isClosed())
        parent->showAndActivate();
}

} // namespace orvane::platform::ui
