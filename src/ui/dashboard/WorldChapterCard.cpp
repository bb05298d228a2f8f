/*
 * Draws a card 300 wide that shows how far the active world's chapter has come, which tree is next
 * and a button to plant it. The body reads the controller afresh each time it is built and
 * observes its state changes, so the card keeps no copy of progress or choice. The species is read
 * from and written to the controller's start configuration, which the Today page's start card uses
 * as well, so a tree chosen in one place is the one the other shows. Whether a session is active
 * decides the button's wording, and whether the configuration is idle decides if the tree can be
 * changed.
 */
#include "ui/dashboard/WorldChapterCard.h"

#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "ui/dashboard/TodayDashboardView.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/TimerLaunchMenu.h"

namespace orvane {

using namespace platform::ui;

// Counts what is left to the capacity and matches the verb to the number: 39 of 40 gives "1 more
// focus session completes this chapter.", 37 of 40 gives "3 more focus sessions complete this
// chapter." A count at or beyond the capacity gives the sentence for a finished chapter, so no
// zero or negative number is shown.
std::string WorldChapterCard::chapterSentence(const WorldProgressSummary& progress) {
    const std::int64_t remaining = progress.capacity - progress.completedElements;
    if (remaining <= 0) return "This chapter is complete. The next focus opens a new one.";
    return std::to_string(remaining) + " more focus " + (remaining == 1 ? "session completes" : "sessions complete") +
           " this chapter.";
}

// The title and the symbol are chosen apart but have to describe the same action, so pass both the
// same flag, as plantNextLabel does.
std::string WorldChapterCard::plantNextTitle(bool hasSession) { return hasSession ? "Open focus view" : "Plant the next one"; }

std::string WorldChapterCard::plantNextSymbol(bool hasSession) {
    return hasSession ? "arrow.up.left.and.arrow.down.right" : "play.fill";
}

// Resolves the species id in the configuration on every call, so the row shows the current choice
// without a stored copy that could fall behind.
const TreeSpecies& WorldChapterCard::nextTreeSpecies() const {
    return TreeSpecies::resolve(controller.timerStartConfiguration().treeSpeciesID());
}

std::vector<TimerLaunchMenuEntry> WorldChapterCard::speciesMenuEntries() const {
    return controller.timerStartConfiguration().treeSpeciesMenuEntries();
}

// Writes to the same configuration that nextTreeSpecies reads, so the choice appears the next time
// the body is built.
void WorldChapterCard::chooseSpecies(const std::string& speciesID) const {
    controller.timerStartConfiguration().selectTreeSpecies(speciesID);
}

// The observation makes the card follow the controller's state changes. Without it the count, the
// tree and the button's wording could stay as they were when the card first appeared.
View WorldChapterCard::body(Context& context) const {
    // The chapter and the next tree, not the running focus's progress.
    context.observe(controller.stateWillChange);
    View top;
    // A world without progress shows its descriptor in place of the count and bar, so the top of
    // the card is never empty.
    if (auto progress = controller.activeWorldProgress()) top = chapterProgress(*progress);
    else
        top = Text(controller.activeWorld().descriptor)
                  .font(OrvaneFont::regular13())
                  .foreground(OrvanePalette::textSecondary())
                  .fixedSize(false, true);
    // The padding lies inside the fixed width: of the 300, 18 on each side leaves 264 for the
    // rows.
    return VStack(HorizontalAlignment::leading, 14, {top, nextTreeRow(), plantNextLabel()})
        .padding(18)
        .frame({.width = 300})
        .background(RoundedRectangle(18).fill(OrvanePalette::surface()).shadow(Color::black().opacity(0.28), 20, 0, 12));
}

// The figures, the bar and the sentence all come from the one summary passed in, so they can't
// disagree within a build. The figures use digits of equal width, which keeps them from shifting
// as the count changes.
View WorldChapterCard::chapterProgress(const WorldProgressSummary& progress) const {
    return VStack(HorizontalAlignment::leading, 6,
                  {
                      HStack(VerticalAlignment::firstTextBaseline,
                             {
                                  OrvaneEyebrow{"Chapter " + std::to_string(progress.worldNumber), OrvanePalette::textTertiary()},
                                  Spacer(),
                                  Text(std::to_string(progress.completedElements) + " / " + std::to_string(progress.capacity))
                                      .font(Font::named("Caprasimo-Regular", 22).monospacedDigit())
                                      .foreground(OrvanePalette::textPrimary()),
                             }),
                      OrvaneProgressBar{progress.fraction(), 6, OrvanePalette::moss(), OrvanePalette::mutedFill()},
                      Text(chapterSentence(progress))
                          .font(OrvaneFont::regular12())
                          .foreground(OrvanePalette::textSecondary())
                          .fixedSize(false, true),
                  });
}

// Only a label without an action of its own. nextTreeRow passes it to the menu, which makes it
// respond to a press.
View WorldChapterCard::changeChip() const {
    return Text("Change")
        .font(OrvaneFont::semibold12())
        .foreground(OrvanePalette::textPrimary())
        .padding(Edges::horizontal, 10)
        .frame({.height = 30})
        .background(RoundedRectangle(8).fill(OrvanePalette::surface()))
        .overlay(RoundedRectangle(8).stroke(OrvanePalette::controlBorder(), 1));
}

View WorldChapterCard::nextTreeRow() const {
    const TreeSpecies& species = nextTreeSpecies();
    // One reading of the idle state sets both the disabled flag and the help text, so a disabled
    // menu also says when it can be used again.
    const bool idle = controller.timerStartConfiguration().isIdle();
    return HStack(VerticalAlignment::center, 12,
                  {
                      treePicture(species.id, 34, 1).frame(38, 38),
                      VStack(HorizontalAlignment::leading, 1,
                             {
                                 Text("Your next tree").font(OrvaneFont::regular12()).foreground(OrvanePalette::textSecondary()),
                                 Text(species.name).font(OrvaneFont::semibold14()).foreground(OrvanePalette::textPrimary()),
                             }),
                      Spacer(6),
                      View(TimerLaunchMenu{"Next tree", species.name, speciesMenuEntries(), changeChip()})
                          .fixedSize()
                          .disabled(!idle)
                          .help(idle ? "Choose the tree for your next focus" : "Available when no focus is running"),
                  })
        .padding(EdgeInsets{10, 12, 10, 12})
        .background(RoundedRectangle(12).fill(OrvanePalette::surfaceRaised()));
}

// Counts an active session of any kind, so a break also turns the button into "Open focus view".
// The callback is onPlantNext in both cases, so the receiver has to tell starting from opening.
View WorldChapterCard::plantNextLabel() const {
    const bool hasSession = controller.activeSession().get().has_value();
    return Button(Label(plantNextTitle(hasSession), plantNextSymbol(hasSession)).frame({.maxWidth = infinity}), onPlantNext)
        .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl()});
}

} // namespace orvane
