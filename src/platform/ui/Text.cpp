/*
 * Holds text as a list of runs and styles it by value. Each modifier copies the text, edits the
 * runs of the copy and returns it, so the receiver stays as it was. Joining keeps the runs of both
 * sides apart with their own attributes, and conversion to a View hands the runs to a TextNode.
 */
#include "platform/ui/Text.h"

#include "platform/ui/nodes/TextNode.h"

namespace orvane::platform::ui {

Text::Text(std::string string) { runs_.push_back(TextRun{.string = std::move(string)}); }

template <class F> Text Text::styled(F&& change) const {
    Text t = *this;
    for (auto& run : t.runs_) change(run);
    return t;
}

Text Text::font(const Font& f) const {
    // Filled in where still unset, so the call nearest the text wins: with font(a).font(b), the
    // run keeps a.
    return styled([&](TextRun& r) { if (!r.font) r.font = f; });
}
Text Text::fontWeight(FontWeight w) const {
    return styled([&](TextRun& r) { if (!r.weight) r.weight = w; });
}
Text Text::italic() const {
    return styled([](TextRun& r) { if (!r.italic) r.italic = true; });
}
Text Text::monospacedDigit() const {
    return styled([](TextRun& r) { if (!r.monospacedDigits) r.monospacedDigits = true; });
}
Text Text::foreground(const Paint& p) const {
    return styled([&](TextRun& r) { if (!r.foreground) r.foreground = p; });
}
Text Text::tracking(double points) const {
    return styled([&](TextRun& r) { if (!r.tracking) r.tracking = finiteOr(points, 0); });
}
Text Text::strikethrough(bool active, std::optional<Color> color) const {
    // Overwrites every run, so here the last call wins; leaving out the color clears one set
    // before.
    return styled([&](TextRun& r) {
        r.strikethrough = active;
        r.strikethroughColor = color;
    });
}
Text Text::underline(bool active) const {
    return styled([&](TextRun& r) { r.underline = active; });
}

Text operator+(const Text& a, const Text& b) {
    Text t;
    t.runs_ = a.runs_;
    t.runs_.insert(t.runs_.end(), b.runs_.begin(), b.runs_.end());
    return t;
}

Text::operator View() const { return View(std::make_shared<TextNode>(runs_)); }

std::string Text::string() const {
    std::string s;
    for (auto& r : runs_) s += r.string;
    return s;
}

} // namespace orvane::platform::ui
