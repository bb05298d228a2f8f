/*
 * Builds content from the environment's clock and builds it again on a schedule. Each resolve
 * reads the clock, finds the entry that has begun and the seconds until the next, builds the
 * content for that entry and asks the graph for a timeline tick after that delay. Both factories
 * make the same node; a start that is not finite is dropped, which leaves periods counted from the
 * reference date.
 */
#include "platform/ui/TimelineView.h"

#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <cmath>
#include <optional>

namespace orvane::platform::ui {

namespace {

class TimelineNode final : public NodeBase<TimelineNode> {
public:
    TimelineNode(double interval, std::optional<platform::Date> start, std::function<View(platform::Date)> content)
        : interval_(interval), start_(start), content_(std::move(content)) {}
    NodeKind kind() const override { return NodeKind::modifier; }
    const char* kindName() const override { return "TimelineView"; }

protected:
    void resolveContent(ResolveContext& context) override {
        platform::Date now = context.environment()->clock->now();
        // An interval of zero would divide by zero below, so such a schedule builds its content
        // without asking for a tick.
        const bool periodic = std::isfinite(interval_) && interval_ > 0 && now.isFinite();
        // Periods are counted from the schedule's start, else from the reference date.
        const double origin = start_ ? start_->secondsSinceReferenceDate : 0;
        platform::Date entry = now;
        double untilNext = interval_;
        if (periodic && start_ && now.secondsSinceReferenceDate >= origin) {
            // A timer fires exactly at an entry; the tolerance keeps rounding from counting it short.
            double periods = std::floor((now.secondsSinceReferenceDate - origin) / interval_ + 1e-9);
            // With a start at 100, an interval of 60 and a clock at 250, two periods have passed:
            // the entry is 220 and the next is due in 30 seconds.
            entry = platform::Date(origin + periods * interval_);
            untilNext = entry.secondsSinceReferenceDate + interval_ - now.secondsSinceReferenceDate;
        } else if (periodic && start_) {
            untilNext = origin - now.secondsSinceReferenceDate;
        } else if (periodic) {
            double into = std::fmod(now.secondsSinceReferenceDate, interval_);
            // fmod keeps the sign of the time, so before the reference date -10 with an interval
            // of 60 becomes 50, and the next multiple is 10 seconds away.
            if (into < 0) into += interval_;
            untilNext = interval_ - into;
        }
        View content = content_ ? content_(entry) : View();
        children_.assign(1, content.node());
        children_[0] = context.resolveChild(*this, children_[0], 0);
        if (periodic) context.graph().scheduleTimeline(identity(), untilNext);
    }
    Size measure(ProposedSize proposal) override { return children_.front()->sizeThatFits(proposal); }
    void placeContent(const Rect& frame, ProposedSize proposal) override { children_.front()->place(frame, proposal); }

private:
    double interval_;
    std::optional<platform::Date> start_;
    std::function<View(platform::Date)> content_;
};

} // namespace

View TimelineView(double interval, std::function<View(platform::Date)> content) {
    return View(std::make_shared<TimelineNode>(interval, std::nullopt, std::move(content)));
}

View TimelineView(platform::Date start, double interval, std::function<View(platform::Date)> content) {
    std::optional<platform::Date> from;
    if (start.isFinite()) from = start;
    return View(std::make_shared<TimelineNode>(interval, from, std::move(content)));
}

} // namespace orvane::platform::ui
