/*
 * Draws the task picker anew on each pass from two sources: the coordinator behind `sync`, which
 * must be set because it is dereferenced unchecked, and a small view state holding search, scope
 * and highlight. The body takes one snapshot of that state and passes it to the builders for
 * reading, together with the live handle their handlers write through. A handler's change to the
 * state leads to a new drawing, where the rules work out the chips, groups and messages again.
 * Picks and the wish to leave go out through the two callbacks, so nothing here alters the
 * selection.
 */
#include "ui/tasks/TaskPickerView.h"

#include "platform/display/InputEvent.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "tasks/TaskListAppearance.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/QuickPanelIconButton.h"
#include "ui/tasks/ReminderListBadge.h"
#include "ui/tasks/RemindersUpdatedText.h"
#include "ui/tasks/TaskMetaLine.h"
#include "ui/tasks/TaskStatusCircle.h"
#include "ui/tasks/TaskSyncObservation.h"
#include "ui/tasks/TaskViewFonts.h"

namespace orvane {

using namespace platform::ui;
namespace keys = platform::display::keys;
using ScopeKind = TaskPickerView::Scope::Kind;

namespace {

// Only the height is fixed, so the line stretches to the width it is offered, both as a row of the
// column and as the footer's overlay.
View hairline() { return Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}); }

} // namespace

View TaskPickerView::body(Context& context) const {
    // Subscribes this view to the coordinator; without it the refresh started below could finish
    // and the list would stay as first drawn.
    observeTaskSync(context, *sync);
    auto view = context.state(ViewState{});
    // Focus lives outside the view state because the text field wants a plain bool to bind to.
    auto searchFocused = context.state(false);
    // One snapshot serves the whole drawing, so header, chips and list agree with each other.
    // Handlers run later and must go through `view`, since this copy is stale by then.
    const ViewState current = *view;
    const bool popover = presentation == Presentation::popover;
    // Counted before the search is applied, so typing does not change it: with 12 tasks in scope
    // and 3 matches, both the prompt and the title still say 12.
    const std::size_t scopedCount = scopedTasks(current).size();

    // The picker's rules work on a copy of the state; the result is written back in one go.
    auto apply = [view](auto change) { view.modify(change); };
    // Handlers outlive this call, so they hold a copy of the picker instead of `this`. The copy
    // shares the coordinator by pointer, which therefore has to outlive them too.
    TaskPickerView picker = *this;
    // Typing replaces the search text and nothing else. The highlight may then name a task that is
    // no longer listed, a case moveHighlight has to cope with.
    Binding<std::string> search([view] { return view->search; },
                                [view](std::string text) { view.modify([&](ViewState& s) { s.search = std::move(text); }); });
    // The prompt reads "Search 1 open task" for one and "Search 0 open tasks" for none. The
    // accessibility label stays fixed, so the field keeps one spoken name while the count changes.
    // Return picks from the live state, not from the snapshot.
    View field = TextField("Search " + std::to_string(scopedCount) + " open " + (scopedCount == 1 ? "task" : "tasks"), search)
                     .textFieldStyle(TextFieldStyle::plain)
                     .font(taskfonts::regular(14))
                     .accessibilityLabel("Search tasks")
                     .focused(searchFocused.binding())
                     .onSubmit([picker, view] { picker.chooseHighlighted(*view); })
                     // The arrows move the highlight and never the caret.
                     .onKeyPreview([picker, apply](const KeyEvent& key) {
                         // Returning false lets the key go on to the text field, which still needs
                         // letters, Return and the sideways arrows; returning true uses it up.
                         if (key.keysym != keys::down && key.keysym != keys::up) return false;
                         int delta = key.keysym == keys::down ? 1 : -1;
                         // The rule is a const method that edits the state it is given, so it runs
                         // inside `apply` and its result lands in a single write.
                         apply([&](ViewState& s) { picker.moveHighlight(s, delta); });
                         return true;
                     });
    std::vector<View> searchRow{
        Image::symbol("magnifyingglass").font(Font::system(12, FontWeight::medium)).foreground(OrvanePalette::textTertiary()),
        field,
    };
    // Tests the text as typed, not trimmed, so a single space is enough to bring up the clear
    // button.
    if (!current.search.empty())
        searchRow.push_back(Button(Image::symbol("xmark.circle.fill").foreground(OrvanePalette::textTertiary()),
                                   [apply] { apply([](ViewState& s) { clearSearch(s); }); })
                                .buttonStyle(ButtonStyle::plain())
                                .accessibilityLabel("Clear search"));
    // The order of the modifiers matters: the first padding lies inside the box, while those after
    // the background and the border become its outer margin.
    View searchBox = HStack(VerticalAlignment::center, 8, ViewList(std::move(searchRow)))
                         .padding(Edges::horizontal, 12)
                         .frame({.height = 36})
                         .background(RoundedRectangle(10).fill(OrvanePalette::surfaceRaised()))
                         .overlay(RoundedRectangle(10).stroke(OrvanePalette::border(), 1))
                         .padding(Edges::horizontal, 12)
                         .padding(Edges::bottom, 10);

    View area;
    // There is no default case: a new Content value needs its own case here, or `area` stays an
    // empty view.
    switch (content(current)) {
    case Content::noOpenTasks: area = noOpenTasks(); break;
    case Content::noMatch: area = noMatch(current, view); break;
    case Content::list: area = taskList(current, view); break;
    }

    // The content area takes all the height left over, which keeps the footer at the bottom for a
    // short list and for both messages.
    View column = VStack(HorizontalAlignment::leading, 0, {
                                                              header(current, scopedCount),
                                                              searchBox,
                                                              chipStrip(current, view),
                                                              hairline(),
                                                              area.frame({.maxWidth = infinity, .maxHeight = infinity}),
                                                              footer(),
                                                          });
    // The popover gets its fixed size here; in the panel the column has no size of its own and
    // fills what the presenter gives it.
    if (popover) column = column.frame(380, 560);
    auto closing = onClose;
    TaskSyncCoordinator* coordinator = sync;
    // Font and ink set here are defaults for children that name none. On appearing, the search
    // field takes focus, so the arrows and Return work without a click, and a refresh starts;
    // whatever it publishes comes back through the observation at the top.
    return column.frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()})
        .font(taskfonts::regular(13))
        .foreground(OrvanePalette::textPrimary())
        .background(Rectangle().fill(OrvanePalette::surface()))
        .onExitCommand([closing] {
            // Calling an empty std::function throws, and a presenter may leave the callback unset.
            if (closing) closing();
        })
        .onAppear([searchFocused] { searchFocused.set(true); })
        .task([coordinator](TaskToken) { coordinator->refresh(); })
        .modifier(OrvaneAppearanceModifier{});
}

// The count is passed in so that it cannot differ from the one in the search prompt. The
// presentation changes only the button's symbol and label; either way it calls `onClose`.
View TaskPickerView::header(const ViewState& state, std::size_t scopedCount) const {
    const bool popover = presentation == Presentation::popover;
    auto closing = onClose;
    // The title is held to one line with a gap of at least 8 before the count, so a long list name
    // cannot wrap and make the header taller. Digits of equal width keep the count steady as it
    // changes.
    return VStack(HorizontalAlignment::leading, 4,
                  {
                      HStack(VerticalAlignment::center, 10,
                             {
                                 QuickPanelIconButton{popover ? "xmark" : "chevron.left", popover ? "Close" : "Back to timer", false,
                                                      [closing] {
                                                          if (closing) closing();
                                                      }},
                                 Spacer(),
                                 HStack(6, {ReminderListBadge{std::nullopt, 16}, Text("From Reminders")})
                                     .font(taskfonts::regular(12))
                                     .foreground(OrvanePalette::textSecondary()),
                             }),
                      HStack(VerticalAlignment::firstTextBaseline, 0,
                             {
                                 Text(scopeTitle(state)).lineLimit(1),
                                 Spacer(8),
                                 Text(std::to_string(scopedCount)).monospacedDigit(),
                             })
                          .font(taskfonts::bold(24))
                          .padding(Edges::horizontal, 4),
                  })
        .padding(EdgeInsets{14, 12, 10, 12});
}

View TaskPickerView::chipStrip(const ViewState& state, const State<ViewState>& view) const {
    std::vector<View> chips;
    // The chips are worked out from the snapshot, so the selected one reflects the scope in force
    // for this drawing.
    for (const ScopeChip& chip : scopeChips(state)) {
        std::vector<View> label;
        // Project and list chips must carry a colour, because it is dereferenced unchecked in both
        // branches. An "All lists" chip has none and gets no dot.
        if (chip.scope.kind == ScopeKind::project)
            label.push_back(ProjectDot{*chip.colorHex, 8});
        else if (chip.scope.kind == ScopeKind::list)
            label.push_back(Circle().fill(colorFromHex(*chip.colorHex)).frame(8, 8));
        // Tests whether a count is present, not whether it is above zero: a list named Home with a
        // count of 0 reads "Home 0", while a chip without a count shows its bare title.
        label.push_back(Text(chip.openCount ? chip.title + " " + std::to_string(*chip.openCount) : chip.title));
        const Color& ink = chip.isSelected ? OrvanePalette::surface() : OrvanePalette::textPrimary();
        // A selected chip swaps ink and fill, and its border turns clear. The content shape makes
        // the padding around the text clickable as well.
        View face = HStack(VerticalAlignment::center, 6, ViewList(std::move(label)))
                        .font(taskfonts::semibold(12))
                        .foreground(ink)
                        .lineLimit(1)
                        .padding(Edges::horizontal, 10)
                        .frame({.height = 28})
                        .background(RoundedRectangle(8).fill(chip.isSelected ? OrvanePalette::textPrimary() : OrvanePalette::surface()))
                        .overlay(RoundedRectangle(8).stroke(chip.isSelected ? Color::clear() : OrvanePalette::border(), 1))
                        .contentShape(RoundedRectangle(8));
        // `chip` refers into a vector that is gone after the loop, so the handler needs its own
        // copy of the scope.
        Scope scope = chip.scope;
        View button = Button(face, [view, scope] { view.modify([&](ViewState& s) { selectScope(s, scope); }); })
                          .buttonStyle(ButtonStyle::plain());
        // The swapped colours mean nothing to a screen reader; the trait carries the same fact.
        if (chip.isSelected) button = button.accessibilityAddTraits(AccessibilityTrait::selected);
        chips.push_back(button);
    }
    // Chips that do not fit scroll sideways, so a long row of lists never widens the picker.
    return ScrollView(Axis::horizontal, HStack(VerticalAlignment::center, 6, ViewList(std::move(chips))).padding(Edges::horizontal, 12))
        .scrollIndicators(ScrollIndicatorVisibility::hidden)
        .fixedSize(false, true)   // as tall as its chips, not as the panel
        .padding(Edges::bottom, 8);
}

// Flattens the groups into one run of views, each heading followed by its rows, so the lazy stack
// can build them one at a time and every row can be scrolled to by its own id.
View TaskPickerView::taskList(const ViewState& state, const State<ViewState>& view) const {
    std::vector<View> sections;
    for (const Group& group : groups(state)) {
        View heading;
        // The colour tells the two kinds of group apart: present for a list, absent for an
        // urgency.
        if (group.colorHex) {
            heading = HStack(VerticalAlignment::center, 8,
                             {
                                 ReminderListBadge{group.colorHex, 20},
                                 Text(group.title).font(taskfonts::bold(15)),
                                 Spacer(4),
                                 Text(std::to_string(group.tasks.size()))
                                     .font(taskfonts::semibold(13))
                                     .foreground(OrvanePalette::textSecondary()),
                             });
        } else {
            // Urgency headings are set as small spaced capitals without a count; the overdue one
            // alone takes the alert colour.
            heading = Text(platform::text::uppercased(group.title))
                          .font(taskfonts::semibold(11))
                          .tracking(1.2)
                          .foreground(group.isOverdue ? OrvanePalette::alert() : OrvanePalette::textTertiary());
        }
        // The prefix keeps heading ids apart from the task ids used in the same scroll view: a
        // group "today" becomes "group:today", while rows use the bare task id.
        sections.push_back(heading.padding(EdgeInsets{12, 16, 4, 16}).accessibilityAddTraits(AccessibilityTrait::header).id(ViewID("group:" + group.id)));
        // Rows of a list group leave the list out; rows by urgency name theirs.
        for (const auto& task : group.tasks) sections.push_back(taskRow(task, !group.colorHex, state, view).id(ViewID(task.id())));
    }
    // Copied because the reader's closure may run after `state`, a reference to the caller's
    // snapshot, has gone.
    std::optional<std::string> highlighted = state.highlighted;
    return ScrollViewReader([sections, highlighted](ScrollViewProxy proxy) {
        return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, ViewList(sections)).padding(Edges::bottom, 8))
            .onChange(highlighted, [proxy](const std::optional<std::string>&, const std::optional<std::string>& now) {
                // When the highlight is cleared, as a chip does, there is nothing to scroll to and
                // the list stays where it is.
                if (!now) return;
                // The id has to be built just as the row's was, from the bare task id, or the
                // scroll finds no target.
                withAnimation(Animation::easeOut(0.12), [&] { proxy.scrollTo(ViewID(*now)); });
            });
    });
}

View TaskPickerView::taskRow(const ExternalTask& task, bool showsList, const ViewState& state, const State<ViewState>& view) const {
    // Selected and highlighted are separate: the selection belongs to the coordinator and is the
    // task already chosen, while the highlight belongs to this picker and marks what Return would
    // take.
    auto selected = sync->selectedTask();
    const bool isSelected = selected && selected->id() == task.id();
    // An empty highlight compares unequal to any id, so no check is needed first.
    const bool isHighlighted = state.highlighted == task.id();
    // The row aligns to the top because a title may take two lines; the small offset moves the
    // circle down towards the first line. Both flags are false, which leaves the plain outline in
    // the list's colour.
    std::vector<View> items{
        View(TaskStatusCircle{listColorHex(*sync, task.reference.listID), 18, false, false}).offset(0, 1),
        VStack(HorizontalAlignment::leading, 2,
               {
                   Text(task.reference.title)
                       .font(isSelected ? taskfonts::semibold(14) : taskfonts::regular(14))
                       .lineLimit(2)
                       .multilineTextAlignment(TextAlignment::leading),
                   TaskMetaLine{sync, task.reference, task, std::nullopt, showsList, OrvanePalette::textSecondary(), OrvanePalette::coral()},
               })
            .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
    };
    if (isSelected)
        items.push_back(Image::symbol("checkmark").font(Font::system(12, FontWeight::bold)).foreground(OrvanePalette::accentControl()).offset(0, 2));
    // Selection wins over the highlight, so a row that is both shows only the selection fill.
    Color fill = isSelected ? OrvanePalette::selectionFill() : isHighlighted ? OrvanePalette::textPrimary().opacity(0.06) : Color::clear();
    // The content shape covers the whole padded row, so clicks in the gaps between circle, text
    // and check mark count too.
    View label = HStack(VerticalAlignment::top, 12, ViewList(std::move(items)))
                     .padding(EdgeInsets{8, 10, 8, 10})
                     .background(RoundedRectangle(10).fill(fill))
                     .contentShape(RoundedRectangle(10));
    auto pick = onPick;
    const ExternalTaskReference reference = task.reference;
    const std::string due = task.dueLabel(sync->now(), platform::Calendar::current());
    // The press only hands the reference to the presenter. The spoken label joins title, due text
    // and list title, and names the list even where the row leaves it out.
    View row = Button(label, [pick, reference] {
                   if (pick) pick(reference);
               })
                   .buttonStyle(ButtonStyle::plain())
                   .accessibilityLabel(reference.title + ", " + due + ", " + listTitle(*sync, reference))
                   .onHover([view, task](bool hovering) { view.modify([&](ViewState& s) { rowHovered(s, hovering, task); }); })
                   .padding(Edges::horizontal, 6);
    if (isSelected) row = row.accessibilityAddTraits(AccessibilityTrait::selected);
    return row;
}

View TaskPickerView::noMatch(const ViewState& state, const State<ViewState>& view) const {
    // With an empty search the scope itself holds no open task; otherwise the search is quoted
    // back exactly as typed, in curly quotes.
    std::vector<View> lines{
        Text(state.search.empty() ? "No open tasks here" : "No open task matches \u201C" + state.search + "\u201D")
            .font(taskfonts::semibold(14))
            .multilineTextAlignment(TextAlignment::center)
            .fixedSize(false, true),
    };
    // Asks for the scope in force, not the stored choice, which may be unset. With no choice made
    // and a project whose linked lists are shown, the project scope applies, so the way out to all
    // lists is offered; with all lists in force it would change nothing.
    if (effectiveScope(state).kind != ScopeKind::all)
        lines.push_back(HStack(VerticalAlignment::center, 4,
                               {
                                   Text("Searching " + scopeTitle(state) + "."),
                                   Button(Text("Show all lists").fontWeight(FontWeight::semibold).foreground(OrvanePalette::accentText()),
                                          [view] { view.modify([](ViewState& s) { showAllLists(s); }); })
                                       .buttonStyle(ButtonStyle::plain()),
                               })
                            .font(taskfonts::regular(13))
                            .foreground(OrvanePalette::textSecondary()));
    return VStack(HorizontalAlignment::center, 6, ViewList(std::move(lines))).padding(24).frame({.maxWidth = infinity, .maxHeight = infinity});
}

// Takes no view state, because this message holds whatever the search and scope are.
View TaskPickerView::noOpenTasks() const {
    TaskSyncCoordinator* coordinator = sync;
    return VStack(HorizontalAlignment::center, 8,
                  {
                      Image::symbol("checkmark.circle").font(Font::system(26)).foreground(OrvanePalette::accentControl()),
                      Text("No open tasks in your lists").font(taskfonts::semibold(14)),
                      Text("Focus without a task, or add one in Reminders.")
                          .font(taskfonts::regular(13))
                          .foreground(OrvanePalette::textSecondary())
                          .fixedSize(false, true),
                      Button("Open Reminders", [coordinator] { coordinator->provider().openApp(); })
                          .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact})
                          .padding(Edges::top, 4),
                  })
        .multilineTextAlignment(TextAlignment::center)
        .padding(24)
        .frame({.maxWidth = infinity, .maxHeight = infinity});
}

// Shown under all three kinds of content, so starting without a task stays possible even when
// nothing is listed.
View TaskPickerView::footer() const {
    auto pick = onPick;
    std::vector<View> rows{
        HStack(VerticalAlignment::center, 0,
               {
                   Text("\u2191 \u2193 move \u00B7 Enter choose \u00B7 esc back"),
                   Spacer(8),
                   RemindersUpdatedText{sync->state().refreshedAt},
               })
            .font(taskfonts::regular(11))
            .foreground(OrvanePalette::textSecondary()),
    };
    // The error sits between the key hints and the button. It wraps to its full height, and the
    // content area above gives up the space.
    if (const auto& error = sync->errorMessage())
        rows.push_back(Text(*error)
                           .font(taskfonts::regular(12))
                           .foreground(OrvanePalette::textSecondary())
                           .fixedSize(false, true)
                           .frame({.maxWidth = infinity, .alignment = Alignment::leading()}));
    // Passing no task is a choice in its own right and goes through `onPick`; leaving without
    // choosing goes through `onClose`.
    rows.push_back(Button(View(Text("Focus without a task")).frame({.maxWidth = infinity}),
                          [pick] {
                              if (pick) pick(std::nullopt);
                          })
                       .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::regular}));
    // The line is laid over the top edge instead of being stacked, so it adds nothing to the
    // footer's height.
    return VStack(HorizontalAlignment::center, 10, ViewList(std::move(rows)))
        .padding(EdgeInsets{10, 12, 12, 12})
        .frame({.maxWidth = infinity})
        .background(Rectangle().fill(OrvanePalette::surfaceRaised().opacity(0.45)))
        .overlay(hairline(), Alignment::top());
}

} // namespace orvane
