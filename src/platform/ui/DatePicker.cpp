/*
 * Shows the time of a date as a row of parts and edits it one part at a time. The chosen part and
 * the digits typed so far are kept outside the node, in the graph's interaction state under the
 * node's identity, and are erased when the focus leaves. Resolving reads the calendar, derives the
 * clock format and builds the texts from parts(). Keys and taps change the shared entry, and a new
 * time goes through write() into the binding.
 */
#include "platform/ui/DatePicker.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/Interaction.h"
#include "platform/ui/nodes/InteractiveNode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orvane::platform::ui {

using detail::ControlPalette;

namespace {

// How the locale writes a time: a 12- or 24-hour clock, the mark between hour and minute, and the
// names of the two halves of the day.
struct ClockFormat {
    bool twelveHour = false;
    std::string separator = ":";
    std::string am = "AM", pm = "PM";
};

// Learns the format from sample times: 13:05 contains "13" only on a 24-hour clock, and 01:05
// supplies the name of the morning half. If a sample date cannot be made, the defaults stand.
ClockFormat clockFormat(const platform::Calendar& calendar) {
    ClockFormat f;
    auto afternoon = calendar.date(2001, 1, 1, 13, 5);
    auto morning = calendar.date(2001, 1, 1, 1, 5);
    if (!afternoon || !morning) return f;
    std::string sample = platform::formatWithSkeleton(*afternoon, "jm", calendar);
    f.twelveHour = sample.find("13") == std::string::npos;
    // The mark is whatever stands right before the minutes ("05").
    auto minutes = sample.find("05");
    if (minutes != std::string::npos && minutes > 0) {
        // Walks back to the nearest digit: in "1:05 PM" the minutes start at 2 and the walk stops
        // at 1, leaving ":". A mark over three bytes long is dropped for the colon.
        std::size_t start = minutes;
        while (start > 0 && !std::isdigit(static_cast<unsigned char>(sample[start - 1]))) --start;
        std::string mark = sample.substr(start, minutes - start);
        if (!mark.empty() && mark.size() <= 3) f.separator = mark;
    }
    if (f.twelveHour) {
        std::string a = platform::formatWithSkeleton(*morning, "a", calendar), p = platform::formatWithSkeleton(*afternoon, "a", calendar);
        if (!a.empty() && !p.empty() && a != p) {
            f.am = a;
            f.pm = p;
        }
    }
    return f;
}

using detail::plain;

std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

class TimePickerNode final : public NodeBase<TimePickerNode, InteractiveNode> {
public:
    TimePickerNode(std::string title, Binding<platform::Date> selection) : title_(std::move(title)), selection_(std::move(selection)) {
        accessibility.label = title_;
    }
    const char* kindName() const override { return "DatePicker"; }
    // Shows the fields being typed, which change without a build.
    bool layoutFollowsContent() const override { return false; }
    bool isFocusable() const override { return true; }

    // Starts at the hour unless a part is already chosen, and drops half-typed digits. The rebuild
    // is needed because the highlight and the ring depend on the focus, not on the binding.
    void focusChanged(ViewGraph& graph, bool focused, FocusReason) override {
        auto& edits = graph.state().interaction().edits;
        if (focused) {
            auto& s = edits[identity()];
            if (!s.segment) s.segment = 0;
            s.typed.clear();
        } else {
            edits.erase(identity());
        }
        graph.scheduleRebuild(*this);
    }

    bool keyDown(ViewGraph& graph, const KeyEvent& e) override {
        if (!plain(e.modifiers) || !isEnabled()) return false;
        auto& s = graph.state().interaction().edits[identity()];
        std::size_t segment = s.segment.value_or(0), count = format_.twelveHour ? 3 : 2;
        Parts t = parts();
        switch (e.keysym) {
        case display::keys::left: s.segment = segment == 0 ? 0 : segment - 1; s.typed.clear(); break;
        case display::keys::right: s.segment = std::min(count - 1, segment + 1); s.typed.clear(); break;
        case display::keys::up:
        case display::keys::down: {
            // Adding 24 or 60 keeps the remainder from going negative: minute 0 stepped down is (0
            // - 1 + 60) % 60 = 59, and the hour stays. On the half of the day both keys shift by
            // 12 hours, so 15 becomes 3.
            int d = e.keysym == display::keys::up ? 1 : -1;
            if (segment == 0) t.hour = (t.hour + d + 24) % 24;
            else if (segment == 1) t.minute = (t.minute + d + 60) % 60;
            else t.hour = (t.hour + 12) % 24;
            s.typed.clear();
            write(graph, t);
            break;
        }
        default: {
            if (e.text.size() != 1) return false;
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(e.text[0])));
            // The first letter of a half's name picks it: at 15 that of `am` gives 3. Other
            // characters, or the half already shown, write nothing but count as handled.
            if (segment == 2) {
                if (c == std::tolower(static_cast<unsigned char>(format_.am[0])) && t.hour >= 12) t.hour -= 12;
                else if (c == std::tolower(static_cast<unsigned char>(format_.pm[0])) && t.hour < 12) t.hour += 12;
                else return true;
                write(graph, t);
                break;
            }
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            s.typed += c;
            int typed = std::stoi(s.typed);
            // The largest value the part takes. A digit that would pass it starts the part anew:
            // on a 24-hour clock 2 then 5 makes 25, over 23, so the hour becomes 5.
            int most = segment == 1 ? 59 : format_.twelveHour ? 12 : 23;
            if (typed > most) {
                s.typed = std::string(1, c);
                typed = c - '0';
            }
            // On a 12-hour clock the typed hour stays in its half of the day and 12 counts as 0:
            // typing 12 gives 12 in the afternoon and 0 in the morning.
            if (segment == 1) t.minute = typed;
            else if (format_.twelveHour) t.hour = (typed % 12) + (t.hour >= 12 ? 12 : 0);
            else t.hour = typed;
            // A part is done once another digit could not fit: the next part takes over.
            if (typed * 10 > most || s.typed.size() >= 2) {
                // For minutes, 6 moves on at once, since 60 is over 59, while 5 waits for a second
                // digit.
                s.typed.clear();
                s.segment = std::min(count - 1, segment + 1);
            }
            write(graph, t);
            break;
        }
        }
        graph.invalidate();
        return true;
    }

protected:
    // The order matters: parts() needs `calendar_` and gives 0:00 without it, and the texts need
    // `format_`.
    void resolveContent(ResolveContext& context) override {
        attach(context);
        const Environment& env = *context.environment();
        calendar_ = env.calendar ? env.calendar : std::make_shared<const platform::Calendar>(platform::Calendar::current());
        format_ = clockFormat(*calendar_);
        Parts t = parts();
        const auto& in = context.graph().interaction();
        bool focused = in.focused == identity();
        std::optional<std::size_t> segment;
        if (focused) {
            auto it = in.edits.find(identity());
            segment = it != in.edits.end() && it->second.segment ? it->second.segment : std::optional<std::size_t>(0);
        }
        // On a 12-hour clock 0 and 12 both show as 12, and 13 as 1.
        int shownHour = format_.twelveHour ? (t.hour % 12 == 0 ? 12 : t.hour % 12) : t.hour;
        std::vector<std::string> texts{format_.twelveHour ? std::to_string(shownHour) : twoDigits(shownHour), twoDigits(t.minute)};
        if (format_.twelveHour) texts.push_back(t.hour < 12 ? format_.am : format_.pm);
        accessibility.value = texts[0] + format_.separator + texts[1] + (format_.twelveHour ? " " + texts[2] : "");

        // The tap handlers keep the identity instead of `this` and look the node up when tapped,
        // so they do not depend on this node still being there.
        ViewGraph* graph = context.graph().owner();
        std::uint64_t id = identity();
        std::vector<View> pieces;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i == 1) pieces.push_back(Text(format_.separator));
            if (i == 2) pieces.push_back(Text(" "));
            bool lit = segment == i;
            pieces.push_back(Text(texts[i]).monospacedDigit()
                                 .foreground(lit ? Paint(ControlPalette::onAccent()) : env.foreground)
                                 .padding(EdgeInsets{0, 0.5, 0, 0.5})
                                 .background(RoundedRectangle(3).fill(lit ? ControlPalette::accent() : Color::clear()))
                                 .onTapGesture([graph, id, i] {
                                     Node* self = graph ? graph->nodeWithIdentity(id) : nullptr;
                                     if (!self || !graph->focus(*self, FocusReason::pointer)) return;
                                     auto& s = graph->state().interaction().edits[id];
                                     s.segment = i;
                                     s.typed.clear();
                                     graph->scheduleRebuild(*self);
                                 }));
        }
        bool ring = focused && in.windowFocused && env.focusEffectEnabled;
        // The hidden ring stays in the tree at opacity 0, so focus does not change the structure.
        // Set 2.5 points outside the field and 3 wide, it covers 1 to 4 points beyond the edge.
        View field = HStack(0, ViewList(pieces))
                         .padding(EdgeInsets{3, 6, 3, 6})
                         .background(RoundedRectangle(6).fill(ControlPalette::fieldFill()))
                         .overlay(RoundedRectangle(6).strokeBorder(ControlPalette::controlBorder(), 1))
                         .overlay(RoundedRectangle(9).stroke(ControlPalette::accent().opacity(ring ? 0.55 : 0), 3).padding(-2.5))
                         .fixedSize();
        View body = env.labelsHidden || title_.empty() ? field : HStack(8, {Text(title_), field});
        body = body.opacity(env.isEnabled ? 1 : 0.45);
        children_.assign(1, body.node());
        children_[0] = context.resolveChild(*this, children_[0], 0);
    }

private:
    struct Parts {
        int hour = 0, minute = 0;
    };
    Parts parts() const {
        platform::Date d = selection_.get();
        if (!d.isFinite() || !calendar_) return {};
        auto c = calendar_->components(d);
        return {std::clamp(c.hour, 0, 23), std::clamp(c.minute, 0, 59)};
    }
    // Keeps the day of the selection, or takes today's if that is not finite, and zeroes the
    // seconds. When the calendar can make no such date, the binding keeps its value.
    void write(ViewGraph& graph, Parts t) {
        if (!calendar_) return;
        platform::Date d = selection_.get();
        if (!d.isFinite()) d = graph.clock().now();
        auto c = calendar_->components(d);
        if (auto moved = calendar_->date(c.year, c.month, c.day, t.hour, t.minute, 0)) selection_.set(*moved);
        graph.invalidate();
    }

    std::string title_;
    Binding<platform::Date> selection_;
    std::shared_ptr<const platform::Calendar> calendar_;
    ClockFormat format_;
};

} // namespace

View DatePicker(std::string title, Binding<platform::Date> selection, DatePickerComponents) {
    return View(std::make_shared<TimePickerNode>(std::move(title), std::move(selection)));
}

} // namespace orvane::platform::ui
