#pragma once

// The World page's card of worlds: the list of worlds the program can grow, browsing one of them
// without changing anything, the active world's chapter progress, and making the browsed world
// the one future world elements go to. It keeps nothing: it reads its inputs, writes the browsed
// id and calls back.

#include "model/registry/WorldDefinition.h"
#include "platform/ui/Binding.h"
#include "platform/ui/View.h"
#include "world/layout/WorldProgressSummary.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct WorldLibraryCard {
    std::vector<WorldDefinition> worlds;
    std::string activeWorldID;
    platform::ui::Binding<std::string> browsedWorldID = platform::ui::Binding<std::string>::variable("");
    // Nothing is running, so the active world may change.
    bool canSelectWorld = true;
    std::optional<WorldProgressSummary> activeWorldProgress;
    std::function<void()> onShowChapterOverview;
    std::function<void(const std::string&)> onActivate;

    platform::ui::View body() const;

    // The browsed world when listed, else the active one when listed, else the first world.
    WorldDefinition displayedWorld() const;
    // "Tannewyk" and "Current world" for fewer than two worlds; "Worlds" and "N available".
    std::string headerTitle() const;
    std::string headerSubtitle() const;
    // "Active", else the world's availability: "Available", "Coming soon", "Unavailable".
    std::string rowAccessibilityValue(const WorldDefinition& world) const;
    // "12 of 500 world elements, 488 places remaining".
    static std::string progressAccessibilityValue(const WorldProgressSummary& progress);

    void browseWorld(const std::string& worldID) const;
    void activateDisplayedWorld() const;

private:
    platform::ui::View header() const;
    platform::ui::View worldRow(const WorldDefinition& world) const;
    platform::ui::View worldRowContent(const WorldDefinition& world) const;
    platform::ui::View worldRowLabel(const WorldDefinition& world) const;
    platform::ui::View worldSummary(const WorldDefinition& world) const;
    platform::ui::View activation(const WorldDefinition& world) const;
    static platform::ui::View chapterProgress(const WorldProgressSummary& progress);
};

} // namespace orvane
