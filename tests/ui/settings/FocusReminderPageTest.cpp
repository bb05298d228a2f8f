// The daily reminder page over the engine, and its summary and time rules.

#include "TimerSettingsFixture.h"

#include "platform/foundation/Calendar.h"
#include "platform/ui/nodes/ImageNode.h"
#include "support/UtcDate.h"
#include "ui/settings/FocusReminderSettingsView.h"

#include <gtest/gtest.h>

namespace focus_reminder_page_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;
using platform::Calendar;

namespace {

// Checks how the stored reminder is worded, turned into a moment and edited. The plain tests hand
// the view's static functions a fixed date and a calendar such as this one, so zone and locale are
// set by the test. The fixture tests launch a controller, save a reminder, drive the page over it,
// then tap controls and compare the controller's settings with what the page shows. Weekdays are
// numbers from 1 for Sunday to 7 for Saturday, as the expected summaries show.
const Calendar newYork("America/New_York", 0, "en_US");

// Takes the days before the time so that most cases can leave 9:00 to the defaults; the record
// itself holds hour and minute ahead of the days.
FocusReminderSettings reminder(bool on, std::set<std::int64_t> days, std::int64_t hour = 9, std::int64_t minute = 0) {
    return FocusReminderSettings{on, hour, minute, std::move(days)};
}

// page() reuses a controller the test has already launched, so settings saved beforehand are what
// the view first shows; it launches one only where there is none.
struct ReminderPage : TimerSettingsFixture {
    std::unique_ptr<ViewDriver> page() { return drive(FocusReminderSettingsView{controller ? controller.get() : &launch()}, {640, 420}); }

    // The symbol drawn in front of a label's text.
    static std::string symbolOf(ViewDriver& d, std::string_view text) {
        // Searches under the label's parent, since the symbol is a neighbour of the text and not
        // part of it. With no symbol there the result is an empty string, so a comparison fails
        // instead of dereferencing nothing.
        auto symbol = d.text(text).parent().find([](const Node& n) { return n.kind() == NodeKind::symbol; });
        return symbol ? dynamic_cast<const SymbolNode&>(symbol.node()).name() : "";
    }
    // Compares the whole font, so bold at a size other than 10 counts as not bold.
    static bool isBold(ViewDriver& d, std::string_view preset) { return d.text(preset).font() == Font::named("Figtree-Bold", 10); }
};

} // namespace

TEST(FocusReminderSummary, ReadsTheReminderInOneLine) {
    // 10:00 in New York. The summaries still say 9:00 AM or 7:30 AM, because their time comes from
    // the settings and not from this moment.
    platform::Date now = utc(2026, 3, 2, 15);
    struct Case {
        FocusReminderSettings settings;
        const char* summary;
    };
    // Off wins over chosen days, and an empty set asks for a day. Only exactly 2 to 6 becomes
    // "Weekdays": adding 7 lists all six names. Lists run from Monday to Sunday, so {2, 4, 1}
    // reads Mon, Wed, Sun although Sunday has the lowest number.
    const Case cases[] = {
        {reminder(false, {2, 4}, 7, 30), "Reminder is off"},
        {reminder(true, {}), "Choose a day for your reminder"},
        {reminder(true, {2, 3, 4, 5, 6}), "Weekdays at 9:00 AM"},
        {reminder(true, {2, 3, 4, 5, 6, 7}), "Mon, Tue, Wed, Thu, Fri, Sat at 9:00 AM"},
        {reminder(true, {1, 2, 3, 4, 5, 6, 7}, 18, 5), "Every day at 6:05 PM"},
        {reminder(true, {2, 4, 1}, 7, 30), "Mon, Wed, Sun at 7:30 AM"},
        {reminder(true, {1, 2}), "Mon, Sun at 9:00 AM"},
    };
    for (const Case& c : cases) EXPECT_EQ(FocusReminderSettingsView::reminderSummary(c.settings, now, newYork), c.summary);
    // The locale's own short time.
    Calendar berlin("Europe/Berlin", 0, "de_DE");
    // Only the time follows the locale: 07:30 on a 24-hour clock, while the day keeps its English
    // short name.
    EXPECT_EQ(FocusReminderSettingsView::reminderSummary(reminder(true, {2}, 7, 30), now, berlin), "Mon at 07:30");
}

TEST(FocusReminderTime, IsTodayAtTheStoredTimeAndSkipsAClockGap) {
    // On 8 March 2026 New York's clocks jump from 2:00 to 3:00.
    platform::Date gapDay = utc(2026, 3, 8, 17);
    // 2:30 does not exist that day, so the result is the first moment after the gap: 3:00 at
    // UTC-4, which is 7:00 UTC. The day is a Sunday and the reminder is set for Monday, so the
    // chosen days play no part.
    EXPECT_EQ(FocusReminderSettingsView::reminderTime(reminder(true, {2}, 2, 30), gapDay, newYork), utc(2026, 3, 8, 7, 0));
    EXPECT_EQ(FocusReminderSettingsView::reminderTime(reminder(true, {2}, 7, 30), gapDay, newYork), utc(2026, 3, 8, 11, 30));
    // On 1 November 1:30 happens twice: the first counts.
    EXPECT_EQ(FocusReminderSettingsView::reminderTime(reminder(true, {2}, 1, 30), utc(2026, 11, 1, 17), newYork), utc(2026, 11, 1, 5, 30));
}

TEST_F(ReminderPage, AChosenTimeChangesOnlyTheHourAndMinute) {
    auto& c = launch();
    c.saveFocusReminderSettings(true, 9, 0, {2, 6});
    FocusReminderSettingsView::setReminderTime(c, utc(2026, 3, 2, 19, 45, 37), newYork);   // 14:45:37 in New York
    // 19:45 UTC less five hours is 14:45. The 37 seconds are dropped, and the switch and the days
    // stay as saved.
    EXPECT_EQ(c.focusReminderSettings().get(), reminder(true, {2, 6}, 14, 45));
}

TEST_F(ReminderPage, OffDimsEverythingButTheSwitchAndKeepsWhatIsStored) {
    auto& c = launch();
    c.saveFocusReminderSettings(false, 7, 30, {2, 4});
    auto d = page();
    EXPECT_TRUE(d->text("Reminder is off"));
    EXPECT_EQ(symbolOf(*d, "Reminder is off"), "bell.slash");
    // The group rests at 0.45; its plain buttons dim themselves once more while disabled.
    EXPECT_DOUBLE_EQ(d->label("Reminder time").opacity(), 0.45);
    for (const char* label : {"Reminder time", "Monday", "Weekdays"}) {
        EXPECT_FALSE(d->label(label).isEnabled()) << label;
        // An upper bound rather than equality, because the buttons that dim themselves end up
        // below the group's 0.45.
        EXPECT_LE(d->label(label).opacity(), 0.45) << label;
    }
    // A disabled chip must swallow the tap: Monday is stored, so a tap that got through would
    // remove it.
    d->tap(d->label("Monday"));
    EXPECT_EQ(c.focusReminderSettings().get().weekdays, (std::set<std::int64_t>{2, 4}));

    d->tap(toggle(*d, "Focus reminder"));
    d->advance(1);   // the switch animates what its change brings
    EXPECT_EQ(c.focusReminderSettings().get(), reminder(true, {2, 4}, 7, 30));
    for (const char* label : {"Reminder time", "Monday", "Weekdays"}) {
        EXPECT_TRUE(d->label(label).isEnabled()) << label;
        EXPECT_DOUBLE_EQ(d->label(label).opacity(), 1) << label;
    }
    EXPECT_TRUE(d->text("Mon, Wed at 7:30 AM"));
    EXPECT_EQ(symbolOf(*d, "Mon, Wed at 7:30 AM"), "checkmark");
    d->tap(toggle(*d, "Focus reminder"));
    // Switching off clears only the flag; days and time stay stored for the next time it is
    // switched on.
    EXPECT_EQ(c.focusReminderSettings().get(), reminder(false, {2, 4}, 7, 30));
}

TEST_F(ReminderPage, ChipsAndPresetsChooseTheDays) {
    auto& c = launch();
    c.saveFocusReminderSettings(true, 9, 0, {3});
    auto d = page();
    // Deselecting the only day leaves none, and no reminder is scheduled.
    d->tap(d->label("Tuesday"));
    d->update();
    EXPECT_EQ(c.focusReminderSettings().get(), reminder(true, {}));
    // The change is passed on even with no day left: the latest recorded call carries the empty
    // set.
    EXPECT_TRUE(reminderCalls.back().settings.weekdays.empty());
    EXPECT_EQ(symbolOf(*d, "Choose a day for your reminder"), "minus");

    d->tap(d->text("Weekdays"));
    d->update();
    // A preset replaces the whole set, here an empty one.
    EXPECT_EQ(c.focusReminderSettings().get().weekdays, (std::set<std::int64_t>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(isBold(*d, "Weekdays"));
    EXPECT_FALSE(isBold(*d, "Every day"));
    EXPECT_EQ(d->accessibilityElement("Weekdays").value, "Selected");
    AccessibilityElement friday = d->accessibilityElement("Friday");
    EXPECT_EQ(friday.value, "Selected");
    EXPECT_TRUE(friday.has(AccessibilityTrait::selected));
    EXPECT_EQ(d->accessibilityElement("Saturday").value, "Not selected");

    d->tap(d->label("Saturday"));
    d->update();
    EXPECT_TRUE(d->text("Mon, Tue, Wed, Thu, Fri, Sat at 9:00 AM"));
    // Six days match neither preset, so adding Saturday takes the bold from "Weekdays".
    EXPECT_FALSE(isBold(*d, "Weekdays"));
    d->tap(d->text("Every day"));
    d->update();
    EXPECT_TRUE(isBold(*d, "Every day"));
    EXPECT_TRUE(d->text("Every day at 9:00 AM"));
}

} // namespace focus_reminder_page_test
