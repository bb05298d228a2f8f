/*
 * Builds the settings page of the task integration and the cards on it. After two status cards
 * comes one of three bodies: the access card when access is denied, the lists and behaviour
 * sections when connected, otherwise the connect card; the focus section handed in comes last. The
 * views read one coordinator and send their changes to it, and a later build shows the result.
 * Shown lists and preferences are changed by copying the current value, altering the copy and
 * handing it back whole. Callbacks hold the bare coordinator pointer, so it has to outlive them.
 */
#include "ui/tasks/TaskIntegrationViews.h"

#include "focusmode/SystemFocusController.h"
#include "platform/reminders/TaskService.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonRole.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/OrvaneSegmentedControl.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/design/TimerLaunchMenu.h"
#include "ui/tasks/ReminderListBadge.h"
#include "ui/tasks/RemindersNotice.h"
#include "ui/tasks/RemindersUpdatedText.h"
#include "ui/tasks/TaskSyncObservation.h"
#include "ui/tasks/TaskSyncStatusView.h"
#include "ui/tasks/TaskViewFonts.h"

namespace orvane {

using namespace platform::ui;
using Order = TaskIntegrationPreferences::Order;

namespace {

// The one card of the connect and access sections.
View accessSection(std::vector<View> items) {
    // The padding of 20 is applied here, so the card modifier gets empty insets; giving both would
    // indent the content twice.
    View card = VStack(HorizontalAlignment::leading, 12, ViewList(std::move(items)))
                    .padding(20)
                    .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                    .modifier(OrvaneCardModifier{EdgeInsets{}});
    return SettingsSection{"Reminders", std::nullopt, View(), {card}};
}

// The text takes the width it is offered and as much height as it needs, so longer wording wraps
// and is not cut off.
View explanation(const std::string& text) {
    return Text(text).font(taskfonts::regular(13)).foreground(OrvanePalette::textSecondary()).fixedSize(false, true);
}

// Awaits a connect; the coordinator ignores one asked while it is busy.
std::function<void()> connectAction(TaskSyncCoordinator* sync) {
    return [sync] { sync->connect(); };
}

} // namespace

// ---- Connect and access cards

View RemindersConnectCard::body(Context& context) const {
    // Observing lets the card follow the coordinator while a connect runs: the button is disabled
    // as long as isBusy holds.
    observeTaskSync(context, *sync);
    return accessSection({
        Text("Bring your Reminders into focus").font(taskfonts::bold(17)),
        explanation("Pick a task when you start a session and tick it off when you are done. ORVANE reads task titles, lists and "
                    "due dates; nothing leaves this computer."),
        VStack(HorizontalAlignment::leading, 6,
               {Text("1 \u00B7 Allow access to Reminders"),
                Text("2 \u00B7 Choose the lists to show").foreground(OrvanePalette::textSecondary())})
            .font(taskfonts::regular(13)),
        Button("Connect Reminders", connectAction(sync))
            .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::regular})
            .disabled(sync->isBusy.get()),
        TaskSyncStatusView{sync},
    });
}

// Offers two ways back: one starts the service and then connects, the other only connects. Both
// end in the same connect(), so access is judged in one place.
View RemindersAccessDeniedCard::body(Context& context) const {
    observeTaskSync(context, *sync);
    // Copied out of the card, since the button may be pressed after this struct is gone.
    auto start = startService;
    TaskSyncCoordinator* coordinator = sync;
    return accessSection({
        Text("ORVANE can\u2019t see your Reminders").font(taskfonts::bold(17)),
        explanation("Make sure the desktop\u2019s task service, Evolution Data Server, is installed and running, then check again. "
                    "Your lists, project links and linked sessions are kept."),
        HStack(VerticalAlignment::center, 8,
               {
                   // Starts the service, then checks again (which does nothing while a check runs).
                   Button("Start Task Service",
                          [start, coordinator] {
                              // The function is optional, and calling an empty std::function
                              // throws; without one the button amounts to a plain check.
                              if (start) start();
                              // Asked for after the start, so that the check has a chance to find
                              // the service.
                              coordinator->connect();
                          })
                       .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::regular}),
                   Button("Check again", connectAction(sync))
                       .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact})
                       .disabled(sync->isBusy.get()),
               }),
    });
}

// ---- Lists and projects

std::string RemindersListsCard::countText(const TaskSyncCoordinator& sync, const std::string& listID) {
    // A shown list is counted from its tasks, a hidden one from the number that came with the
    // list. A hidden list with openCount 3 reads "3 open"; with 0, without a count, or when the
    // list is unknown, it reads "Empty".
    if (!sync.state().listIDs.contains(listID)) {
        // A hidden list's tasks are not cached: the list's own count from the last load.
        auto list = sync.list(listID);
        // Overdue and today cannot be told from this single number, so a hidden list shows only
        // how many tasks are open.
        if (list && list->openCount && *list->openCount > 0) return std::to_string(*list->openCount) + " open";
        return "Empty";
    }
    // With 5 open tasks, 2 of them overdue and 1 due today, the text is "5 open · 2 overdue".
    const TaskCounts counts = sync.taskCounts(listID);
    if (counts.open <= 0) return "Empty";
    const std::string open = std::to_string(counts.open) + " open";
    // Overdue is tested before today and returns at once, so at most one addition appears and the
    // more pressing one wins.
    if (counts.overdue >= 1) return open + " \u00B7 " + std::to_string(counts.overdue) + " overdue";
    if (counts.today >= 1) return open + " \u00B7 " + std::to_string(counts.today) + " today";
    return open;
}

// Collects the rows in display order: title with "Refresh", a notice if no list is shown, then
// either a single message or the column headings with one row per list, and a closing note.
View RemindersListsCard::body(Context& context) const {
    observeTaskSync(context, *sync);
    // The counts of tasks due today and overdue move on at midnight.
    context.observeCalendarDay();
    TaskSyncCoordinator* coordinator = sync;
    // Read once for the whole build. It holds back "Refresh" and the show switches, while the
    // project menus stay usable.
    const bool busy = sync->isBusy.get();
    const auto& state = sync->state();
    const auto& lists = sync->lists.get();
    std::vector<View> rows;

    rows.push_back(SettingsSection::rowChrome(HStack(
        VerticalAlignment::center, 16,
        {
            VStack(HorizontalAlignment::leading, 3,
                   {
                       Text("Lists and projects").font(taskfonts::semibold(15)),
                       explanation("Only open tasks from shown lists appear at the timer. Link a list to a project and its tasks are "
                                   "offered first when you pick that project. " +
                                   std::to_string(state.listIDs.size()) + " of " + std::to_string(lists.size()) + " shown."),
                   })
                .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
            Button("Refresh", [coordinator] { coordinator->refresh(); })
                .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact})
                .disabled(busy),
        })));
    // Depends on the chosen lists only, so it can stand above the "Loading" or "No lists found"
    // message as well as above a filled table.
    if (state.listIDs.empty())
        rows.push_back(View(RemindersNotice{"Choose at least one list. Until then the timer shows no task row."})
                           .padding(EdgeInsets{0, 16, 14, 16}));

    // Headings and list rows go through the same function, so their columns line up. The fixed
    // widths 120, 190 and 44 plus three gaps of 16 take 402; in a row 700 wide inside its padding
    // the list column gets the remaining 298.
    auto columns = [](View list, View open, View project, View show, bool header) {
        return HStack(VerticalAlignment::center, 16,
                      {
                          list.frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                          open.frame({.width = 120, .alignment = Alignment::leading()}),
                          project.frame({.width = 190, .alignment = header ? Alignment::leading() : Alignment::center()}),
                          show.frame({.width = 44, .alignment = Alignment::trailing()}),
                      });
    };
    // An empty result means two things: while the coordinator is busy the lists may still be on
    // their way, and only otherwise is the user told to create one.
    if (lists.empty()) {
        rows.push_back(SettingsSection::rowChrome(
            Text(busy ? "Loading your lists\u2026" : "No lists found. Create a list in Reminders, then refresh.")
                .font(taskfonts::regular(13))
                .foreground(OrvanePalette::textSecondary())));
    } else {
        auto heading = [](const char* title) { return View(Text(title).font(taskfonts::semibold(11)).tracking(1.1).foreground(OrvanePalette::textTertiary())); };
        // The headings use the same side padding of 16 as the list rows; a different value would
        // shift them against the columns below.
        rows.push_back(columns(heading("LIST"), heading("OPEN"), heading("PROJECT"), heading("SHOW"), true)
                           .padding(EdgeInsets{8, 16, 8, 16})
                           .background(Rectangle().fill(OrvanePalette::surfaceRaised().opacity(0.5)))
                           .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::top()));
    }
    for (const ExternalTaskList& list : lists) {
        // The callbacks below copy the id, because the list they were built from may be replaced
        // by the next refresh.
        const std::string id = list.id;
        // Decides the switch, the title's colour and, through countText(), the source of the
        // count.
        const bool shown = state.listIDs.contains(id);
        // A link to a project that is gone shows as none; the link stays until another is chosen.
        const FocusProject* project = nullptr;
        // The pointer leads into the projects of this struct and is used only while the row is
        // being built; the menu actions copy ids instead of keeping it.
        if (auto linked = sync->linkedProject(id))
            for (const auto& p : projects)
                if (p.id == *linked) project = &p;
        // "No project" is ticked whenever no project was found above, including a link whose
        // project is gone. Choosing it clears the stored link, which merely showing the row does
        // not.
        std::vector<TimerLaunchMenuEntry> entries{
            {"No project", project == nullptr, std::nullopt, std::nullopt, [coordinator, id] { coordinator->setLinkedProject(id, std::nullopt); }},
            {},
        };
        for (const auto& p : projects) {
            // Each action needs its own copy of the project's id, since it runs after the loop and
            // the reference p have ended.
            UUID pid = p.id;
            entries.push_back({p.name, project && project->id == p.id, p.colorHex, std::nullopt,
                               [coordinator, id, pid] { coordinator->setLinkedProject(id, pid); }});
        }
        // A linked project shows its coloured dot, an unlinked list a dashed ring of the same size
        // 10, so the names beside them start at the same place.
        View dot = project ? View(ProjectDot{project->colorHex, 10})
                           : View(Circle()
                                      .strokeBorder(OrvanePalette::textTertiary(), StrokeStyle{.lineWidth = 1.2, .dash = {2, 2}})
                                      .frame(10, 10));
        // Used for the visible label and passed to the menu as well, so both name the same
        // project.
        const std::string value = project ? project->name : "No project";
        // The name takes all spare width, which pushes the chevron to the right edge and keeps it
        // in one column from row to row. The height of 32 matches the frame given to the menu
        // below.
        View menuLabel = HStack(VerticalAlignment::center, 8,
                                {
                                    dot,
                                    Text(value)
                                        .lineLimit(1)
                                        .foreground(project ? OrvanePalette::textPrimary() : OrvanePalette::textSecondary())
                                        .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                                    Image::symbol("chevron.down").font(Font::system(10, FontWeight::semibold)).foreground(OrvanePalette::textTertiary()),
                                })
                             .font(project ? taskfonts::semibold(13) : taskfonts::medium(13))
                             .padding(Edges::horizontal, 10)
                             .frame({.height = 32})
                             .background(RoundedRectangle(9).fill(OrvanePalette::fieldFill()))
                             .overlay(RoundedRectangle(9).stroke(OrvanePalette::controlBorder(), 1));
        // The getter returns the value of this build; the setter does not rely on it and works
        // from the coordinator's current set.
        Binding<bool> show([shown] { return shown; },
                           [coordinator, id](bool on) {
                               // Taken afresh at the press. If the set were captured while
                               // building, switching two lists before a rebuild would let the
                               // second press undo the first.
                               std::set<std::string> listIDs = coordinator->state().listIDs;
                               // Inserting an id that is there or erasing one that is not leaves
                               // the set unchanged, so a repeated switch to the same side is
                               // harmless.
                               if (on)
                                   listIDs.insert(id);
                               else
                                   listIDs.erase(id);
                               coordinator->setShownLists(std::move(listIDs));
                           });
        // The row is identified by the list's id and not by its position, so it stays the same row
        // when a refresh changes the order of the lists.
        rows.push_back(columns(HStack(VerticalAlignment::center, 10,
                                      {
                                          ReminderListBadge{list.colorHex, 22},
                                          Text(list.title)
                                              .font(taskfonts::medium(14))
                                              .foreground(shown ? OrvanePalette::textPrimary() : OrvanePalette::textSecondary())
                                              .lineLimit(1)
                                              .help(list.title),
                                      }),
                               Text(countText(*sync, id)).font(taskfonts::regular(13)).foreground(OrvanePalette::textSecondary()).lineLimit(1),
                               View(TimerLaunchMenu{"Project for " + list.title, value, std::move(entries), menuLabel}).frame({.height = 32}),
                               Toggle(Text("Show " + list.title + " at the timer"), show)
                                   .toggleStyle(ToggleStyle::switchStyle)
                                   .labelsHidden()
                                   .tint(OrvanePalette::accentControl())
                                   .accessibilityLabel("Show " + list.title + " at the timer")
                                   .disabled(busy),
                               false)
                           .padding(EdgeInsets{10, 16, 10, 16})
                           .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::top())
                           .id(ViewID("list:" + id)));
    }
    // Shown in every case, also without lists, because the rule about one project per list holds
    // regardless of what is loaded.
    rows.push_back(SettingsSection::rowChrome(Text("Lists without a project still appear under All lists in the task picker. One list "
                                                   "belongs to one project; a project can have several lists.")
                                                  .font(taskfonts::regular(12))
                                                  .foreground(OrvanePalette::textSecondary())
                                                  .fixedSize(false, true)));
    return SettingsCard{ViewList(std::move(rows))};
}

// ---- The page

std::string TaskIntegrationsSettingsView::doNotDisturbStatus(const SystemFocusController* focus) {
    // Without a controller there is nothing to switch, so the status reads the same as a feature
    // that is turned off.
    if (!focus) return "Off";
    const SystemFocusSettings& settings = focus->settings().get();
    // The user's own shortcuts switch it however they do; the program's own needs the desktop's help.
    if (settings.source == SystemFocusSettings::Source::orvane && focus->isDoNotDisturbAvailable().get() == false)
        return "Not available on this desktop";
    // body() compares the result with "On during sessions" to colour the status dot, so a change
    // of this wording has to be made there too.
    return settings.isEnabled ? "On during sessions" : "Off";
}

// The tests run from the most basic obstacle to the least: access, connection, chosen lists. Only
// past all three is a count given, as in "Connected · 1 open task" or "Connected · 0 open tasks".
std::string TaskIntegrationsSettingsView::remindersStatus(const TaskSyncCoordinator& sync) {
    if (sync.accessDenied.get()) return "Access turned off";
    if (!sync.state().isConnected) return "Not connected";
    if (sync.state().listIDs.empty()) return "Connected \u00B7 no list chosen";
    const std::size_t open = sync.openTasks().size();
    return "Connected \u00B7 " + std::to_string(open) + " open " + (open == 1 ? "task" : "tasks");
}

namespace {

// The children are combined for assistive technology, so title and status are read as one element.
// Icon and dot are hidden from it because the status text already says in words what the dot's
// colour shows.
View statusCard(View icon, const std::string& title, const std::string& status, bool active) {
    return HStack(VerticalAlignment::center, 12,
                  {
                      icon.frame(28, 28).accessibilityHidden(true),
                      VStack(HorizontalAlignment::leading, 2,
                             {
                                 Text(title).font(taskfonts::semibold(14)),
                                 Text(status).font(taskfonts::regular(13)).foreground(OrvanePalette::textSecondary()).lineLimit(1),
                             })
                          .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                      Circle()
                          .fill(active ? OrvanePalette::accentControl() : OrvanePalette::textTertiary().opacity(0.5))
                          .frame(8, 8)
                          .accessibilityHidden(true),
                  })
        .padding(EdgeInsets{14, 16, 14, 16})
        .frame({.maxWidth = infinity})
        .modifier(OrvaneCardModifier{EdgeInsets{}})
        .accessibilityElement(AccessibilityChildren::combine);
}

// Saves the preferences only when they changed.
void savePreferences(TaskSyncCoordinator& sync, const std::function<void(TaskIntegrationPreferences&)>& change) {
    // A copy of the full state, so saving carries the lists and links along unchanged; it is taken
    // at the moment of the change to include what happened since the page was built.
    TaskIntegrationState state = sync.state();
    // Runs before this function returns, which is why the callers' lambdas may capture their
    // values by reference.
    change(state.preferences);
    // Choosing the segment or switch position that is already set ends here and causes no save.
    if (state.preferences == sync.state().preferences) return;
    sync.save(state);
}

} // namespace

View TaskIntegrationsSettingsView::body(Context& context) const {
    observeTaskSync(context, *sync);
    // The controller is optional. Both values that doNotDisturbStatus() reads are observed, so the
    // card changes with the setting as well as with the availability.
    if (systemFocus) {
        context.observe(systemFocus->settings());
        context.observe(systemFocus->isDoNotDisturbAvailable());
    }
    // Kept by the context and not in this struct, so an open confirmation survives a rebuild of
    // the page.
    auto confirmsDisconnect = context.state(false);
    TaskSyncCoordinator* coordinator = sync;
    const std::string focusStatus = doNotDisturbStatus(systemFocus);
    // Derived from the text to keep dot and wording in step: when Do Not Disturb is enabled but
    // not available, the status says so and the dot stays grey.
    const bool focusOn = focusStatus == "On during sessions";

    View overview = HStack(VerticalAlignment::center, 12,
                           {
                               statusCard(ReminderListBadge{std::string("#1E7BF2"), 28}, "Reminders", remindersStatus(*sync), sync->isUsable()),
                               statusCard(Image::symbol("moon.fill")
                                              .font(Font::system(13, FontWeight::semibold))
                                              .foreground(Color::white())
                                              .frame(28, 28)
                                              .background(Circle().fill(colorFromHex("#6F55B5"))),
                                          "Do Not Disturb", focusStatus, focusOn),
                           });

    // The two status cards head the page in every state; what follows them depends on the
    // coordinator.
    std::vector<View> page{overview};
    // Denied access is tested first, so a state that still counts as connected shows the access
    // card and not lists that cannot be read. remindersStatus() tests in the same order.
    if (sync->accessDenied.get()) {
        // The caller may hand in its own way to start the service; the platform's function is the
        // fallback, so the card made here gets a usable one either way.
        auto start = startTaskService ? startTaskService : std::function<void()>(platform::reminders::startTaskService);
        page.push_back(RemindersAccessDeniedCard{sync, start});
    } else if (sync->state().isConnected) {
        // The time of the last refresh sits in the section's header, above both the lists and the
        // sync status.
        page.push_back(SettingsSection{"Reminders", std::nullopt, RemindersUpdatedText{sync->state().refreshedAt},
                                       {RemindersListsCard{sync, projects}, TaskSyncStatusView{sync}}});
        const auto& preferences = sync->state().preferences;
        // The pointer to a member selects the preference, so one helper serves all three switches.
        // The visible title stands in the settings row, hence the hidden label and the separate
        // accessibility label.
        auto toggle = [coordinator](const std::string& title, bool TaskIntegrationPreferences::*field) {
            // Reads the coordinator each time, so the switch shows the stored value and not one
            // remembered from this build.
            Binding<bool> on([coordinator, field] { return coordinator->state().preferences.*field; },
                             [coordinator, field](bool value) { savePreferences(*coordinator, [&](TaskIntegrationPreferences& p) { p.*field = value; }); });
            return Toggle(Text(title), on)
                .toggleStyle(ToggleStyle::switchStyle)
                .labelsHidden()
                .tint(OrvanePalette::accentControl())
                .accessibilityLabel(title);
        };
        // Order has its own binding since it is an enum and not a bool, but it goes through
        // savePreferences() as the switches do.
        Binding<Order> order([coordinator] { return coordinator->state().preferences.order; },
                             [coordinator](Order value) { savePreferences(*coordinator, [&](TaskIntegrationPreferences& p) { p.order = value; }); });
        // The button only raises the flag for the dialog below; nothing is disconnected until the
        // user confirms there.
        View disconnectRow = SettingsSection::rowChrome(HStack(
            VerticalAlignment::center, 16,
            {
                Text("Reads titles, lists, due dates and priorities. Completing a task writes to Reminders; your online accounts sync it "
                     "to your other devices.")
                    .font(taskfonts::regular(12))
                    .foreground(OrvanePalette::textSecondary())
                    .fixedSize(false, true)
                    .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                Button(Text("Disconnect\u2026").font(taskfonts::semibold(13)).foreground(OrvanePalette::coral()),
                       [confirmsDisconnect] { confirmsDisconnect.set(true); })
                    .buttonStyle(ButtonStyle::plain()),
            }));
        // The explanation under the order setting is chosen from the stored preference, so it
        // changes together with the selected segment.
        page.push_back(SettingsSection{
            "Behaviour",
            std::nullopt,
            View(),
            {SettingsCard{{
                SettingsRow{"Order tasks by",
                            preferences.order == Order::dueDate ? "Overdue and today come first, then everything else."
                                                                : "Grouped by list, in the order above.",
                            View(OrvaneSegmentedControl<Order>{{{Order::dueDate, "Due date"}, {Order::list, "List order"}}, order, "Order tasks by"})
                                .frame({.width = 220})},
                SettingsRow{"Suggest the most urgent task",
                            "When you pick a project with linked lists, its most urgent task appears with a Use button. Nothing is "
                            "linked without your click.",
                            toggle("Suggest the most urgent task", &TaskIntegrationPreferences::suggestsUrgentTask)},
                SettingsRow{"Ask about the task when a session ends",
                            "\u201CDid you finish \u2026?\u201D appears on the completion card. Nothing is ticked off automatically.",
                            toggle("Ask about the task when a session ends", &TaskIntegrationPreferences::asksAtSessionEnd)},
                SettingsRow{"Offer the next task after completing one",
                            "Suggests the next open task from the same list for the following round.",
                            toggle("Offer the next task after completing one", &TaskIntegrationPreferences::offersNextTask)},
                disconnectRow,
            }}},
        });
    } else {
        page.push_back(RemindersConnectCard{sync});
    }
    // A section made of the program's own views shows what it shows only once its body has run,
    // so it cannot be asked here whether it is empty; the stack leaves out one that turns out so.
    page.push_back(focusSection);

    // The refresh is tied to the page itself and is asked for in every state, not just when
    // connected. The dialog hangs on the page as well, and its destructive button is the only
    // place here that calls disconnect().
    return VStack(HorizontalAlignment::leading, 26, ViewList(std::move(page)))
        .font(taskfonts::regular(13))
        .foreground(OrvanePalette::textPrimary())
        .task([coordinator](TaskToken) { coordinator->refresh(); })
        .confirmationDialog("Disconnect Reminders?", confirmsDisconnect.binding(),
                            {AlertButton::destructive("Disconnect", [coordinator] { coordinator->disconnect(); })},
                            "ORVANE forgets the chosen lists, their links to projects and cached tasks. Tasks in Reminders are kept; "
                            "sessions keep their linked task names in History.");
}

} // namespace orvane
