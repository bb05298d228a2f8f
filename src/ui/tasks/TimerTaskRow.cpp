/*
 * Draws the timer's task row in one of three looks, chosen from the coordinator's selection and
 * the project's suggestion, and wraps it in a button that opens the picker in a popover. Choices
 * made in the row or the picker go to the start configuration, while the looks are read from the
 * coordinator, which both views observe. Both pointers must be set, as neither is checked before
 * use.
 */
#include "ui/tasks/TimerTaskRow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/TimerStartConfiguration.h"
#include "tasks/TaskListAppearance.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/QuickPanelRowHeightKey.h"
#include "ui/tasks/TaskMetaLine.h"
#include "ui/tasks/TaskPickerView.h"
#include "ui/tasks/TaskStatusCircle.h"
#include "ui/tasks/TaskSyncObservation.h"
#include "ui/tasks/TaskViewFonts.h"

namespace orvane {

using namespace platform::ui;

namespace {

// The title over its meta line: the label of the row's main button.
View taskLabel(View title, const TaskMetaLine& meta) {
    // The label fills the width and is clickable throughout, so the space beside a short title
    // works too and the small trailing button is pushed to the row's end.
    return VStack(HorizontalAlignment::leading, 2, {title.lineLimit(1), View(meta)})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .contentShape(Rectangle());
}

View circle(const std::string& colorHex) { return View(TaskStatusCircle{colorHex, 17, false, false}); }

} // namespace

// The order is the rule: a selected task hides any suggestion, and without a project no suggestion
// is looked up.
TimerTaskRow::Look TimerTaskRow::look() const {
    if (sync->selectedTask()) return Look::selected;
    if (projectID && sync->suggestedTask(*projectID)) return Look::suggested;
    return Look::empty;
}

View TimerTaskRow::body(Context& context) const {
    observeTaskSync(context, *sync);
    // An explicit height wins over the environment's: the field style passes 42, the other style
    // passes none and follows the panel's row height.
    const double rowHeight = height.value_or(context.environment().get<QuickPanelRowHeightKey>());
    auto open = onOpenPicker;
    // Wraps the optional callback once, so the main button of every look can use it without its
    // own check.
    auto openPicker = [open] {
        if (open) open();
    };
    TimerStartConfiguration* config = configuration;
    View content;
    switch (look()) {
    case Look::selected: {
        // Safe to dereference because look() has just found a selected task on the same
        // coordinator.
        const ExternalTaskReference reference = *sync->selectedTask();
        TaskMetaLine meta{sync, reference, sync->cachedTask(reference), std::nullopt, true, OrvanePalette::textSecondary(), OrvanePalette::alert()};
        View change = Button(taskLabel(Text(reference.title).font(taskfonts::semibold(14)).foreground(OrvanePalette::textPrimary()), meta),
                             openPicker)
                          .buttonStyle(ButtonStyle::plain())
                          .help("Change task")
                          .accessibilityLabel("Task: " + reference.title + ". Change task")
                          .accessibilityIdentifier("timer.task");
        // A sibling of the main button, not nested in it, so removing the task does not also open
        // the picker.
        View remove = Button(Image::symbol("xmark")
                                 .font(Font::system(10, FontWeight::bold))
                                 .foreground(OrvanePalette::textSecondary())
                                 .frame(26, 26)
                                 .background(RoundedRectangle(7).fill(OrvanePalette::surfaceRaised()))
                                 .contentShape(RoundedRectangle(7)),
                             [config] { config->selectTask(std::nullopt); })
                          .buttonStyle(ButtonStyle::plain())
                          .help("Remove task")
                          .accessibilityLabel("Remove task");
        // The circle is 17 points in a slot 18 wide. The other looks use the same slot, so the
        // titles start at the same place in all three.
        content = HStack(VerticalAlignment::center, 10, {circle(listColorHex(*sync, reference.listID)).frame({.width = 18}), change, remove});
        break;
    }
    case Look::suggested: {
        // This look is returned only when there is a project id and a suggestion for it, so both
        // dereferences hold.
        const ExternalTask task = *sync->suggestedTask(*projectID);
        const ExternalTaskReference reference = task.reference;
        TaskMetaLine meta{sync, reference, task, std::string("Suggested"), true, OrvanePalette::textSecondary(), OrvanePalette::alert()};
        // Pressing the suggestion itself opens the picker and accepts nothing; only "Use" selects
        // the task.
        View choose = Button(taskLabel(Text(reference.title).font(taskfonts::medium(14)).foreground(OrvanePalette::textSecondary()), meta),
                             openPicker)
                          .buttonStyle(ButtonStyle::plain())
                          .help("Choose a task")
                          .accessibilityLabel("Suggested task: " + reference.title + ". Choose a task")
                          .accessibilityIdentifier("timer.task");
        View use = Button(View(Text("Use"))
                              .font(taskfonts::semibold(12))
                              .padding(Edges::horizontal, 10)
                              .frame({.height = 26})
                              .background(RoundedRectangle(7).fill(OrvanePalette::surfaceRaised()))
                              .overlay(RoundedRectangle(7).stroke(OrvanePalette::controlBorder(), 1)),
                          [config, reference] { config->selectTask(reference); })
                       .buttonStyle(ButtonStyle::plain())
                       .accessibilityLabel("Use " + reference.title);
        // The faded circle and softer title set a suggestion apart from a task already selected.
        content = HStack(VerticalAlignment::center, 10,
                         {circle(listColorHex(*sync, reference.listID)).opacity(0.55).frame({.width = 18}), choose, use});
        break;
    }
    case Look::empty: {
        // "Nothing open" only when the project has shown lists and none of them has an open task.
        const bool nothingOpen = projectID && !sync->linkedListIDs(*projectID).empty() && sync->openTasksForProject(*projectID).empty();
        // Filling the row's height makes the whole row clickable, not just the line of text.
        View label = HStack(VerticalAlignment::center, 10,
                            {
                                Circle()
                                    .strokeBorder(OrvanePalette::textTertiary(), StrokeStyle{.lineWidth = 1.3, .dash = {2.5, 2.5}})
                                    .frame(16, 16)
                                    .frame({.width = 18}),
                                Text("Choose a task").font(taskfonts::medium(14)).foreground(OrvanePalette::textSecondary()),
                                Spacer(6),
                                Text(nothingOpen ? "Nothing open" : "Task").font(taskfonts::regular(12)).foreground(OrvanePalette::textTertiary()),
                                Image::symbol("chevron.right").font(Font::system(10, FontWeight::semibold)).foreground(OrvanePalette::textTertiary()),
                            })
                         .frame({.maxHeight = infinity})
                         .contentShape(Rectangle());
        // Here the row is a single button. It carries the same identifier as the main button of
        // the other looks, so one lookup finds it in any state.
        content = Button(label, openPicker)
                      .buttonStyle(ButtonStyle::plain())
                      .accessibilityLabel("Choose focus task")
                      .accessibilityIdentifier("timer.task");
        break;
    }
    }
    const bool tinted = look() == Look::selected;
    // Equal minimum and maximum pin the height, so the row does not jump when the look changes
    // between one and two lines of text.
    return content.padding(Edges::horizontal, 12)
        .frame({.maxWidth = infinity, .minHeight = rowHeight, .maxHeight = rowHeight, .alignment = Alignment::leading()})
        .background(Rectangle().fill(tinted ? OrvanePalette::selectionFill().opacity(0.45) : Color::clear()));
}

View TaskSelectionButton::body(Context& context) const {
    // Observed before the early return below, so the button can still appear when the coordinator
    // changes while nothing is drawn.
    observeTaskSync(context, *sync);
    auto showsPicker = context.state(false);
    if (!sync->isUsable()) return View();
    const bool field = style == Style::field;
    // The row needs only the id for its suggestion; the picker further down gets the whole
    // project.
    std::optional<UUID> projectID;
    if (project) projectID = project->id;
    View row = TimerTaskRow{sync, configuration, projectID, field ? std::optional<double>(42) : std::nullopt,
                            [showsPicker] { showsPicker.set(true); }};
    if (field)
        row = row.background(ZStack({RoundedRectangle(11).fill(OrvanePalette::fieldFill()),
                                     RoundedRectangle(11).strokeBorder(OrvanePalette::controlBorder(), 1)}));
    // Clipping comes last so that the row's square tint does not show past the rounded corners.
    // Outside the field style the radius is 0, which leaves square corners.
    row = row.clipShape(RoundedRectangle(field ? 11 : 0));
    TaskSyncCoordinator* coordinator = sync;
    TimerStartConfiguration* config = configuration;
    std::optional<FocusProject> chosenProject = project;
    // The popover's closure captures copies and the state handle, not `this`, because it runs
    // after this call has returned.
    return row.popover(
        showsPicker.binding(),
        [coordinator, config, chosenProject, showsPicker] {
            TaskPickerView picker{coordinator, chosenProject, TaskPickerView::Presentation::popover};
            // Also called with no task, which clears the selection. The picker never closes
            // itself, so the popover is dismissed here, after the choice is handed over.
            picker.onPick = [config, showsPicker](const std::optional<ExternalTaskReference>& task) {
                config->selectTask(task);
                showsPicker.set(false);
            };
            // Leaving only hides the popover and keeps whatever was selected before.
            picker.onClose = [showsPicker] { showsPicker.set(false); };
            return View(picker);
        },
        Edges::trailing);
}

} // namespace orvane
