// The dashboard's settings detail: the list of pages, the chosen page under its header in a
// scrolled column, and the Local data section that closes the Privacy & data page.

#include "updates/ReleaseNotice.h"
#include "audio/SessionAudioCoordinator.h"
#include "diagnostics/BundleVersionInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/audio/FocusSoundSettingsView.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/dashboard/DashboardBindings.h"
#include "ui/dashboard/DashboardSettingsNavigation.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/ProjectManagementView.h"
#include "ui/settings/FocusReminderSettingsView.h"
#include "ui/settings/LegalSettingsView.h"
#include "ui/settings/LookSettingsView.h"
#include "ui/settings/PrivacySettingsView.h"
#include "ui/settings/SystemFocusSettingsView.h"
#include "ui/settings/TimerResetButton.h"
#include "ui/settings/TimerSettingsView.h"
#include "ui/settings/UpdateSettingsView.h"
#include "ui/tasks/TaskIntegrationViews.h"

namespace orvane {

using namespace platform::ui;

namespace {

// The companion's section of the look page over its window controller; none without one. The
// commands check that the controller still lives.
std::optional<PibbetSettingsSection::Companion> pibbetSettings(const std::shared_ptr<FennoluxPetWindowController>& pet) {
    if (!pet) return std::nullopt;
    FennoluxPetWindowController* p = pet.get();
    // Pairs the raw pointer with the controller's lifetime token, so a command kept by the
    // settings page does not keep the controller alive. Once the controller is destroyed the token
    // has expired and the command does nothing.
    auto command = [p, alive = p->lifetime()](void (FennoluxPetWindowController::*action)()) {
        return [p, alive, action] {
            if (!alive.expired()) (p->*action)();
        };
    };
    return PibbetSettingsSection::Companion{&p->isVisible, &p->isPinnedAboveOtherFloatingWindows, command(&FennoluxPetWindowController::show),
                                            command(&FennoluxPetWindowController::hide),
                                            command(&FennoluxPetWindowController::togglePinnedAboveFloatingWindows)};
}

} // namespace

// Starts from all sections and removes the updates page when there is no `updates` object for it
// to show. The navigation list filters by this set, so a section missing here is neither listed
// nor found by search.
std::set<DashboardSettingsSection> DashboardView::availableSettingsSections() const {
    std::set<DashboardSettingsSection> sections(allDashboardSettingsSections.begin(), allDashboardSettingsSections.end());
    if (!updates) sections.erase(DashboardSettingsSection::updates);
    return sections;
}

// Counts the integrations that are on: one gives "1 on", both give "2 on". With none the map is
// empty, so the row has no badge at all instead of "0 on". The result depends on the two flags
// alone.
std::map<DashboardSettingsSection, std::string> DashboardView::settingsBadges(bool remindersConnected, bool systemFocusEnabled) {
    const int on = int(remindersConnected) + int(systemFocusEnabled);
    if (on == 0) return {};
    return {{DashboardSettingsSection::integrations, std::to_string(on) + " on"}};
}

std::map<DashboardSettingsSection, std::string> DashboardView::settingsBadges() const {
    return settingsBadges(controller.taskSync().state.get().isConnected, controller.systemFocus().settings().get().isEnabled);
}

// No value means no limit: `contentFrame` turns it into infinity, so the projects page takes the
// whole column while the others stop at 960 or 720 points.
std::optional<double> DashboardView::settingsContentMaxWidth(DashboardSettingsSection section) {
    switch (section) {
    case DashboardSettingsSection::projects: return std::nullopt;
    case DashboardSettingsSection::timer: return 960;
    default: return 720;
    }
}

// The target is the id of a view inside the page. `settingsDetail` wraps it in a ViewID, so it has
// to match the id that view carries or the scroll has nowhere to go.
DashboardView::ProjectScroll DashboardView::scrollProjectsOnDraftChange(bool hasDraft) {
    return {hasDraft ? "project-editor" : "project-list", Animation::easeInOut(0.2)};
}

namespace {

// Header and page both take their frame from here, so they share one width limit: on the timer
// page each may grow to 960 points. Only the alignment differs between the two.
Frame contentFrame(DashboardSettingsSection section, Alignment alignment) {
    auto width = DashboardView::settingsContentMaxWidth(section);
    return {.maxWidth = width ? *width : infinity, .alignment = alignment};
}

} // namespace

View DashboardView::settingsDetail(const State<Navigation>& navigation) const {
    // Read once, so the header, the page, their widths and the scroll view's id all describe the
    // same section within one build.
    const DashboardSettingsSection section = navigation->settingsSection;
    // The selection callback runs after this method has returned, so it captures this copy of the
    // view and the state handle by value. It passes the change to `navigateGuarded` as a function
    // instead of writing the field itself.
    DashboardView view = *this;
    DashboardSettingsNavigation list{
        .selection = navigationField(navigation, &Navigation::settingsSection),
        .availableSections = availableSettingsSections(),
        .badges = settingsBadges(),
        .onSelect =
            [view, navigation](DashboardSettingsSection chosen) {
                // The dashboard stays on Settings: only the page changes.
                view.navigateGuarded(navigation, [chosen](Navigation& n) { n.settingsSection = chosen; });
            },
        .openPageTakesKeyboard = navigationField(navigation, &Navigation::settingsTakesKeyboard),
    };

    // Only the project's id is kept from the draft, so editing its other fields is no change to
    // the handler below. That handler reacts when a draft opens, closes or gives way to another
    // project's. Without editor state, or without a draft, the value stays empty.
    std::optional<UUID> editedProject;
    if (projectEditorState && projectEditorState->draft.get()) editedProject = projectEditorState->draft.get()->project.id;

    // The header and the page are limited in width one by one, then the column itself is stretched
    // and aligned to the leading edge. A page narrower than the window therefore stays beside the
    // list instead of drifting to the middle.
    View column = VStack(HorizontalAlignment::leading, 24,
                         {
                             settingsHeader(section).frame(contentFrame(section, Alignment::center())),
                             settingsPage(navigation, section).frame(contentFrame(section, Alignment::leading())),
                         })
                      .padding(EdgeInsets{30, 40, 30, 40})
                      .frame({.maxWidth = infinity, .alignment = Alignment::leading()});

    // The reader supplies the proxy that the change handler scrolls with, so the scroll view has
    // to be built inside this closure. The column and the project id are captured by value.
    View scroller = ScrollViewReader([column, editedProject](ScrollViewProxy proxy) {
        return ScrollView(column)
            .scrollIndicators(ScrollIndicatorVisibility::visible)
            .background(OrvanePalette::canvas())
            // Opening a project shows its editor, closing it the list again, on every page.
            .onChange(editedProject, [proxy](const std::optional<UUID>&, const std::optional<UUID>& now) {
                // Only the new value matters. Opening a project goes from empty to an id and
                // scrolls to "project-editor", clearing the draft scrolls to "project-list", and
                // switching from one project to another lands on the editor again.
                const ProjectScroll scroll = scrollProjectsOnDraftChange(now.has_value());
                withAnimation(scroll.animation, [&] { proxy.scrollTo(ViewID(scroll.target), UnitPoint::top()); });
            });
    });
    // Each page starts afresh when it is chosen, at its top: the scroll view goes with the page,
    // so one page never opens where another was scrolled to.
    scroller = scroller.id(ViewID(std::string(toString(section))));
    return HStack(VerticalAlignment::top, 0, {list, scroller.frame({.maxWidth = infinity, .maxHeight = infinity})})
        .background(OrvanePalette::canvas());
}

View DashboardView::settingsHeader(DashboardSettingsSection section) const {
    std::vector<View> items{
        VStack(HorizontalAlignment::leading, 4,
               {
                   Text(std::string(title(section))).font(Font::named("Figtree-Bold", 24)).foreground(OrvanePalette::textPrimary()),
                   Text(std::string(subtitle(section))).font(OrvaneFont::regular14()).foreground(OrvanePalette::textSecondary()),
               }),
        Spacer(),
    };
    // Added after the Spacer, which pushes it to the trailing edge of the header. The other pages
    // end with the Spacer, so their titles stay at the leading edge.
    if (section == DashboardSettingsSection::timer) items.push_back(TimerResetButton{&controller});
    return HStack(VerticalAlignment::top, ViewList(std::move(items)));
}

// Builds the view of one section from the objects the dashboard holds. The timer and project
// editors receive state kept outside the page, because the page's own views are replaced whenever
// another section is chosen. The switch has no default, so a new section needs its own case here
// or `page` stays an empty View.
View DashboardView::settingsPage(const State<Navigation>& navigation, DashboardSettingsSection section) const {
    View page;
    switch (section) {
    case DashboardSettingsSection::legal: page = LegalSettingsView{}; break;
    case DashboardSettingsSection::timer: page = TimerSettingsView{&controller, timerEditorState.get()}; break;
    case DashboardSettingsSection::sound:
        page = FocusSoundSettingsView{controller, controller.focusSound(), controller.sessionAudio().youtube()};
        break;
    case DashboardSettingsSection::notifications: page = FocusReminderSettingsView{&controller}; break;
    case DashboardSettingsSection::look:
        // The controller is locked only while the page is built. If it is already gone,
        // `pibbetSettings` gets a null pointer and returns no companion section.
        page = LookSettingsView{&controller, pibbetSettings(pibbet.lock()), onToggleFennolux, onDefineWallpaperArea};
        break;
    case DashboardSettingsSection::projects: page = ProjectManagementView{&controller, projectEditorState.get()}; break;
    case DashboardSettingsSection::integrations:
        page = TaskIntegrationsSettingsView{&controller.taskSync(), controller.projects().get(), &controller.systemFocus(),
                                            SystemFocusSettingsView{&controller.systemFocus()}};
        break;
    case DashboardSettingsSection::privacy:
        page = VStack(HorizontalAlignment::leading, 24, {PrivacySettingsView{}, localDataSection(navigation)});
        break;
    case DashboardSettingsSection::updates:
        page = UpdateSettingsView{updates, ReleaseNotice::bundleVersion(BundleVersionInfo::main())};
        break;
    }
    // Uses the section's `toString` name and not its displayed title, so rewording a title leaves
    // the identifier as it was.
    return page.accessibilityIdentifier("dashboard.settings." + std::string(toString(section)));
}

View DashboardView::localDataSection(const State<Navigation>& navigation) const {
    auto secondary = [](std::string text) { return Text(std::move(text)).foreground(OrvanePalette::textSecondary()); };
    // Pressing the button only raises a flag in the navigation state, and no progress is cleared
    // here. The button is disabled while the controller reports that progress cannot be reset.
    View resetButton = Button(Label("Reset Progress…", "trash"),
                              [navigation] { navigation.modify([](Navigation& n) { n.isShowingResetConfirmation = true; }); },
                              ButtonRole::destructive)
                           .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::coral(), OrvanePrimaryButtonStyle::Size::compact})
                           .disabled(!controller.canResetProgress());
    // Held in a vector because error lines may follow the card.
    std::vector<View> content{
        SettingsCard{{
            SettingsRow{.title = "Mode", .control = secondary("Local on this computer")},
            SettingsRow{.title = "Onboarding", .control = secondary(controller.hasCompletedOnboarding().get() ? "Completed" : "Not completed")},
            SettingsRow{.title = "Reset progress",
                        .detail = "Clears world elements, session history and stats on this computer. Timer settings stay unchanged.",
                        .control = resetButton},
        }},
    };
    // Each message is optional and both can be present, in which case the persistence error comes
    // first. The loop goes over pointers to the controller's own values, so neither text is copied
    // until it is shown.
    for (const auto* message : {&controller.persistenceErrorMessage().get(), &controller.resetErrorMessage().get()})
        if (*message) content.push_back(Text(**message).font(OrvaneFont::regular12()).foreground(OrvanePalette::coral()));
    return SettingsSection{.title = "Local data",
                           .detail = "Projects, sessions and your world live on this computer.",
                           .content = ViewList(std::move(content))};
}

} // namespace orvane
