/*
 * Lays out the dashboard, a fixed sidebar beside the current page, and decides which page that is
 * from one Navigation value kept in view state. Clicks, outside requests and page callbacks modify
 * that value, and body() draws from the result. Navigation that could leave an open editor goes
 * through runGuarded(), which lets the routine editor and then the project editor close before the
 * change runs. The Today entry also depends on the timer's mode, and the live world is a layer of
 * its own beside the routed pages.
 */
#include "ui/dashboard/DashboardView.h"

#include "model/projects/ProjectDraft.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "session/FocusAppController.h"
#include "ui/dashboard/DashboardBindings.h"
#include "ui/dashboard/DashboardBrandHeader.h"
#include "ui/dashboard/DashboardSidebarFocusCard.h"
#include "ui/dashboard/DashboardSidebarNavigationRow.h"
#include "ui/dashboard/TodayDashboardView.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"
#include "ui/stats/history/SessionExplorerView.h"
#include "ui/stats/progress/ProgressDashboardView.h"
#include "ui/timer/FocusCompleteView.h"
#include "ui/timer/FocusInProgressView.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;
using Destination = DashboardNavigationState::Destination;

// ---- Navigation.

void DashboardView::Navigation::openSettings(DashboardSettingsSection section) {
    selection = DashboardSection::settings;
    settingsSection = section;
}

// Leads to the archive with the object chosen: as worldSection is no longer live,
// isShowingLiveWorld() is false and routedPage() draws the chapter overview.
void DashboardView::Navigation::showReward(const UUID& objectID) {
    selectedArchiveObjectID = objectID;
    worldSection = DashboardWorldSection::archive;
    selection = DashboardSection::world;
}

void DashboardView::Navigation::showSession(const UUID& sessionID) {
    requestedHistorySessionID = sessionID;
    selection = DashboardSection::history;
}

void DashboardView::Navigation::openHistory() {
    // Clears a session asked for earlier, so that opening History as such does not ask for it
    // again.
    requestedHistorySessionID.reset();
    selection = DashboardSection::history;
}

void DashboardView::Navigation::openLiveWorld() {
    worldSection = DashboardWorldSection::live;
    selection = DashboardSection::world;
}

void DashboardView::Navigation::openChapterOverview() {
    // Unlike openLiveWorld() this leaves selection alone: it turns the page within World and does
    // not lead there from another section.
    selectedArchiveObjectID.reset();
    worldSection = DashboardWorldSection::archive;
}

void DashboardView::Navigation::openToday() { selection = DashboardSection::today; }

void DashboardView::Navigation::apply(Destination destination) {
    DashboardPlace place = applying(destination, DashboardPlace{selection, settingsSection});
    selection = place.section;
    settingsSection = place.settingsSection;
    // Settings opened as such lands on its page's tab; a new project's editor takes the keyboard
    // itself, and the dashboard merely brought forward keeps it where it was.
    if (destination == Destination::settings || destination == Destination::timerSettings || destination == Destination::soundSettings)
        settingsTakesKeyboard = true;
}

bool DashboardView::Navigation::isShowingLiveWorld() const {
    return selection == DashboardSection::world && worldSection == DashboardWorldSection::live;
}

// No selection counts as Today, so there is a page to draw in either case.
DashboardSection DashboardView::Navigation::shownSection() const { return selection.value_or(DashboardSection::today); }

DashboardView::Navigation DashboardView::initialNavigation() const {
    // Positional, so the values must stay in the order of Navigation's members.
    // settingsTakesKeyboard is not among them and starts at Navigation's own default.
    return Navigation{selection,
                      worldSection,
                      settingsSection,
                      browsedWorldID,
                      isShowingResetConfirmation,
                      selectedArchiveObjectID,
                      requestedHistorySessionID,
                      keepsLiveWorldMounted};
}

void DashboardView::applyNavigationRequest(const State<Navigation>& navigation) const {
    // Applied at once and not through runGuarded(), unlike a click in the sidebar.
    const Destination destination = navigationState.destination();
    navigation.modify([destination](Navigation& n) { n.apply(destination); });
}

void DashboardView::handleAppear(const State<Navigation>& navigation) const {
    applyNavigationRequest(navigation);
    controller.refreshProjectFolders();
    const auto& worlds = controller.worldRegistry().definitions;
    const std::string& browsed = navigation->browsedWorldID;
    // An id the registry does not list, or a registry with no worlds at all, sends browsing to the
    // active world.
    if (std::none_of(worlds.begin(), worlds.end(), [&](const WorldDefinition& w) { return w.id == browsed; })) {
        // The change below borrows this local by reference, which needs modify() to apply it
        // before returning.
        std::string active = controller.activeWorldID().get();
        navigation.modify([&](Navigation& n) { n.browsedWorldID = active; });
    }
}

void DashboardView::navigateGuarded(const State<Navigation>& navigation, Change change) const {
    // The change waits inside the action and touches navigation only once both editors have let
    // go.
    runGuarded([navigation, change = std::move(change)] { navigation.modify(change); });
}

// The guards nest: the routine editor is asked first, its continuation asks the project editor,
// and that one's continuation is the action. With neither editor state present the action runs
// straight away.
void DashboardView::runGuarded(std::function<void()> action) const {
    // Shared ownership for the callback, since a question about unsaved changes can be answered
    // after this view value is gone.
    std::shared_ptr<ProjectEditorState> project = projectEditorState;
    auto leaveProject = [project, action = std::move(action)] {
        if (project) project->runOrConfirmDiscard(action);
        else action();
    };
    // A routine open in its editor closes first, asking when it changed; keeping on editing drops
    // the navigation.
    if (timerEditorState) timerEditorState->closeBefore(leaveProject);
    else leaveProject();
}

void DashboardView::startNewProject(const State<Navigation>& navigation, Date now) const {
    // A project can be started only while the controller is idle; otherwise not even Settings
    // opens.
    if (!controller.isIdle()) return;
    if (projectEditorState) {
        ProjectDraft draft = ProjectDraft::newProject(now);
        // The same draft as both: a new project starts without unsaved changes.
        projectEditorState->originalDraft.set(draft);
        // Set after originalDraft because body() observes draft: when that change is seen, the
        // original already matches.
        projectEditorState->draft.set(draft);
    }
    // Uses openSettings() and not apply(), so settingsTakesKeyboard is not raised and the page's
    // tab does not compete with the new project's editor for the keyboard.
    navigation.modify([](Navigation& n) { n.openSettings(DashboardSettingsSection::projects); });
}

// The same three groups as the sidebar card's idle, running and ready looks, so that card and page
// agree. A new mode needs a place in both switches.
DashboardView::TodayDetail DashboardView::todayDetail(FloatingTimerPresentation::Mode::Case mode) {
    using Case = FloatingTimerPresentation::Mode::Case;
    switch (mode) {
    case Case::idle: return TodayDetail::today;
    case Case::focusRunning:
    case Case::focusPaused:
    case Case::breakRunning:
    case Case::breakPaused: return TodayDetail::focusInProgress;
    case Case::breakReady:
    case Case::focusCompleted:
    case Case::presetFocusReady: return TodayDetail::focusComplete;
    }
    return TodayDetail::today;
}

// ---- The view.

View DashboardView::body(Context& context) const {
    // initialNavigation() only seeds the state. Later drawings get the stored navigation back, so
    // the view's own fields no longer steer it.
    auto navigation = context.state(initialNavigation());
    // The pages that show the focus's progress observe it themselves; only the live world shown
    // here grows its tree with it (hidden, it is told everything anew when it shows again).
    context.observe(controller.stateWillChange);
    if (navigation->isShowingLiveWorld()) context.observe(controller.timerProgress());
    context.observe(navigationState.revision());
    if (projectEditorState) {
        context.observe(projectEditorState->showDiscard);
        // The settings column scrolls to the project whose editor opens, and back when it closes.
        context.observe(projectEditorState->draft);
    }

    // Callbacks outlive this call, so they hold a copy of the view and a pointer to the
    // controller, which has to outlive them.
    DashboardView view = *this;
    FocusAppController* shown = &controller;
    std::shared_ptr<ProjectEditorState> editor = projectEditorState;
    // Reads and writes the editor's own flag, so raising showDiscard opens the dialog and closing
    // the dialog lowers it. Without an editor it stays false and the dialog cannot open.
    Binding<bool> discardAsked =
        editor ? Binding<bool>([editor] { return editor->showDiscard.get(); }, [editor](bool v) { editor->showDiscard.set(v); })
               : Binding<bool>::constant(false);

    // The sidebar's 232 points and the 1-point line are fixed, and the detail column takes what is
    // left: 867 of a width of 1100, or 1087 of the ideal 1320.
    return HStack(VerticalAlignment::top, 0,
                  {
                      sidebar(navigation),
                      Rectangle().fill(OrvanePalette::border()).frame({.width = 1, .maxHeight = infinity}),
                      detailColumn(navigation, context.clock()),
                  })
        // A window smaller than the usual 1100 × 720 (a small screen's) gets the content at its own
        // size: the sidebar and the pages fit into it or scroll, nothing lies beyond its edges.
        .frame({.idealWidth = 1320, .maxWidth = infinity, .idealHeight = 820, .maxHeight = infinity})
        .font(OrvaneFont::regular13())
        .background(OrvanePalette::canvas())
        .modifier(OrvaneAppearanceModifier{})
        .onAppear([view, navigation] { view.handleAppear(navigation); })
        .onChange(navigationState.revision().get(), [view, navigation] { view.applyNavigationRequest(navigation); })
        .onChange(navigation->selection,
                  [shown, navigation](const std::optional<DashboardSection>&, const std::optional<DashboardSection>& now) {
                      // Watching the selection covers the ways into Settings alike, be it the
                      // sidebar, openSettings() or a request. Moving between pages inside Settings
                      // leaves the selection unchanged and so does not refresh the folders.
                      if (now == DashboardSection::settings) shown->refreshProjectFolders();
                      // A request Settings left unanswered (the keyboard never left its tab) ends
                      // with it: coming back by the sidebar leaves the keyboard where it is.
                      else if (navigation->settingsTakesKeyboard) navigation.modify([](Navigation& n) { n.settingsTakesKeyboard = false; });
                  })
        .onChange(controller.timerPresetManagementRequest().get(),
                  [view, navigation] {
                      // Goes through the guard like a click in the sidebar, because the request
                      // can arrive while an editor is open.
                      view.navigateGuarded(navigation, [](Navigation& n) { n.openSettings(DashboardSettingsSection::timer); });
                  })
        .confirmationDialog("Discard unsaved changes?", discardAsked,
                            {
                                AlertButton::destructive("Discard Changes", [editor] { if (editor) editor->discardChanges(); }),
                                AlertButton::cancel("Keep Editing", [editor] { if (editor) editor->keepEditing(); }),
                            },
                            "Your project changes have not been saved.")
        .confirmationDialog("Reset local progress?", navigationField(navigation, &Navigation::isShowingResetConfirmation),
                            {
                                AlertButton::destructive("Reset Progress", [shown] { shown->resetProgress(); }),
                                AlertButton::cancel("Cancel"),
                            },
                            "This clears created world elements, session history and stats on this computer. Timer settings "
                            "stay unchanged.");
}

// A click changes only selection, so World comes back on the live world or the archive as it was
// left, and Settings on its last page.
View DashboardView::sidebarRow(const State<Navigation>& navigation, DashboardSection section) const {
    DashboardView view = *this;
    return DashboardSidebarNavigationRow{
        .title = std::string(title(section)),
        .systemImage = std::string(systemImage(section)),
        .isSelected = navigation->selection == section,
        .action = [view, navigation, section] { view.navigateGuarded(navigation, [section](Navigation& n) { n.selection = section; }); },
    };
}

View DashboardView::sidebar(const State<Navigation>& navigation) const {
    std::vector<View> rows;
    // The order of this list is the order on screen. Settings is not in it because its row sits
    // below the focus card.
    for (DashboardSection section : {DashboardSection::today, DashboardSection::world, DashboardSection::progress, DashboardSection::history})
        rows.push_back(sidebarRow(navigation, section));
    DashboardView view = *this;
    // The spacer may shrink to nothing and takes whatever height is free, which pushes the focus
    // card and Settings down.
    View column = VStack(HorizontalAlignment::leading, 24,
                  {
                      DashboardBrandHeader{},
                      VStack(HorizontalAlignment::center, 2, ViewList(std::move(rows))),
                      Spacer(0),
                      VStack(HorizontalAlignment::leading, 8,
                             {
                                 View(DashboardSidebarFocusCard{&controller,
                                                                [view, navigation] {
                                                                    view.navigateGuarded(navigation, [](Navigation& n) { n.openToday(); });
                                                                }})
                                     .padding(Edges::bottom, 8),
                                 sidebarRow(navigation, DashboardSection::settings),
                             }),
                  })
        // The pages, Settings among them, as one list of tabs for assistive technology.
        .accessibilityElement(AccessibilityChildren::contain)
        .padding(EdgeInsets{18, 12, 14, 12});
    // Settings stays at the foot of a window tall enough for all of it; in a shorter one the
    // column scrolls rather than leaving it below the window's edge.
    return FillingScrollView(column)
        .frame({.maxHeight = infinity, .alignment = Alignment::top()})
        .background(OrvanePalette::surface())
        .frame({.width = 232});
}

View DashboardView::detailColumn(const State<Navigation>& navigation, const platform::Clock& clock) const {
    const Date now = clock.now();
    std::vector<View> layers;
    // Once shown, the live world stays in the window, hidden, so that coming back never builds
    // its scene again.
    if (navigation->keepsLiveWorldMounted || navigation->isShowingLiveWorld())
        layers.push_back(liveWorldLayer(navigation).id(ViewID("dashboard.liveWorld")));
    // The live world and a routed page are never visible together. On the live world it is the
    // only layer; elsewhere there are two layers if the world is kept mounted, the hidden world
    // and the page, else the page alone.
    if (!navigation->isShowingLiveWorld()) layers.push_back(routedPage(navigation, now, clock));
    return ZStack(Alignment::center(), ViewList(std::move(layers))).frame({.maxWidth = infinity, .maxHeight = infinity});
}

View DashboardView::routedPage(const State<Navigation>& navigation, Date now, const platform::Clock& clock) const {
    DashboardView view = *this;
    const DashboardSection section = navigation->shownSection();
    auto guarded = [view, navigation](Change change) { return [view, navigation, change] { view.navigateGuarded(navigation, change); }; };
    View page;
    switch (section) {
    // World arrives here only when its live part is not the one shown, as detailColumn() draws
    // that one itself.
    case DashboardSection::world: page = chapterOverviewPage(navigation); break;
    case DashboardSection::progress:
        page = ProgressDashboardView(controller, guarded([](Navigation& n) { n.openSettings(DashboardSettingsSection::projects); }));
        break;
    case DashboardSection::history:
        page = SessionExplorerView{
            .controller = &controller,
            .requestedSessionID = navigation->requestedHistorySessionID,
            .showsHeader = true,
            .onShowReward = [navigation](const UUID& id) { navigation.modify([&](Navigation& n) { n.showReward(id); }); },
            .onShowNextFocus = [navigation] { navigation.modify([](Navigation& n) { n.openToday(); }); },
        };
        break;
    case DashboardSection::settings: page = settingsDetail(navigation); break;
    case DashboardSection::today: page = todayDetailPage(navigation, now, clock); break;
    }
    // Each page can be found by its identifier ("dashboard.history"); the Today entry names the
    // page it shows ("dashboard.focusInProgress").
    page = page.frame({.maxWidth = infinity, .maxHeight = infinity});
    if (section != DashboardSection::today) page = page.accessibilityIdentifier("dashboard." + std::string(toString(section)));
    // The identity follows the section, so another section is a different page to the toolkit,
    // while the pages of Today share one id and differ in their accessibility identifiers.
    return page.id(ViewID(std::string(toString(section))));
}

View DashboardView::todayDetailPage(const State<Navigation>& navigation, Date now, const platform::Clock& clock) const {
    DashboardView view = *this;
    // Kept for the new-project callback, which reads the time when it runs, possibly long after
    // this drawing's now.
    const platform::Clock* time = &clock;
    auto showReward = [navigation](const UUID& id) { navigation.modify([&](Navigation& n) { n.showReward(id); }); };
    // Made the same way as in the sidebar card, so page and card follow the same mode.
    const auto presentation = FloatingTimerPresentation::make(controller, now, false);
    switch (todayDetail(presentation.mode.value)) {
    case TodayDetail::focusInProgress:
        return View(FocusInProgressView{controller,
                                        [view, navigation] {
                                            view.navigateGuarded(navigation,
                                                                 [](Navigation& n) { n.openSettings(DashboardSettingsSection::sound); });
                                        }})
            .accessibilityIdentifier("dashboard.focusInProgress");
    case TodayDetail::focusComplete:
        return View(FocusCompleteView{controller, showReward}).accessibilityIdentifier("dashboard.focusComplete");
    case TodayDetail::today: break;
    }
    // The plain navigation callbacks change the state directly. A new project goes through
    // runGuarded(), because it replaces the draft that an open editor may still hold.
    return View(TodayDashboardView{
        .controller = controller,
        .onShowReward = showReward,
        .onShowSession = [navigation](const UUID& id) { navigation.modify([&](Navigation& n) { n.showSession(id); }); },
        .onShowHistory = [navigation] { navigation.modify([](Navigation& n) { n.openHistory(); }); },
        .onOpenWorld = [navigation] { navigation.modify([](Navigation& n) { n.openLiveWorld(); }); },
        .onManageTimerPresets = [navigation] { navigation.modify([](Navigation& n) { n.openSettings(DashboardSettingsSection::timer); }); },
        .onNewProject =
            [view, navigation, time] {
                // Dated when the guard lets it run: after "Discard Changes" it checks again.
                view.runGuarded([view, navigation, time] { view.startNewProject(navigation, time->now()); });
            },
    }).accessibilityIdentifier("dashboard.today");
}

} // namespace orvane
