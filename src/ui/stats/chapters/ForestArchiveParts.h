#pragma once

// The Chapter Overview's parts, shared by its source files only.

#include "platform/ui/Binding.h"
#include "platform/ui/State.h"
#include "platform/ui/View.h"
#include "stats/metrics/ForestArchiveChapter.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

namespace chapters {

// The shared card of the page: a radius-18 card with its 1-point outline around the content.
platform::ui::View card(const platform::ui::View& content);

// The details of one tree of the selected chapter and what can be done with its session.
struct TreeInspector {
    FocusAppController* controller = nullptr;
    ForestArchiveChapter chapter;
    WorldObject object;
    platform::ui::Binding<std::optional<UUID>> selectedObjectID;
    platform::ui::State<bool> copiesIntention;
    platform::ui::State<std::optional<std::string>> actionMessage;
    std::function<void(const UUID&)> onShowSession;

    platform::ui::View body() const;
};

} // namespace chapters
} // namespace orvane
