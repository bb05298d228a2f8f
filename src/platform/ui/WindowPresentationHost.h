#pragma once

#include "platform/display/DisplayHost.h"
#include "platform/observe/Subscription.h"
#include "platform/ui/Presentation.h"

#include <memory>
#include <vector>

namespace orvane::platform::ui {

class ViewContent;

// Shows the presentations of a window's views in windows of their own: menus, popovers and
// tooltips in popup windows at their anchor (tooltips take no input), alerts and sheets in
// modal dialog windows of the window, centred over it: the window takes no input while one is
// open. A popup closed by an outside click or Escape, or a dialog closed from its title bar,
// dismisses its presentation.
class WindowPresentationHost final : public PresentationHost {
public:
    WindowPresentationHost(display::DisplayHost& display, display::Window& parent);
    ~WindowPresentationHost() override;

    void open(Presentation& presentation) override;
    void update(Presentation& presentation) override;
    void close(Presentation& presentation) override;

    // The window showing a presentation (none once it closed).
    display::Window* windowFor(const Presentation& presentation) const;

private:
    struct Entry {
        Presentation* presentation = nullptr;
        std::shared_ptr<display::Window> window;
        std::shared_ptr<ViewContent> content;
        std::vector<Subscription> subscriptions;
    };
    Entry* find(const Presentation& presentation);
    display::DisplayHost& display_;
    display::Window& parent_;
    std::weak_ptr<display::Window> parentAlive_;
    std::vector<Entry> entries_;
};

} // namespace orvane::platform::ui
