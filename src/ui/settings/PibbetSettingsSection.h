#pragma once

#include "platform/observe/Published.h"
#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

// The companion's own section of the look page: whether Pibbet is on the desktop, and whether it
// stays above the program's other floating panels. It shows the companion's published flags
// (redrawn as they change, wherever they were changed from) and calls its commands.
struct PibbetSettingsSection {
    // What the companion's window controller publishes and offers.
    struct Companion {
        const platform::Published<bool>* isVisible = nullptr;
        const platform::Published<bool>* isPinnedAboveOtherFloatingWindows = nullptr;
        std::function<void()> show;
        std::function<void()> hide;
        std::function<void()> togglePinnedAboveFloatingWindows;
    };

    Companion pibbet;

    platform::ui::View body(platform::ui::Context& context) const;

    // "Pibbet companion": on shows the companion, off hides it.
    static platform::ui::Binding<bool> shownBinding(const Companion& pibbet);
    // "Keep on top": the companion only has a toggle, pressed for a real change and never for the
    // value it already has.
    static platform::ui::Binding<bool> onTopBinding(const Companion& pibbet);
};

} // namespace orvane
