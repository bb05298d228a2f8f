#include "platform/ui/TimelineView.h"

#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <cmath>

namespace orvane::platform::ui {

namespace {

class TimelineNode final : public NodeBase<TimelineNode> {
public:
    TimelineNode(double interval, std::function<View(platform::Date)> content) : interval_(interval), content_(std::move(content)) {}
    NodeKind kind() const override { return NodeKind::modifier; }
    const char* kindName() const override { return "TimelineView"; }

protected:
    void resolveContent(ResolveContext& context) override {
        platform::Date now = context.environment()->clock->now();
        View content = content_ ? content_(now) : View();
        children_.assign(1, content.node());
        children_[0] = context.resolveChild(*this, children_[0], 0);
        if (std::isfinite(interval_) && interval_ > 0 && now.isFinite()) {
            double into = std::fmod(now.secondsSinceReferenceDate, interval_);
            if (into < 0) into += interval_;
            context.graph().scheduleTimeline(identity(), interval_ - into);
        }
    }
    Size measure(ProposedSize proposal) override { return children_.front()->sizeThatFits(proposal); }
    void placeContent(const Rect& frame, ProposedSize proposal) override { children_.front()->place(frame, proposal); }

private:
    double interval_;
    std::function<View(platform::Date)> content_;
};

} // namespace

View TimelineView(double interval, std::function<View(platform::Date)> content) {
    return View(std::make_shared<TimelineNode>(interval, std::move(content)));
}

} // namespace orvane::platform::ui
