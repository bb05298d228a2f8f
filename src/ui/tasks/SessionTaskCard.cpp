/*
 * Builds the card for the task linked to one session. body() looks up the link in the coordinator,
 * derives one Status and one set of colours, and hands them to the helpers that build the row or
 * question, the hint, the pending line and the next-task offer. Buttons call the coordinator or
 * onSelectTask, and a later build reads what changed. Callbacks hold the bare coordinator pointer,
 * so it has to outlive them. status() fills in the cached task for open and completed only, and
 * the helpers dereference it on that ground.
 */
#include "ui/tasks/SessionTaskCard.h"

#include "platform/foundation/Calendar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "tasks/TaskListAppearance.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/ReminderListBadge.h"
#include "ui/tasks/TaskMetaLine.h"
#include "ui/tasks/TaskStatusCircle.h"
#include "ui/tasks/TaskSyncObservation.h"
#include "ui/tasks/TaskViewFonts.h"

#include <cmath>

namespace orvane {

using platform::ui::Alignment;
using platform::ui::Button;
using platform::ui::ButtonStyle;
using platform::ui::Circle;
using platform::ui::Color;
using platform::ui::Edges;
using platform::ui::FontWeight;
using platform::ui::HorizontalAlignment;
using platform::ui::HStack;
using platform::ui::Image;
using platform::ui::Rectangle;
using platform::ui::RoundedRectangle;
using platform::ui::StrokeStyle;
using platform::ui::TaskToken;
using platform::ui::Text;
using platform::ui::VerticalAlignment;
using platform::ui::View;
using platform::ui::ViewList;
using platform::ui::VStack;
using platform::ui::infinity;
using StatusKind = SessionTaskCard::Status::Kind;

namespace {

// One sentence below a row, wrapped to its full height.
View caption(const std::string& text, const Color& color) {
    // fixedSize(false, true) lets the width follow the offer but takes the full height, so a long
    // sentence wraps instead of being cut off.
    return Text(text).font(taskfonts::regular(11.5)).foreground(color).fixedSize(false, true);
}

// The shape behind the task row and the question.
View onCard(const View& content, const Color& fill, const Color& outline, bool dashed) {
    // The dash pattern, 4 on and 3 off, is set only on request; taskRow asks for it when the task
    // is missing, so that card looks different even before its text is read.
    StrokeStyle line{.lineWidth = 1};
    if (dashed) line.dash = {4, 3};
    return content.padding(14)
        .background(RoundedRectangle(14).fill(fill))
        .overlay(RoundedRectangle(14).stroke(outline, line));
}

// The small "Reopen" and "Use" buttons.
View smallButton(const std::string& title, const Color& text, const Color& fill, std::optional<Color> outline,
                 std::function<void()> action) {
    // The fixed height of 26 comes before the background, so the fill covers the whole button and
    // not just the text.
    View face = Text(title)
                    .font(taskfonts::semibold(12))
                    .foreground(text)
                    .padding(Edges::horizontal, 10)
                    .frame({.height = 26})
                    .background(RoundedRectangle(7).fill(fill));
    // "Use" passes an outline and "Reopen" passes none. The stroke has the same radius of 7 as the
    // fill, so the two edges coincide.
    if (outline) face = face.overlay(RoundedRectangle(7).stroke(*outline, 1));
    // The content shape makes the whole rounded face take the press, including the padding around
    // the title.
    return Button(face.contentShape(RoundedRectangle(7)), std::move(action)).buttonStyle(ButtonStyle::plain());
}

} // namespace

// The lists below fill Colors by position. All eight fields have the same type, so the compiler
// would not notice two swapped values: keep the order of the struct's declaration, and extend both
// tones when a field is added.
SessionTaskCard::Colors SessionTaskCard::colors() const {
    if (tone == Tone::onDark) {
        // The dark tone is one cream at several opacities, which lets the surface beneath show
        // through; only the overdue colour is a hue of its own.
        const Color& cream = OrvanePalette::fixedCream();
        return {cream, cream.opacity(0.68), cream.opacity(0.62), cream.opacity(0.10), cream.opacity(0.14),
                Color::hex("#E8927F"), cream.opacity(0.08), cream.opacity(0.14)};
    }
    // The two button colours are the primary text colour at low opacity, so they follow whatever
    // the palette gives for text.
    const Color& primary = OrvanePalette::textPrimary();
    return {primary, OrvanePalette::textSecondary(), OrvanePalette::textTertiary(), OrvanePalette::fieldFill(),
            OrvanePalette::border(), OrvanePalette::alert(), primary.opacity(0.08), primary.opacity(0.14)};
}

// The order of the tests matters. A cached task is not consulted while the integration is
// disconnected or its list is hidden, so a task still in the cache shows as listHidden once its
// list is switched off, not as open.
SessionTaskCard::Status SessionTaskCard::status(const TaskSyncCoordinator& sync, const ExternalTaskReference& task) {
    const auto& state = sync.state();
    if (!state.isConnected || sync.accessDenied()) return {StatusKind::disconnected, std::nullopt};
    if (!state.listIDs.contains(task.listID)) return {StatusKind::listHidden, std::nullopt};
    // The task travels with the status, so the helpers work on the same copy that decided the kind
    // instead of asking the cache again.
    if (auto cached = sync.cachedTask(task)) return {cached->isCompleted ? StatusKind::completed : StatusKind::open, cached};
    // Reached only when connected with the list shown, so callers may word this as the task being
    // gone from Reminders.
    return {StatusKind::missing, std::nullopt};
}

// Three completed focus sessions of 1500 seconds add up to 4500, and a task in the list "Work"
// without a due date then reads "Work · 3 sessions, 75 min in total". With an empty history the
// sessions part is left out.
std::string SessionTaskCard::summary(const ExternalTaskReference& task) const {
    std::string text = listTitle(*sync, task);
    // The due text needs the cached task, as the stored reference alone is not asked for a date; a
    // task that is not cached or has none simply lacks this part.
    if (auto cached = sync->cachedTask(task); cached && cached->dueDate)
        text += " · " + cached->dueLabel(sync->now(), platform::Calendar::current());
    int sessions = 0;
    double seconds = 0;
    const auto& links = sync->sessionTasks();
    for (const FocusSession& session : history) {
        // Breaks and sessions that were not completed are skipped before the link lookup, so they
        // add neither to the count nor to the minutes.
        if (session.kind != SessionKind::focus || session.status != SessionStatus::completed) continue;
        auto link = links.find(session.id);
        // Any occurrence of the same task counts: a repeating task is one piece of work.
        if (link == links.end() || link->second.taskID != task.taskID || link->second.listID != task.listID) continue;
        ++sessions;
        // A session whose duration is NaN or infinite still counts as a session but adds no time;
        // otherwise one such value would spoil the whole sum.
        if (std::isfinite(session.actualDurationSeconds)) seconds += session.actualDurationSeconds;
    }
    // The sum is tested for finiteness again because finite durations can still add up to
    // infinity, which llround cannot turn into a number of minutes.
    if (sessions > 0) {
        // Halves round away from zero: 90 seconds are 2 minutes.
        long long minutes = std::isfinite(seconds) ? std::llround(seconds / 60) : 0;
        text += " · " + std::to_string(sessions) + (sessions == 1 ? " session, " : " sessions, ") + std::to_string(minutes) +
                " min in total";
    }
    return text;
}

// The answered sessions are a set, so a second answer for the same session leaves it as it is.
// onChange runs after the insertion, so a listener that reads the set finds the answer there.
void SessionTaskCard::answer() const {
    sync->answeredCompletionPrompts.modify([&](std::set<UUID>& answered) { answered.insert(sessionID); });
    if (sync->onChange) sync->onChange();
}

View SessionTaskCard::body(platform::ui::Context& viewContext) const {
    // Observing comes before the early return below, so a card that is empty for now still follows
    // the coordinator.
    observeTaskSync(viewContext, *sync);
    const auto& links = sync->sessionTasks();
    auto link = links.find(sessionID);
    if (link == links.end()) return View();
    // A copy, not a reference into the coordinator's map: the callbacks made below run long after
    // this build, when the map may have changed.
    const ExternalTaskReference task = link->second;
    // Status and colours are worked out once per build, so the row, the hint and the offer cannot
    // disagree about the task.
    const Status current = status(*sync, task);
    const Colors palette = colors();

    std::vector<View> items;
    if (context == Context::running) items.push_back(OrvaneEyebrow{"Working on", palette.eyebrow});
    // The question takes the place of the task row, never both. It needs the completion context as
    // well as the coordinator's consent, so the same session in the history shows the plain row.
    bool asks = context == Context::completion && sync->shouldAskCompletion(sessionID);
    items.push_back(asks ? question(task, palette) : taskRow(task, current, palette));
    // Each optional helper decides for itself whether it applies; an empty result adds no item, so
    // the stack leaves no gap for it.
    if (auto line = hint(current, palette)) items.push_back(*line);
    // The pending change may concern a different task, so the ids are compared first and only the
    // card of the affected task offers the retry.
    if (const auto& pending = sync->state().pending; pending && pending->reference.id() == task.id())
        items.push_back(pendingLine(task, palette));
    // The message is shown as the coordinator holds it and is not matched against this task,
    // unlike the pending change above.
    if (const auto& error = sync->errorMessage())
        items.push_back(Text(*error).font(taskfonts::regular(12)).foreground(palette.muted).fixedSize(false, true));
    if (auto offer = nextTaskOffer(task, current, palette)) items.push_back(*offer);

    // The task action captures the pointer and the task rather than the card, so it does not
    // depend on this struct still existing when it runs.
    TaskSyncCoordinator* coordinator = sync;
    return VStack(HorizontalAlignment::leading, 8, ViewList(std::move(items)))
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        // Read afresh on every appearance and whenever the linked task changes.
        .task(task.id(), [coordinator, task](TaskToken) { coordinator->reloadTask(task); });
}

// The row is made of the leading circle, the title over its status line, an optional "Reopen"
// button and an optional button that opens Reminders. The last two depend on the status, so the
// row is collected in a vector.
View SessionTaskCard::taskRow(const ExternalTaskReference& task, const Status& current, const Colors& palette) const {
    const std::string color = listColorHex(*sync, task.listID);
    const double circleSize = context == Context::running ? 24 : 20;
    TaskSyncCoordinator* coordinator = sync;

    View leading;
    // A known task gets a circle that can be pressed. In the other states there is nothing to
    // complete or reopen, so the circle is a plain picture.
    switch (current.kind) {
    case StatusKind::open:
    case StatusKind::completed: {
        // current.task may be dereferenced here because status() sets it for exactly these two
        // kinds; a Status built by hand must keep to that.
        const bool done = current.task->isCompleted;
        // Two conditions have to hold for the press: the task itself allows this direction, and
        // the coordinator accepts a change to it at the moment. An open task with canComplete
        // false keeps its circle, but disabled.
        const bool canMove = done ? current.task->canReopen : current.task->canComplete;
        leading = Button(View(TaskStatusCircle{color, circleSize, done, false}).contentShape(Circle()),
                         [coordinator, task, done] { coordinator->setCompleted(!done, task); })
                      .buttonStyle(ButtonStyle::plain())
                      .help(done ? "Reopen in Reminders" : "Mark complete in Reminders")
                      .accessibilityLabel(done ? "Reopen " + task.title : "Mark " + task.title + " complete")
                      .disabled(!canMove || !sync->canChange(task));
        break;
    }
    case StatusKind::disconnected:
    case StatusKind::listHidden: leading = View(TaskStatusCircle{color, circleSize, false, false}).opacity(0.5); break;
    case StatusKind::missing: leading = TaskStatusCircle{color, circleSize, false, true}; break;
    }

    // Completed and missing tasks both get the muted title, but only the completed one is struck
    // through, as a missing task was not necessarily done.
    const bool subdued = current.kind == StatusKind::completed || current.kind == StatusKind::missing;
    Text title = Text(task.title)
                     .font(taskfonts::semibold(context == Context::running ? 16 : 15))
                     .foreground(subdued ? palette.muted : palette.primary);
    if (current.kind == StatusKind::completed) title = title.strikethrough(true, palette.muted);

    std::vector<View> row{
        leading,
        VStack(HorizontalAlignment::leading, 3, {View(title).lineLimit(2), statusLine(task, current, palette)})
            .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
    };
    // The button repeats what the ticked circle does, in plainer sight. In the completion context
    // it is left out and the circle alone reopens the task.
    if (current.kind == StatusKind::completed && current.task->canReopen && context != Context::completion)
        row.push_back(smallButton("Reopen", palette.primary, palette.buttonFill, std::nullopt,
                                  [coordinator, task] { coordinator->setCompleted(false, task); })
                          .disabled(!sync->canChange(task)));
    // A missing task has nothing to be opened in Reminders. openApp() is given no task, so the
    // button promises the app and not the item.
    if (current.kind != StatusKind::missing)
        row.push_back(Button(Image::symbol("arrow.up.forward.square")
                                 .font(platform::ui::Font::system(14))
                                 .foreground(palette.muted)
                                 .frame(26, 26)
                                 .contentShape(Rectangle()),
                             [coordinator] { coordinator->provider().openApp(); })
                          .buttonStyle(ButtonStyle::plain())
                          .help("Open in Reminders")
                          .accessibilityLabel("Open in Reminders"));
    return onCard(HStack(VerticalAlignment::top, 12, ViewList(std::move(row))), palette.cardFill, palette.cardOutline,
                  current.kind == StatusKind::missing);
}

// One line under the title per kind of status. Its wording follows the context where the
// consequences differ: a missing task during a running focus also says that the timer goes on.
View SessionTaskCard::statusLine(const ExternalTaskReference& task, const Status& current, const Colors& palette) const {
    switch (current.kind) {
    case StatusKind::completed:
        return HStack(VerticalAlignment::center, 5, {
                                                        ReminderListBadge{listColorHex(*sync, task.listID), 12},
                                                        Text(listTitle(*sync, task) + " · Completed in Reminders")
                                                            .font(taskfonts::regular(11.5))
                                                            .foreground(palette.muted)
                                                            .lineLimit(1),
                                                    });
    case StatusKind::open:
        // Once the question has been answered and the task is still open, this line replaces the
        // usual details. If the task is completed afterwards, the case above takes over.
        if (context == Context::completion && sync->answeredCompletionPrompts().contains(sessionID))
            return caption("Still open · stays selected for your next focus", palette.muted);
        return TaskMetaLine{sync, task, current.task, std::nullopt, true, palette.muted, palette.overdue};
    // The list title stored in the reference is used here, since without a connection there may be
    // no loaded list to take it from.
    case StatusKind::disconnected: return caption("Reminders · " + task.listTitle, palette.muted);
    case StatusKind::listHidden:
        return caption(listTitle(*sync, task) + " is no longer shown at the timer. This session keeps the task.", palette.muted);
    case StatusKind::missing:
        return caption(context == Context::running ? "No longer in Reminders. Your focus keeps running and History keeps the name."
                                                   : "No longer in Reminders. History keeps the name.",
                       palette.muted);
    }
    // Every Kind returns above; this line only gives the function a result for a value outside the
    // enum.
    return View();
}

// Both buttons record the answer first and act second. "Not yet" stays available when the
// coordinator cannot change the task; only "Mark complete" is disabled then.
View SessionTaskCard::question(const ExternalTaskReference& task, const Colors& palette) const {
    TaskSyncCoordinator* coordinator = sync;
    // The whole card is copied into the callbacks, because this struct may be gone by the time a
    // button is pressed. The coordinator behind the pointer is shared, so the answer still reaches
    // it.
    auto card = *this;
    auto notYet = [card, task] {
        card.answer();
        // The same task is chosen for the next focus, unless another one already is.
        if (!card.sync->selectedTask() && card.onSelectTask) card.onSelectTask(task);
    };
    // The answer is recorded before the change is asked for, so the reply counts whatever becomes
    // of the change.
    auto markComplete = [card, coordinator, task] {
        card.answer();
        coordinator->setCompleted(true, task);
    };
    View content = VStack(
        HorizontalAlignment::leading, 12,
        {
            HStack(VerticalAlignment::top, 12,
                   {
                       View(TaskStatusCircle{listColorHex(*sync, task.listID), 20, false, false}).padding(Edges::top, 1),
                       VStack(HorizontalAlignment::leading, 3, {
                                                                   Text("Did you finish " + task.title + "?")
                                                                       .font(taskfonts::semibold(15))
                                                                       .foreground(palette.primary)
                                                                       .fixedSize(false, true),
                                                                   caption(summary(task), palette.muted),
                                                               }),
                   }),
            HStack(VerticalAlignment::center, 8,
                   {
                       Button(View(Text("Not yet")).frame({.maxWidth = infinity}), notYet)
                           .buttonStyle(OrvaneSecondaryButtonStyle{palette.primary, OrvanePrimaryButtonStyle::Size::regular}),
                       Button(View(Text("Mark complete")).frame({.maxWidth = infinity}), markComplete)
                           .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt,
                                                                 OrvanePrimaryButtonStyle::Size::regular})
                           .disabled(!sync->canChange(task)),
                   }),
        });
    return onCard(content.frame({.maxWidth = infinity, .alignment = Alignment::leading()}), palette.cardFill, palette.cardOutline,
                  false);
}

// Only a running focus explains itself. An open task that cannot be completed gets no hint, as it
// would invite a press on a disabled circle.
std::optional<View> SessionTaskCard::hint(const Status& current, const Colors& palette) const {
    if (context != Context::running) return std::nullopt;
    std::string text;
    if (current.kind == StatusKind::completed)
        text = "Done. Your focus keeps running until the timer ends.";
    else if (current.kind == StatusKind::open && current.task->canComplete)
        text = "Tick the circle when the task is done. It never stops the timer.";
    else
        return std::nullopt;
    return View(Text(text).font(taskfonts::regular(12)).foreground(palette.muted).fixedSize(false, true));
}

// The pending change is looked up when "Retry" is pressed, so a press after it has been settled
// does nothing. The button is also disabled while the coordinator is busy.
View SessionTaskCard::pendingLine(const ExternalTaskReference& task, const Colors& palette) const {
    TaskSyncCoordinator* coordinator = sync;
    auto retry = [coordinator, task] {
        // Applies the change as it was asked for, whatever it was.
        if (const auto& pending = coordinator->state().pending) coordinator->setCompleted(pending->completed, task);
    };
    return HStack({
                      Text("Change pending"),
                      Button("Retry", retry).buttonStyle(ButtonStyle::borderless()).tint(palette.muted).disabled(sync->isBusy()),
                  })
        .font(taskfonts::regular(12))
        .foreground(palette.muted);
}

std::optional<View> SessionTaskCard::nextTaskOffer(const ExternalTaskReference& task, const Status& current,
                                                   const Colors& palette) const {
    // Without a way to choose a task the offer would be a dead button, and the history looks back,
    // so neither shows one.
    if (!onSelectTask || context == Context::history) return std::nullopt;
    // After a focus the offer waits until the task is completed. While one is running it appears
    // whatever the status, provided the coordinator names a next task.
    if (context == Context::completion && current.kind != StatusKind::completed) return std::nullopt;
    auto next = sync->nextTask(task);
    if (!next) return std::nullopt;
    auto selected = sync->selectedTask();
    // Ids are compared, so the offer is recognised as selected even when the two references come
    // from different places.
    const bool isSelected = selected && selected->id() == next->id();
    const ExternalTaskReference nextReference = next->reference;

    View choice;
    if (isSelected) {
        choice = View(platform::ui::Label("Selected", "checkmark")).font(taskfonts::semibold(12)).foreground(palette.muted);
    } else {
        // The function and the reference are copied into the button, which keeps the choice at the
        // task that was on display when it was built.
        auto choose = onSelectTask;
        choice = smallButton("Use", palette.primary, palette.buttonFill, palette.buttonOutline,
                             [choose, nextReference] { choose(nextReference); })
                     .accessibilityLabel("Use " + nextReference.title + " for the next focus");
    }
    // One flag picks the wording for both places: a running focus names the list and says when the
    // switch applies, a finished one says that nothing is linked by itself.
    const bool running = context == Context::running;
    return VStack(HorizontalAlignment::leading, 8,
                  {
                      View(OrvaneEyebrow{running ? "Next in " + listTitle(*sync, task) : "For the next focus", palette.eyebrow})
                          .padding(Edges::top, 6),
                      HStack(VerticalAlignment::center, 10,
                             {
                                 TaskStatusCircle{listColorHex(*sync, nextReference.listID), 16, false, false},
                                 VStack(HorizontalAlignment::leading, 2,
                                        {
                                            Text(nextReference.title).font(taskfonts::medium(14)).foreground(palette.primary).lineLimit(1),
                                            TaskMetaLine{sync, nextReference, next, std::nullopt, !running, palette.muted, palette.overdue},
                                        })
                                     .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                                 choice,
                             }),
                      caption(running ? "Switching applies from the next round; this session keeps its task."
                                      : "Nothing is linked until you choose Use.",
                              palette.muted),
                  });
}

} // namespace orvane
