/*
 * Runs the first-run setup as one view with three pages. OnboardingView::body fetches its state
 * entries, builds the callbacks, then picks the page and buttons for the current step and sets
 * them beside the matching artwork. Controls on the pages write to the shared FlowState; the
 * callbacks behind the buttons pass those values to the controller or move the step on. A failed
 * save or start leaves the user on the page with a message, while a started focus or a skip ends
 * in onFinished.
 */
#include "app/onboarding/OnboardingView.h"

#include "app/onboarding/OnboardingArtwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/settings/UpdateNotificationControl.h"
#include "updates/UpdateController.h"

#include <optional>
#include <string>

namespace orvane {

using namespace platform::ui;

namespace {

constexpr const char* focusCouldNotStart = "The focus could not start. Please try again.";

// The entries of one window's flow.
struct FlowState {
    // These are handles to stored entries: a copy of FlowState reaches the same values, so the
    // button callbacks can each capture one and still read what was typed or chosen later.
    State<OnboardingStep> step;
    State<WallpaperDisplayMode> displayMode;
    State<bool> notifyAboutUpdates;
    State<std::optional<std::string>> errorMessage;
    State<std::string> intention;
    State<int> firstFocusMinutes;
};

Font figtree(double size) { return Font::named("Figtree-Regular", size); }
Font caprasimo(double size) { return Font::named("Caprasimo-Regular", size); }

// Wraps as far as it needs downwards, never truncated.
View paragraph(Text text) { return text.fixedSize(false, true); }

bool updatesAvailable(const UpdateController* updates) { return updates && updates->isAvailable().get(); }

// The current step is a 22-point capsule and the others are 8-point dots. As steps count from 0,
// the spoken label adds one: display has raw value 1 and reads "Step 2 of 3".
View progressIndicator(OnboardingStep current) {
    std::vector<View> capsules;
    for (OnboardingStep step : allOnboardingSteps) {
        bool isCurrent = step == current;
        capsules.push_back(Capsule()
                               .fill(isCurrent ? OrvanePalette::accentControl() : OrvanePalette::mutedFill())
                               .frame(isCurrent ? 22 : 8, 8));
    }
    return HStack(6, ViewList(capsules))
        .accessibilityElement()
        .accessibilityLabel("Step " + std::to_string(rawValue(current) + 1) + " of " + std::to_string(allOnboardingSteps.size()));
}

View welcomePage() {
    return VStack(HorizontalAlignment::leading, 14,
                  {
                      OrvaneEyebrow{"Welcome to ORVANE", OrvanePalette::heading()},
                      paragraph(Text("Every focus session grows a tree.").font(caprasimo(36))),
                      paragraph(Text("Your world lives on your desktop and fills up as you work. Nothing leaves this computer.")
                                    .font(figtree(16))
                                    .foreground(OrvanePalette::textSecondary())),
                  });
}

// Whether the tile is selected is worked out from `chosen` on each build, not stored in the tile,
// so two tiles of different modes cannot both show as selected. Pressing one sets the shared entry
// and saves nothing yet; saving waits for Continue.
View displayTile(WallpaperDisplayMode mode, const State<WallpaperDisplayMode>& chosen) {
    bool isMain = mode == WallpaperDisplayMode::mainScreen;
    bool selected = chosen.get() == mode;
    View label = HStack(VerticalAlignment::center, 12,
                        {
                            Image::symbol(isMain ? "display" : "display.2")
                                .font(Font::system(24, FontWeight::light))
                                .foreground(OrvanePalette::heading())
                                .frame({.width = 36}),
                            VStack(HorizontalAlignment::leading, 2,
                                   {
                                       Text(isMain ? "Main display" : "All displays").font(Font::named("Figtree-Bold", 15)),
                                       Text(isMain ? "Recommended" : "The same world on every screen")
                                           .font(figtree(12))
                                           .foreground(OrvanePalette::textSecondary()),
                                   }),
                            Spacer(4),
                            selected ? View(Image::symbol("checkmark.circle.fill").foreground(OrvanePalette::accentControl())) : View(),
                        });
    View tile = Button(label, [chosen, mode] { chosen.set(mode); }).buttonStyle(OrvaneSelectableTileStyle{selected});
    return selected ? tile.accessibilityAddTraits(AccessibilityTrait::selected) : tile;
}

// Both choices here go into `flow`. The updater is asked just whether updates are available; when
// they are not, an empty view takes the place of the notification control.
View displayPage(const FlowState& flow, const UpdateController* updates) {
    return VStack(HorizontalAlignment::leading, 16,
                  {
                      paragraph(Text("Where should your world grow?").font(caprasimo(30))),
                      paragraph(Text("It runs quietly behind your desktop icons and windows.").foreground(OrvanePalette::textSecondary())),
                      // One choice of two: a screen reader reads the tiles as radio buttons of
                      // one group, and the keyboard reaches them as one stop.
                      HStack(12,
                             {
                                 displayTile(WallpaperDisplayMode::mainScreen, flow.displayMode),
                                 displayTile(WallpaperDisplayMode::allScreens, flow.displayMode),
                             })
                          .accessibilityElement(AccessibilityChildren::contain)
                          .accessibilityLabel("Where should your world grow?"),
                      updatesAvailable(updates) ? View(UpdateNotificationControl{flow.notifyAboutUpdates.binding(), true}).font(figtree(13))
                                                : View(),
                      Text("You can change all of this later in Settings.").font(figtree(12)).foreground(OrvanePalette::textTertiary()),
                  });
}

// Expects one of the lengths offered on the page. 5 gets the introduction's sentence; 25, for
// example, gives "Your first 25-minute focus." and the remark that it becomes the usual length.
std::string firstFocusNote(int minutes) {
    if (minutes == 5) return "A short introduction: watch it grow, then your tree stays for good.";
    return "Your first " + std::to_string(minutes) + "-minute focus. This becomes your usual Custom Focus length.";
}

View fieldTitle(const char* text) {
    return Text(text).font(Font::named("Figtree-SemiBold", 12)).foreground(OrvanePalette::textSecondary());
}

View firstFocusPage(const FlowState& flow) {
    using Minutes = OrvaneSegmentedControl<int>;
    // The first number of each option is the value stored in `firstFocusMinutes`. That entry
    // starts at 5, so the list has to keep a 5 for something to be selected at first.
    Minutes minutes{
        .options = {{5, "5 min", "Intro"}, {15, "15 min"}, {25, "25 min"}, {50, "50 min"}},
        .selection = flow.firstFocusMinutes.binding(),
        .accessibilityLabel = "First focus duration",
    };
    return VStack(HorizontalAlignment::leading, 18,
                  {
                      VStack(HorizontalAlignment::leading, 8,
                             {
                                 paragraph(Text("Plant your first tree").font(caprasimo(32))),
                                 paragraph(Text("Start small. You can add routines and tasks later.").foreground(OrvanePalette::textSecondary())),
                             }),
                      VStack(HorizontalAlignment::leading, 6,
                             {
                                 fieldTitle("What are you working on?"),
                                 TextField("e.g. Bachelor thesis", flow.intention.binding())
                                     .textFieldStyle(TextFieldStyle::plain)
                                     .accessibilityLabel("Focus intention, optional")
                                     .modifier(OrvaneFieldModifier{42}),
                             }),
                      VStack(HorizontalAlignment::leading, 6,
                             {
                                 fieldTitle("How long?"),
                                 View(minutes),
                                 paragraph(Text(firstFocusNote(flow.firstFocusMinutes.get()))
                                               .font(figtree(12))
                                               .foreground(OrvanePalette::textSecondary())),
                             }),
                      Label("Later, start from the tray or press Alt+Super+F anywhere.", "menubar.rectangle")
                          .font(figtree(12))
                          .foreground(OrvanePalette::textTertiary()),
                  });
}

// Takes the default action, so Return presses it: a page should have one of these at most.
View primaryButton(View button) {
    return button.buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::large})
        .keyboardShortcut(KeyboardShortcut::defaultAction());
}

View secondaryButton(View button) {
    return button.buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::large});
}

} // namespace

View OnboardingView::body(Context& context) const {
    // The arguments are starting values: they apply when the flow begins, and later builds get
    // what the callbacks and controls have set since. All six entries are requested on every
    // build, in the same order, before any branch.
    FlowState flow{
        context.state<OnboardingStep>(step),
        context.state<WallpaperDisplayMode>(displayMode),
        context.state<bool>(notifyAboutUpdates),
        context.state<std::optional<std::string>>(std::nullopt),
        context.state<std::string>(""),
        context.state<int>(5),
    };
    // Subscribes the view to what it reads from outside, so it is built again when the settings,
    // the session, the error or the availability of updates change.
    context.observe(controller.settings());
    context.observe(controller.activeSession());
    context.observe(controller.persistenceErrorMessage());
    if (updates) context.observe(updates->isAvailable());

    // The callbacks capture these pointers and the copied function instead of this view, so a
    // press does not depend on the view value still existing. The controller and the updater must
    // outlive the callbacks.
    FocusAppController* app = &controller;
    UpdateController* updater = updates;
    std::function<void()> finished = onFinished;

    // Asks at the moment of the press whether the display page is needed; if not, the step goes
    // from 0 straight to 2.
    auto continueFromWelcome = [app, flow] {
        flow.step.set(app->shouldPresentDisplaySetup() ? OnboardingStep::display : OnboardingStep::firstFocus);
    };
    auto goBack = [flow] { flow.step.set(OnboardingStep::welcome); };
    // Saves first and moves on second: a display choice that could not be stored keeps the user
    // here with the controller's message, and pressing Continue again retries.
    auto continueFromDisplay = [app, updater, flow] {
        if (!app->saveDisplayChoice(flow.displayMode.get())) {
            // The update choice waits until the display choice is stored.
            flow.errorMessage.set(app->persistenceErrorMessage().get());
            return;
        }
        if (updatesAvailable(updater)) updater->setAutomaticallyChecksForUpdates(flow.notifyAboutUpdates.get());
        // Clears the message of an earlier failed try, which would otherwise follow the user to
        // the next page.
        flow.errorMessage.set(std::nullopt);
        flow.step.set(OnboardingStep::firstFocus);
    };
    auto skipForNow = [app, finished] {
        // The window closes even when the completion could not be stored; the controller says so.
        app->completeOnboarding();
        // onFinished may be unset, and calling an empty std::function throws.
        if (finished) finished();
    };
    auto beginFirstFocus = [app, finished, flow] {
        app->startFirstFocus(flow.firstFocusMinutes.get(), flow.intention.get());
        // Success is judged by whether a session is now active. With none, the setup stays open
        // and what was typed is kept for another try.
        if (app->activeSession().get()) {
            if (finished) finished();
            return;
        }
        flow.errorMessage.set(app->persistenceErrorMessage().get().value_or(focusCouldNotStart));
    };

    View page;
    std::vector<View> buttons;
    switch (flow.step.get()) {
    case OnboardingStep::welcome:
        page = welcomePage();
        buttons = {Spacer(), primaryButton(Button("Continue", continueFromWelcome))};
        break;
    case OnboardingStep::display:
        page = displayPage(flow, updates);
        buttons = {secondaryButton(Button("Back", goBack)), Spacer(), primaryButton(Button("Continue", continueFromDisplay))};
        break;
    case OnboardingStep::firstFocus:
        page = firstFocusPage(flow);
        buttons = {secondaryButton(Button("Skip for now", skipForNow)), Spacer(),
                   primaryButton(Button("Start first focus", "play.fill", beginFirstFocus))};
        break;
    }

    // Stays an empty view when there is no message, so the column below can list it regardless.
    // The padding belongs to the message and goes with it, leaving no gap.
    View errorLine;
    if (const auto& message = flow.errorMessage.get()) {
        errorLine = Label(*message, "exclamationmark.triangle")
                        .font(figtree(12))
                        .foreground(OrvanePalette::coral())
                        .fixedSize(false, true)
                        .padding(Edges::bottom, 10);
    }

    // A message is read whole and the buttons stay in view: on a small work area the page above
    // them scrolls.
    View column = VStack(HorizontalAlignment::leading, 0,
                         {
                             progressIndicator(flow.step.get()).padding(Edges::bottom, 28),
                             ScrollView(page.frame({.maxWidth = infinity, .alignment = Alignment::topLeading()}))
                                 .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()}),
                             errorLine,
                             HStack(10, ViewList(buttons)),
                         })
                      .padding(EdgeInsets{.top = 52, .leading = 44, .bottom = 32, .trailing = 44})
                      .frame({.maxWidth = infinity, .maxHeight = infinity})
                      .background(View(OrvanePalette::surface()));

    // Looked up from the settings on each build, so the artwork follows the tree chosen at that
    // time. OnboardingArtwork holds its own copy of the species.
    const TreeSpecies& species = TreeSpecies::resolve(controller.settings().get().selectedTreeSpeciesID);
    // At full width the artwork takes 340 of the 880 points and the column gets 540; its side
    // padding of 44 each leaves 452 for the page.
    return HStack(VerticalAlignment::center, 0,
                  {
                      View(OnboardingArtwork{flow.step.get(), species}).frame({.width = 340, .maxHeight = infinity}),
                      column,
                  })
        // Its size, where the screen has room for it; on a smaller work area the window is
        // smaller, and the page gives up its spare space first.
        .frame({.minWidth = 0, .idealWidth = 880, .maxWidth = 880, .minHeight = 0, .idealHeight = 600, .maxHeight = 600})
        .font(figtree(14))
        .foreground(OrvanePalette::textPrimary())
        .background(View(OrvanePalette::canvas()))
        .modifier(OrvaneAppearanceModifier{});
}

} // namespace orvane
