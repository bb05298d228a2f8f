#pragma once

#include "platform/ui/View.h"
#include "updates/WhatsNewNotes.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

// What changed in the running version: the heading, the release's highlights (or a fallback
// sentence when the table has none), and buttons for the full changelog, the call to action and
// "Continue" (Return).
struct WhatsNewView {
    std::string version;
    std::optional<WhatsNewNotes::Release> release{};
    // Already left out by the window controller when it does not apply.
    std::optional<WhatsNewNotes::Action> action{};
    std::optional<std::string> moreInfoTitle{};
    std::function<void(WhatsNewNotes::Action)> onAction{};
    std::function<void()> onMoreInfo{};
    std::function<void()> onContinue{};

    platform::ui::View body() const;
};

} // namespace orvane
