#pragma once

// A leaf of a fixed size that counts how often a build resolves it and how often the damage
// tracker asks where it draws: a test sees which parts of a tree an update passed through.

#include "platform/ui/Node.h"

#include <memory>

namespace orvane::testing {

struct LeafCounts {
    int resolved = 0;
    int compared = 0;
};

class CountingLeaf final : public platform::ui::NodeBase<CountingLeaf> {
public:
    explicit CountingLeaf(std::shared_ptr<LeafCounts> counts) : counts_(std::move(counts)) {}
    platform::ui::NodeKind kind() const override { return platform::ui::NodeKind::shape; }
    const char* kindName() const override { return "CountingLeaf"; }
    platform::ui::Rect drawExtent() const override {
        ++counts_->compared;
        return frame();
    }

protected:
    void resolveContent(platform::ui::ResolveContext&) override { ++counts_->resolved; }
    platform::ui::Size measure(platform::ui::ProposedSize) override { return {40, 20}; }

private:
    std::shared_ptr<LeafCounts> counts_;
};

} // namespace orvane::testing
