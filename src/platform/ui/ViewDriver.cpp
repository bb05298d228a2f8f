/*
 * Drives a view tree without a window, by feeding input events straight to a ViewGraph and reading
 * results back from its nodes or from an image drawn in memory. Pointer, scroll and key input runs
 * update() before the event, so that it meets the current tree, and again afterwards, so that the
 * next question sees its effects. Lookups go through roots(), which lists the main tree and then
 * the trees of open presentations, and answer with Inspected handles. A handle reads its node
 * directly, often through the leaf that does the drawing or through the ancestors that alter it.
 * Time passes only through advance(), which needs a ManualRunLoop.
 */
#include "platform/ui/ViewDriver.h"

#include "platform/display/Clipboard.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/nodes/EffectNodes.h"
#include "platform/ui/nodes/ImageNode.h"
#include "platform/ui/nodes/ModifierNodes.h"
#include "platform/ui/nodes/ShapeNode.h"
#include "platform/ui/nodes/TextNode.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <stdexcept>

namespace orvane::platform::ui {

namespace {

// Reduces a paint to one colour that can be compared: a plain colour resolves as it is, a gradient
// stands for its first stop. A gradient without stops, or a paint of another kind, gives fully
// transparent black.
RGBA firstColor(const Paint& paint, ColorScheme scheme) {
    const auto& v = paint.value();
    if (auto* c = std::get_if<Color>(&v)) return c->resolve(scheme);
    const Gradient* g = nullptr;
    if (auto* l = std::get_if<LinearGradient>(&v)) g = &l->gradient;
    else if (auto* r = std::get_if<RadialGradient>(&v)) g = &r->gradient;
    else if (auto* a = std::get_if<AngularGradient>(&v)) g = &a->gradient;
    return g && !g->stops.empty() ? g->stops.front().color.resolve(scheme) : RGBA{0, 0, 0, 0};
}

// Walks the tree depth first, a node before its children, so the first match is the outermost one
// on its branch. Without firstOnly the walk goes on below a match, and nested matches are all
// listed.
void collect(Node& node, const std::function<bool(const Node&)>& match, std::vector<Inspected>& out, bool firstOnly) {
    if (match(node)) {
        out.emplace_back(&node);
        if (firstOnly) return;
    }
    for (auto& child : node.children()) {
        collect(*child, match, out, firstOnly);
        // Ends the walk at every level once a match is in; this relies on `out` being empty when
        // the search starts.
        if (firstOnly && !out.empty()) return;
    }
}

// A text node gives its own string; any other node joins the texts below it in child order with
// single spaces. Children without text add no space: "3", an image and "items" read as "3 items".
std::string textOf(const Node& node) {
    if (auto* t = dynamic_cast<const TextNode*>(&node)) return t->string();
    std::string joined;
    for (auto& child : node.children()) {
        std::string part = textOf(*child);
        if (part.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += part;
    }
    return joined;
}

// The leaf that draws for a node found by a trait set on a wrapper ("Rectangle().fill(c)
// .frame(…).accessibilityIdentifier(…)"): down through single children and background contents.
Node& leafOf(Node& node) {
    // Stops at a node with no children or with several, since none of several could speak for the
    // whole. A frame around a shape leads to the shape, while a row of two texts stays the row. A
    // background node has its content followed whatever its number of children.
    Node* n = &node;
    while (!n->children().empty()) {
        if (auto* b = dynamic_cast<BackgroundNode*>(n)) n = &b->content();
        else if (n->children().size() == 1) n = n->children().front().get();
        else break;
    }
    return *n;
}

} // namespace

// The gate the other accessors pass through: a lookup that found nothing does not fail by itself,
// but the first property read from its result throws, naming what was looked for.
Node& Inspected::node() const {
    if (!node_) throw std::logic_error("no view found for " + (description_.empty() ? std::string("the query") : description_));
    return *node_;
}

Rect Inspected::frame() const {
    // Starts from the node's laid-out frame and applies each transform above it, innermost first.
    // The loop begins at the parent, so a transform node's own mapping is not applied to its own
    // frame. No parent offsets are added on the way up.
    Rect r = node().frame();
    for (Node* n = node().parent(); n; n = n->parent())
        if (auto* t = dynamic_cast<TransformNode*>(n)) r = t->mapRect(r);
    return r;
}

std::string Inspected::text() const { return textOf(node()); }

std::optional<Paint> Inspected::fillPaint() const {
    // Each kind of leaf keeps its colour in a different place: a shape in its fill, a text in its
    // resolved foreground, a symbol in the foreground of its environment. Other leaves have no
    // fill to report.
    Node& n = leafOf(node());
    if (auto* s = dynamic_cast<ShapeNode*>(&n)) return s->fill();
    if (auto* t = dynamic_cast<TextNode*>(&n)) return t->resolvedForeground();
    if (dynamic_cast<SymbolNode*>(&n)) return n.environment().foreground;
    return std::nullopt;
}

std::optional<RGBA> Inspected::fill() const {
    auto p = fillPaint();
    if (!p) return std::nullopt;
    // The scheme is read at the leaf, not at the graph, because the environment can differ further
    // down the tree.
    return firstColor(*p, colorScheme());
}

std::optional<RGBA> Inspected::stroke() const {
    auto* s = dynamic_cast<ShapeNode*>(&leafOf(node()));
    if (!s || !s->stroke()) return std::nullopt;
    return firstColor(s->stroke()->paint, colorScheme());
}

std::optional<StrokeStyle> Inspected::strokeStyle() const {
    auto* s = dynamic_cast<ShapeNode*>(&leafOf(node()));
    if (!s || !s->stroke()) return std::nullopt;
    return s->stroke()->style;
}

Font Inspected::font() const {
    Node& leaf = leafOf(node());
    if (auto* t = dynamic_cast<TextNode*>(&leaf)) return t->resolvedFont();
    return leaf.environment().font;
}

double Inspected::textScale() const {
    auto* t = dynamic_cast<TextNode*>(&leafOf(node()));
    return t ? t->drawnScale() : 1;
}

bool Inspected::isTruncated() const {
    auto* t = dynamic_cast<TextNode*>(&leafOf(node()));
    return t && t->isTruncated();
}

double Inspected::opacity() const {
    // Opacities multiply from the node itself up to the root: 0.5 inside 0.5 gives 0.25.
    double o = 1;
    for (Node* n = &node(); n; n = n->parent())
        if (auto* op = dynamic_cast<OpacityNode*>(n)) o *= op->opacity();
    return o;
}

bool Inspected::isEnabled() const { return node().environment().isEnabled; }

bool Inspected::isHidden() const {
    for (Node* n = &node(); n; n = n->parent())
        if (dynamic_cast<HiddenNode*>(n)) return true;
    return false;
}

ColorScheme Inspected::colorScheme() const { return leafOf(node()).environment().colorScheme; }

const Accessibility& Inspected::accessibility() const { return node().accessibility; }

std::string Inspected::accessibilityLabel() const {
    // A label that is set wins even when it is empty; the joined text is used only when there is
    // none.
    if (node().accessibility.label) return *node().accessibility.label;
    return text();
}

Inspected Inspected::parent() const { return Inspected(node().parent()); }

std::vector<Inspected> Inspected::children() const {
    std::vector<Inspected> out;
    for (auto& c : node().children()) out.emplace_back(c.get());
    return out;
}

// The node itself is tested too, before its descendants. When nothing matches, the empty result
// carries no description, so findFirst() attaches its own.
Inspected Inspected::find(const std::function<bool(const Node&)>& match) const {
    std::vector<Inspected> out;
    collect(node(), match, out, true);
    return out.empty() ? Inspected() : out.front();
}

std::vector<Inspected> Inspected::findAll(const std::function<bool(const Node&)>& match) const {
    std::vector<Inspected> out;
    collect(node(), match, out, false);
    return out;
}

ViewDriver::ViewDriver(View view, Size size, Environment environment) : graph_(std::move(view), std::move(environment)) {
    FontLibrary::shared().registerBundledFonts();
    graph_.setSize(size);
    std::weak_ptr<bool> alive = alive_;
    // The update is posted and not run on the spot, because the request can come from inside the
    // graph's own work. Without a run loop nothing is scheduled, and the change waits for the next
    // call that runs update().
    graph_.onNeedsUpdate = [this, alive] {
        platform::RunLoop* loop = graph_.runLoop();
        if (!loop) return;
        loop->post([this, alive] {
            // The task may still be queued when the driver is gone; it holds only a weak reference
            // to alive_ and touches the driver only if that can be locked.
            if (alive.lock()) update();
        });
    };
}

ViewDriver::~ViewDriver() {
    *alive_ = false;
    graph_.onNeedsUpdate = nullptr;
}

void ViewDriver::setSize(Size size) { graph_.setSize(size); }

void ViewDriver::setColorScheme(ColorScheme scheme) {
    changeEnvironment([scheme](Environment& e) { e.colorScheme = scheme; });
}

void ViewDriver::changeEnvironment(const std::function<void(Environment&)>& change) {
    // Works on a copy and hands it back through setEnvironment(), so the graph learns of the
    // change; altering a value in place would go past it.
    Environment e = graph_.environment();
    change(e);
    graph_.setEnvironment(std::move(e));
}

// Updates until the graph asks for nothing more, and at least once while it has no root yet. The
// limit of 8 rounds ends the loop for views that ask for another update at every update.
void ViewDriver::update() {
    // Actions that ran after an update (appear, change, focus) may leave work for another.
    for (int round = 0; round < 8 && (graph_.needsUpdate() || !graph_.root()); ++round) graph_.update();
}

namespace {

// The presentations of a graph and, after each, those it opened itself (an alert over a sheet).
void collectPresentations(const ViewGraph& graph, std::vector<Presentation*>& out) {
    // Each presentation comes before those it opened: a sheet with an alert over it, then a menu,
    // gives sheet, alert, menu.
    for (auto& p : graph.presentations()) {
        out.push_back(p.get());
        collectPresentations(p->graph(), out);
    }
}

} // namespace

// The main tree comes first, so findFirst() prefers a match there to one in an open presentation.
// Presentations whose graph has no root yet are left out.
std::vector<Node*> ViewDriver::roots() {
    update();
    std::vector<Node*> roots{graph_.root()};
    std::vector<Presentation*> open;
    collectPresentations(graph_, open);
    for (Presentation* p : open)
        if (Node* r = p->graph().root()) roots.push_back(r);
    return roots;
}

Inspected ViewDriver::findFirst(const std::function<bool(const Node&)>& match, std::string description) {
    // The match is wrapped again with the description of the query; on failure the same
    // description goes into the empty result, for the message node() throws.
    for (Node* r : roots())
        if (auto found = Inspected(r).find(match)) return Inspected(&found.node(), std::move(description));
    return Inspected(nullptr, std::move(description));
}

Inspected ViewDriver::root() {
    update();
    return Inspected(graph_.root(), "the root");
}

Inspected ViewDriver::text(std::string_view text) {
    return findFirst([&](const Node& n) {
        auto* t = dynamic_cast<const TextNode*>(&n);
        return t && t->string() == text;
    }, "text \"" + std::string(text) + "\"");
}

Inspected ViewDriver::label(std::string_view label) {
    return findFirst([&](const Node& n) {
        // A label hides the text it stands on: a text "X" labelled "Close" is found by "Close" and
        // not by "X".
        if (n.accessibility.label) return *n.accessibility.label == label;
        auto* t = dynamic_cast<const TextNode*>(&n);
        return t && t->string() == label;
    }, "label \"" + std::string(label) + "\"");
}

Inspected ViewDriver::identifier(std::string_view identifier) {
    return findFirst([&](const Node& n) { return n.accessibility.identifier && *n.accessibility.identifier == identifier; },
                     "identifier \"" + std::string(identifier) + "\"");
}

std::vector<Inspected> ViewDriver::texts(std::string_view text) {
    return findAll([&](const Node& n) {
        auto* t = dynamic_cast<const TextNode*>(&n);
        return t && t->string() == text;
    });
}

std::vector<std::string> ViewDriver::shownTexts() {
    std::vector<std::string> out;
    for (const auto& found : findAll([](const Node& n) { return dynamic_cast<const TextNode*>(&n) != nullptr; }))
        out.push_back(static_cast<const TextNode&>(found.node()).string());
    return out;
}

std::vector<Inspected> ViewDriver::findAll(const std::function<bool(const Node&)>& match) {
    std::vector<Inspected> out;
    for (Node* r : roots()) {
        auto found = Inspected(r).findAll(match);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

bool ViewDriver::pointer(display::PointerEvent::Kind kind, Point point, int clickCount) {
    update();
    display::PointerEvent e;
    e.kind = kind;
    // Only a press, a release or a drag carries the button; moving, entering and leaving report
    // none. The click count is narrower still: a drag reports 0.
    bool buttonEvent = kind == display::PointerEvent::Kind::press || kind == display::PointerEvent::Kind::release ||
                       kind == display::PointerEvent::Kind::drag;
    e.button = buttonEvent ? button_ : display::PointerButton::none;
    e.location = point;
    e.screenLocation = point;
    e.clickCount = kind == display::PointerEvent::Kind::press || kind == display::PointerEvent::Kind::release ? clickCount : 0;
    bool used = graph_.pointerEvent(e);
    update();
    return used;
}

bool ViewDriver::tap(Point point, int clickCount) {
    // The pointer arrives before it presses, so views that react to hovering have done so. Press
    // and release are kept in two variables because joining the calls with || would skip the
    // release once the press was used.
    movePointer(point);
    bool pressed = pressPointer(point, clickCount);
    bool released = releasePointer(point, clickCount);
    return pressed || released;
}

bool ViewDriver::tap(const Inspected& view) {
    Rect f = view.frame();
    return tap(Point{f.midX(), f.midY()});
}

bool ViewDriver::pressPointer(Point point, int clickCount) {
    // Set before the event is sent, and cleared before the release: movePointer() reads it to
    // choose between a drag and a plain move.
    pressed_ = true;
    return pointer(display::PointerEvent::Kind::press, point, clickCount);
}

bool ViewDriver::movePointer(Point point) {
    return pointer(pressed_ ? display::PointerEvent::Kind::drag : display::PointerEvent::Kind::move, point, 0);
}

bool ViewDriver::releasePointer(Point point, int clickCount) {
    pressed_ = false;
    return pointer(display::PointerEvent::Kind::release, point, clickCount);
}

bool ViewDriver::drag(Point from, Point to, int steps) {
    movePointer(from);
    bool used = pressPointer(from);
    // At least one step, which also keeps the division below from dividing by zero. From x = 0 to
    // x = 100 in 4 steps the pointer passes 25, 50, 75 and 100, so the last drag lands on the end
    // point before the release. The result tells only whether the press was used.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        movePointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    releasePointer(to);
    return used;
}

void ViewDriver::hover(Point point) { movePointer(point); }

void ViewDriver::enterWindow(Point point) { pointer(display::PointerEvent::Kind::enter, point, 0); }

// The point lies outside the window, whose own coordinates start at 0, so no view there is taken
// to be under the pointer.
void ViewDriver::leaveWindow() { pointer(display::PointerEvent::Kind::leave, {-1, -1}, 0); }

bool ViewDriver::scroll(Point at, double dx, double dy) {
    update();
    display::ScrollEvent e;
    e.location = e.screenLocation = at;
    e.deltaX = dx;
    e.deltaY = dy;
    bool used = graph_.scrollEvent(e);
    update();
    return used;
}

bool ViewDriver::key(std::uint32_t keysym, Modifiers modifiers) {
    update();
    display::KeyEvent e;
    e.keysym = keysym;
    e.modifiers = modifiers;
    auto m = modifiers.withoutLocks();
    // With control, alt or super held the key is a shortcut and carries no text. Shift still gives
    // text, and lock keys are removed first so that they make no difference.
    if (!m.has(Modifier::control) && !m.has(Modifier::alt) && !m.has(Modifier::super)) e.text = display::textForKeysym(keysym);
    bool used = graph_.keyEvent(e);
    update();
    // The release reuses the event of the press, with its key, modifiers and text; whether it was
    // used does not count in the result.
    e.kind = display::KeyEvent::Kind::release;
    graph_.keyEvent(e);
    update();
    return used;
}

bool ViewDriver::type(std::string_view text) {
    bool used = false;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes the UTF-8 character takes. The clamp below keeps a
        // character cut off at the end of the text from being read past it.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        length = std::min(length, text.size() - i);
        std::string piece(text.substr(i, length));
        std::uint32_t cp = c;
        if (length > 1) {
            // Keeps the lead byte's payload bits, then adds six bits from each following byte. For
            // "é" (C3 A9) the mask is 0x1F, leaving 3, and 3 << 6 | 0x29 gives 0xE9.
            cp = c & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(piece[k]) & 0x3F);
        }
        update();
        display::KeyEvent e;
        // X11 keysyms equal the code point for printable Latin-1 characters; characters beyond it
        // are the code point plus 0x01000000, so "€" (U+20AC) becomes 0x010020AC.
        e.keysym = cp < 0x100 ? cp : 0x01000000 + cp;
        e.text = piece;
        // The event comes first in the expression: the other way round, || would stop sending keys
        // after the first one used.
        used = graph_.keyEvent(e) || used;
        e.kind = display::KeyEvent::Kind::release;
        graph_.keyEvent(e);
        i += length;
    }
    update();
    return used;
}

bool ViewDriver::tab(bool backward) { return key(display::keys::tab, backward ? Modifiers(Modifier::shift) : Modifiers()); }

void ViewDriver::setWindowFocused(bool focused) {
    graph_.setWindowFocused(focused);
    update();
}

std::optional<std::string> ViewDriver::clipboardText() {
    std::optional<std::string> text;
    graph_.clipboard().requestText([&](std::optional<std::string> answer) { text = std::move(answer); });
    return text;
}

void ViewDriver::advance(double seconds) {
    auto* loop = dynamic_cast<platform::ManualRunLoop*>(graph_.runLoop());
    if (!loop) throw std::logic_error("advance needs a ManualRunLoop in the environment (Environment{}.withRunLoop(loop))");
    // Updating first lets the views set up their timers and animations before the clock moves;
    // updating afterwards shows what those did.
    update();
    loop->advance(seconds);
    update();
}

std::vector<Presentation*> ViewDriver::presentations() {
    update();
    std::vector<Presentation*> out;
    collectPresentations(graph_, out);
    return out;
}

Inspected ViewDriver::hitTest(Point point) {
    update();
    // Asks the main graph alone, unlike the searches through roots().
    return Inspected(graph_.hitTest(point), "a hit");
}

namespace {
cairo_surface_t* renderSurface(ViewGraph& graph, double scale, const Color& background) {
    Size size = graph.size();
    // Rounds up so that a partly covered last pixel is kept, with at least one pixel each way: 33
    // points at scale 1.5 make 49.5, thus 50 pixels. The caller owns the surface and must destroy
    // it.
    int w = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RGBA b = background.resolve(graph.environment().colorScheme);
    // A new image surface starts out transparent, so a clear background needs no painting. It is
    // painted before the scale is set and covers the whole image, rounded-up edge included.
    if (b.a > 0) {
        cairo_set_source_rgba(cr, b.r, b.g, b.b, b.a);
        cairo_paint(cr);
    }
    cairo_scale(cr, scale, scale);
    graph.render(cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}
} // namespace

RGBA Bitmap::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    std::uint32_t v = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    // Cairo's ARGB32 stores colours multiplied by alpha, with alpha in the top byte, so each
    // channel is divided by alpha again: 0x80400000 gives alpha 128/255 and red 64/128 = 0.5.
    // Transparent pixels return early, as there is nothing to divide by.
    double a = ((v >> 24) & 0xFF) / 255.0;
    if (a <= 0) return {0, 0, 0, 0};
    return {((v >> 16) & 0xFF) / 255.0 / a, ((v >> 8) & 0xFF) / 255.0 / a, (v & 0xFF) / 255.0 / a, a};
}

Bitmap ViewDriver::render(double scale, Color background) {
    update();
    cairo_surface_t* surface = renderSurface(graph_, scale, background);
    Bitmap bitmap;
    bitmap.width = cairo_image_surface_get_width(surface);
    bitmap.height = cairo_image_surface_get_height(surface);
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        // The stride is in bytes and is cairo's to choose, so rows are found by it and packed into
        // the bitmap without gaps, as Bitmap::at() expects.
        auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
        std::copy(row, row + bitmap.width, bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width);
    }
    cairo_surface_destroy(surface);
    return bitmap;
}

RGBA ViewDriver::pixel(Point point, double scale, Color background) {
    Bitmap bitmap = render(scale, background);
    // Rounds down to the pixel that holds the point: 10.4 at scale 2 is 20.8, thus pixel 20. Every
    // call draws the whole tree, so for many points it is cheaper to keep one render().
    return bitmap.at(static_cast<int>(std::floor(point.x * scale)), static_cast<int>(std::floor(point.y * scale)));
}

void ViewDriver::writePNG(const std::filesystem::path& path, double scale, Color background) {
    update();
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    cairo_surface_t* surface = renderSurface(graph_, scale, background);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    // Released before the status is checked, so that the throw does not leak the surface.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path.string() + ": " + cairo_status_to_string(status));
}

std::string ViewDriver::dump() {
    update();
    std::string out;
    std::function<void(const Node&, int)> visit = [&](const Node& n, int depth) {
        char line[160];
        const Rect& f = n.frame();
        // The empty string padded to depth * 2 makes the indentation. Frames are as laid out,
        // without the transforms that Inspected::frame() applies. The buffer bounds only this part
        // of the line; texts and labels are appended to the string at full length.
        std::snprintf(line, sizeof line, "%*s%s (%.1f, %.1f, %.1f × %.1f)", depth * 2, "", n.kindName(), f.x, f.y, f.width, f.height);
        out += line;
        if (auto* t = dynamic_cast<const TextNode*>(&n)) out += " \"" + t->string() + "\"";
        if (n.accessibility.label) out += " [" + *n.accessibility.label + "]";
        out += '\n';
        for (auto& c : n.children()) visit(*c, depth + 1);
    };
    for (Node* r : roots()) visit(*r, 0);
    return out;
}

} // namespace orvane::platform::ui
