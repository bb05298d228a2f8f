/*
 * Shows and edits the daily reminder, with the controller's published settings as the single
 * source. Each control reads the current settings, changes one part of a copy and sends the whole
 * through `save`; the observed value then rebuilds the view. The summary line, the chips and the
 * two presets are all worked out from the same set of weekday numbers, so they agree with each
 * other. Weekdays are numbered from 1 for Sunday to 7 for Saturday, while the chips start with
 * Monday.
 */
#include "ui/settings/FocusReminderSettingsView.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"

#include <memory>
#include <vector>

namespace orvane {

using namespace platform::ui;
using platform::Calendar;
using platform::Date;

namespace {

// The controller takes the four values together, so callers must start from the current settings
// and change just their own part, or they would overwrite the others.
void save(FocusAppController& c, const FocusReminderSettings& s) { c.saveFocusReminderSettings(s.isEnabled, s.hour, s.minute, s.weekdays); }

// `current` means that the chosen days equal the preset exactly. The two presets differ, so at
// most one of the buttons is bold, and neither is for a mixed choice such as Monday and Sunday.
// The handler keeps its own copy of the days.
View presetButton(FocusAppController* c, const char* title, const std::set<std::int64_t>& days, bool current) {
    return Button(Text(title)
                      .font(Font::named(current ? "Figtree-Bold" : "Figtree-Regular", 10))
                      .foreground(current ? OrvanePalette::accentText() : OrvanePalette::textSecondary()),
                  [c, days] { FocusReminderSettingsView::applyReminderWeekdayPreset(*c, days); })
        .buttonStyle(ButtonStyle::plain())
        .accessibilityValue(current ? "Selected" : "Not selected");
}

// The selected state is shown by a check mark, weight and color, and is also given to assistive
// technology as a value and a trait. The full day name serves as the label there, since the chip
// prints only the short one.
View weekdayChip(FocusAppController* c, const FocusReminderSettingsView::Weekday& day, bool selected) {
    View label = HStack(VerticalAlignment::center, 4, {
                                                          selected ? Image::symbol("checkmark").font(Font::system(8, FontWeight::semibold)) : View(),
                                                          Text(day.shortName),
                                                      })
                     .font(Font::named(selected ? "Figtree-SemiBold" : "Figtree-Regular", 11))
                     .foreground(selected ? OrvanePalette::heading() : OrvanePalette::textSecondary())
                     .frame({.maxWidth = infinity, .minHeight = 32})
                     .background(RoundedRectangle(8).fill(selected ? OrvanePalette::selectionFill() : OrvanePalette::fieldFill()))
                     .overlay(RoundedRectangle(8).stroke(selected ? OrvanePalette::selectionBorder() : OrvanePalette::border(), 1))
                     .contentShape(RoundedRectangle(8));
    View chip = Button(label, [c, number = day.number] { FocusReminderSettingsView::toggleReminderWeekday(*c, number); })
                    .buttonStyle(ButtonStyle::plain())
                    .accessibilityLabel(day.fullName)
                    .accessibilityValue(selected ? "Selected" : "Not selected")
                    // Each day is on or off by itself.
                    .accessibilityAddTraits(AccessibilityTrait::toggle);
    return selected ? chip.accessibilityAddTraits(AccessibilityTrait::selected) : chip;
}

} // namespace

// The order of this list is the order of the chips and of the days in the summary. The numbers are
// what the settings store, so Sunday comes last here although its number is 1.
const std::array<FocusReminderSettingsView::Weekday, 7>& FocusReminderSettingsView::reminderWeekdayOptions() {
    static const std::array<Weekday, 7> options{{
        {2, "Mon", "Monday"},
        {3, "Tue", "Tuesday"},
        {4, "Wed", "Wednesday"},
        {5, "Thu", "Thursday"},
        {6, "Fri", "Friday"},
        {7, "Sat", "Saturday"},
        {1, "Sun", "Sunday"},
    }};
    return options;
}

const std::set<std::int64_t>& FocusReminderSettingsView::weekdaysPreset() {
    static const std::set<std::int64_t> days{2, 3, 4, 5, 6};
    return days;
}

const std::set<std::int64_t>& FocusReminderSettingsView::everyDayPreset() {
    static const std::set<std::int64_t> days{1, 2, 3, 4, 5, 6, 7};
    return days;
}

// Puts the stored hour and minute on the day of `now`, because the date picker and the formatter
// need a full date. For 20:15 the result is today at 20:15:00 in the given calendar.
Date FocusReminderSettingsView::reminderTime(const FocusReminderSettings& s, Date now, const Calendar& calendar) {
    platform::DateComponents today = calendar.components(now);
    auto time = calendar.date(today.year, today.month, today.day, static_cast<int>(s.hour), static_cast<int>(s.minute), 0);
    // The calendar may have no date for these parts; the current time is then used so that callers
    // get a usable value.
    return time ? *time : now;
}

// The off state is tested before the empty set, so a reminder that is off with no days chosen
// reads "Reminder is off". The symbol in `body` tests in the same order and has to stay in step.
std::string FocusReminderSettingsView::reminderSummary(const FocusReminderSettings& s, Date now, const Calendar& calendar) {
    if (!s.isEnabled) return "Reminder is off";
    if (s.weekdays.empty()) return "Choose a day for your reminder";
    std::string days;
    if (s.weekdays == weekdaysPreset()) {
        days = "Weekdays";
    } else if (s.weekdays == everyDayPreset()) {
        days = "Every day";
    } else {
        // Walks the option list and not the set, because the set would put Sunday first. The days
        // {1, 2, 4} come out as "Mon, Wed, Sun", with the comma added only once something stands
        // before it.
        for (const Weekday& day : reminderWeekdayOptions()) {
            if (!s.weekdays.contains(day.number)) continue;
            if (!days.empty()) days += ", ";
            days += day.shortName;
        }
    }
    Date time = reminderTime(s, now, calendar);
    // The date style is none, so only the time of day is printed and the day chosen in
    // `reminderTime` does not show.
    return days + " at " + platform::formatWithStyles(time, platform::FormatStyle::none, platform::FormatStyle::shortStyle, {}, calendar);
}

// Only the hour and minute of the picked date are kept. Its day is dropped, since the weekdays
// decide when the reminder applies.
void FocusReminderSettingsView::setReminderTime(FocusAppController& c, Date picked, const Calendar& calendar) {
    FocusReminderSettings s = c.focusReminderSettings().get();
    platform::DateComponents parts = calendar.components(picked);
    s.hour = parts.hour;
    s.minute = parts.minute;
    save(c, s);
}

void FocusReminderSettingsView::toggleReminderWeekday(FocusAppController& c, std::int64_t weekday) {
    FocusReminderSettings s = c.focusReminderSettings().get();
    // `erase` returns how many entries it removed. With {2, 3, 4, 5, 6} and weekday 4 it returns 1
    // and leaves {2, 3, 5, 6}; a second call returns 0, so 4 is inserted again. The last day can
    // be removed too, which leaves the empty set that the summary handles.
    if (!s.weekdays.erase(weekday)) s.weekdays.insert(weekday);
    save(c, s);
}

// Replaces the whole set, so days outside the preset are dropped. The time and the on or off state
// stay as they are.
void FocusReminderSettingsView::applyReminderWeekdayPreset(FocusAppController& c, const std::set<std::int64_t>& weekdays) {
    FocusReminderSettings s = c.focusReminderSettings().get();
    s.weekdays = weekdays;
    save(c, s);
}

View FocusReminderSettingsView::body(Context& context) const {
    FocusAppController* c = controller;
    context.observe(c->focusReminderSettings());
    const FocusReminderSettings& s = c->focusReminderSettings().get();
    // The environment's calendar wins and the user's current one is the fallback. It is held by a
    // shared pointer because the time binding uses it after this function has returned.
    std::shared_ptr<const Calendar> calendar =
        context.environment().calendar ? context.environment().calendar : std::make_shared<const Calendar>(Calendar::current());
    // The binding below keeps this plain pointer, so the clock must live at least as long as the
    // binding.
    const platform::Clock* clock = &context.clock();

    // The setter reads the settings again instead of using `s`, so a time or day changed since
    // this build is not overwritten with an older value.
    Binding<bool> enabled([c] { return c->focusReminderSettings().get().isEnabled; },
                          [c](bool on) {
                              FocusReminderSettings changed = c->focusReminderSettings().get();
                              changed.isEnabled = on;
                              save(*c, changed);
                          });
    // The getter asks the clock on each read, so the picker's date moves on with the day even when
    // the settings have not changed.
    Binding<Date> time([c, calendar, clock] { return reminderTime(c->focusReminderSettings().get(), clock->now(), *calendar); },
                       [c, calendar](Date picked) { setReminderTime(*c, picked, *calendar); });

    std::vector<View> chips;
    for (const Weekday& day : reminderWeekdayOptions()) chips.push_back(weekdayChip(c, day, s.weekdays.contains(day.number)));
    View days = SettingsSection::rowChrome(VStack(HorizontalAlignment::leading, 10, {
        HStack(VerticalAlignment::center, {
                                              Text("Repeat on").font(OrvaneFont::semibold14()),
                                              Spacer(),
                                              presetButton(c, "Weekdays", weekdaysPreset(), s.weekdays == weekdaysPreset()),
                                              Text("/").foreground(OrvanePalette::border()),
                                              presetButton(c, "Every day", everyDayPreset(), s.weekdays == everyDayPreset()),
                                          })
            .font(Font::named("Figtree-Regular", 10)),
        HStack(VerticalAlignment::center, 6, ViewList(std::move(chips))),
    }));
    // The time and the days rest, dimmed, while the reminder is off.
    auto dimmedWhileOff = [on = s.isEnabled](View v) { return v.disabled(!on).opacity(on ? 1 : 0.45); };
    // The row is only disabled and faded, not removed, so the stored time stays visible and comes
    // back into use when the reminder is turned on.
    View timeRow = dimmedWhileOff(SettingsRow{"Time", "Your local time.",
                                              DatePicker("Reminder time", time).labelsHidden().font(Font::named("Figtree-Medium", 13))});

    // Off gives the crossed bell, on without any day gives the minus, and on with at least one day
    // gives the check mark.
    const char* symbol = !s.isEnabled ? "bell.slash" : s.weekdays.empty() ? "minus" : "checkmark";
    View summary = Label(reminderSummary(s, clock->now(), *calendar), symbol).font(OrvaneFont::regular12()).foreground(OrvanePalette::textTertiary());

    return View(SettingsSection{"Daily reminder",
                                "One gentle nudge. No streaks, no pressure.",
                                {},
                                {
                                    SettingsRow{"Focus reminder", "A notification that invites you to start a focus.",
                                                Toggle("Focus reminder", enabled)
                                                    .labelsHidden()
                                                    .toggleStyle(ToggleStyle::switchStyle)
                                                    .tint(OrvanePalette::accentControl())},
                                    timeRow,
                                    dimmedWhileOff(days),
                                    summary,
                                }})
        .foreground(OrvanePalette::textPrimary());
}

} // namespace orvane
