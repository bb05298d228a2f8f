#pragma once

// The floating card of the World page: how far the current chapter has grown, the tree the next
// focus plants (changeable while nothing runs), and the way to the place where the next focus
// starts. It reads the controller and its start configuration on every draw and keeps nothing.

#include "model/species/TreeSpecies.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/TimerLaunchMenuEntry.h"
#include "world/layout/WorldProgressSummary.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;

struct WorldChapterCard {
    FocusAppController& controller;
    std::function<void()> onPlantNext;

    platform::ui::View body(platform::ui::Context& context) const;

    // "1 more focus session completes this chapter.", "2 more focus sessions complete this
    // chapter.", or, once no place is left, "This chapter is complete. The next focus opens a new one.".
    static std::string chapterSentence(const WorldProgressSummary& progress);
    // "Open focus view" while a session exists, else "Plant the next one"; each with its symbol.
    static std::string plantNextTitle(bool hasSession);
    static std::string plantNextSymbol(bool hasSession);

    const TreeSpecies& nextTreeSpecies() const;
    std::vector<TimerLaunchMenuEntry> speciesMenuEntries() const;
    void chooseSpecies(const std::string& speciesID) const;

private:
    platform::ui::View chapterProgress(const WorldProgressSummary& progress) const;
    platform::ui::View nextTreeRow() const;
    platform::ui::View changeChip() const;
    platform::ui::View plantNextLabel() const;
};

} // namespace orvane
