/*
 * Shows which reminder lists are linked to one project and lets the user change that. One pass
 * over the shown lists sorts them: those linked to this project become chips, those without a link
 * become entries of the add menu, and the rest are left out. Each chip's button and each menu
 * entry calls the coordinator, which holds the links; this view keeps no copy, and a sentence
 * below tells what the links lead to.
 */
#include "ui/tasks/ProjectReminderListsView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/TimerLaunchMenu.h"
#include "ui/tasks/FlowChips.h"
#include "ui/tasks/ReminderListBadge.h"
#include "ui/tasks/TaskSyncObservation.h"
#include "ui/tasks/TaskViewFonts.h"

namespace orvane {

using namespace platform::ui;

View ProjectReminderListsView::body(Context& context) const {
    // Comes before the early return, so a view that is empty because sync is not usable still
    // observes it and can appear later.
    observeTaskSync(context, *sync);
    if (!sync->isUsable()) return View();
    const auto& links = sync->state().projectLinks;
    std::vector<View> chips;
    std::vector<TimerLaunchMenuEntry> free;
    // The button actions run after this body has returned, so they capture these copies and not
    // the view. The coordinator is captured as a plain pointer and must outlive the actions.
    TaskSyncCoordinator* coordinator = sync;
    const UUID project = projectID;
    bool anyLinked = false;
    for (const ExternalTaskList& list : sync->shownLists()) {
        auto link = links.find(list.id);
        const std::string id = list.id;
        if (link == links.end()) {
            // Choosing the entry links the list to this project; the unlink button below passes no
            // project to the same call.
            free.push_back({list.title, false, list.colorHex, std::nullopt, [coordinator, id, project] { coordinator->setLinkedProject(id, project); }});
            continue;
        }
        if (link->second != projectID) continue;   // another project's list
        // Only shown lists count: a link to a list that is not shown leaves the sentence below in
        // its unlinked form.
        anyLinked = true;
        // The button shows only a cross, so its accessibility label names the list it would
        // unlink.
        View unlink = Button(Image::symbol("xmark")
                                 .font(Font::system(9, FontWeight::bold))
                                 .foreground(OrvanePalette::textTertiary())
                                 .frame(16, 16)
                                 .contentShape(Rectangle()),
                             [coordinator, id] { coordinator->setLinkedProject(id, std::nullopt); })
                          .buttonStyle(ButtonStyle::plain())
                          .accessibilityLabel("Unlink " + list.title);
        chips.push_back(HStack(VerticalAlignment::center, 6, {ReminderListBadge{list.colorHex, 16}, Text(list.title).lineLimit(1), unlink})
                            .font(taskfonts::semibold(13))
                            .padding(EdgeInsets{0, 8, 0, 4})
                            .frame({.height = 30})
                            .background(RoundedRectangle(8).fill(OrvanePalette::surfaceRaised()))
                            .overlay(RoundedRectangle(8).stroke(OrvanePalette::border(), 1))
                            .id(ViewID("list:" + id)));
    }
    // Added after the loop so that the menu stands behind the linked chips; with no free list left
    // it is not offered at all.
    if (!free.empty()) {
        View label = View(Label("Add list", "plus"))
                         .font(taskfonts::semibold(13))
                         .padding(Edges::horizontal, 10)
                         .frame({.height = 30})
                         .background(RoundedRectangle(8).fill(OrvanePalette::surfaceRaised()))
                         .overlay(RoundedRectangle(8).stroke(OrvanePalette::controlBorder(), 1));
        // Fixed at its ideal size, so the menu is not stretched or squeezed by the row.
        chips.push_back(View(TimerLaunchMenu{"Add list", "Add list", std::move(free), label}).fixedSize());
    }
    std::string sentence;
    if (!anyLinked) {
        sentence = "Link a list and its open tasks are offered first when you focus on this project. "
                   "Lists linked to another project are changed in Settings \u203A Integrations.";
    } else {
        // Counted only when a list is linked. One gives the singular sentence, while zero uses the
        // plural: "0 open tasks will be offered".
        const std::size_t open = sync->openTasksForProject(projectID).size();
        sentence = open == 1 ? "1 open task will be offered when you focus on this project."
                             : std::to_string(open) + " open tasks will be offered when you focus on this project.";
    }
    return VStack(HorizontalAlignment::leading, 10,
                  {
                      Text("Reminders lists"),
                      FlowChips(6)(ViewList(std::move(chips))),
                      Text(sentence)
                          .font(taskfonts::regular(12))
                          .foreground(OrvanePalette::textSecondary())
                          .fixedSize(false, true),
                  });
}

} // namespace orvane
