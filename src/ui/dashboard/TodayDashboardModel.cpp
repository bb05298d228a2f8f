// The Today page's derivations: figures, sentences, lists and geometry, without any drawing.

#include "ui/dashboard/TodayDashboardView.h"

#include "model/projects/ProjectLookup.h"
#include "model/species/TreeSpecies.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "session/FocusAppController.h"
#include "session/SessionKindTitle.h"
#include "session/TimerStartConfiguration.h"
#include "stats/history/SessionExplorerSupport.h"
#include "stats/metrics/WorldObjectLookups.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/theme/ForestTheme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace orvane {

namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

// One decimal with a point, whatever the process locale says.
std::string oneDecimal(double value) {
    // The fixed format with one digit rounds 175 / 60 to "2.9". A value too long for 64 characters
    // makes to_chars report an error, and the text is then "0.0".
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.0");
}

} // namespace

// ---- The day of one rebuild.

std::vector<const FocusSession*> TodayDashboardView::Today::completed() const {
    // The pointers refer to elements of this day's own sessions, in their order, so they last only
    // until the day is rebuilt or its sessions change.
    std::vector<const FocusSession*> list;
    for (const auto& session : sessions)
        if (session.status == SessionStatus::completed) list.push_back(&session);
    return list;
}

std::vector<const FocusSession*> TodayDashboardView::Today::cancelled() const {
    std::vector<const FocusSession*> list;
    for (const auto& session : sessions)
        if (session.status == SessionStatus::cancelled) list.push_back(&session);
    return list;
}

// Narrows the day's session-made objects to those naming this session and leaves the choice among
// them to the lookup. The candidates are elements of createdFromSessions, not of the live world
// state, so a rebuild of the day invalidates them.
const WorldObject* TodayDashboardView::Today::grownBy(const FocusSession& session) const {
    std::vector<const WorldObject*> candidates;
    for (const auto& object : createdFromSessions)
        if (object.createdFromSessionId == session.id) candidates.push_back(&object);
    return worldObjectGrownBySession(&session, candidates);
}

// Works with two calendars: the summary and the session list follow the process's current one,
// while pageDay and the grown objects follow the view's own through dayBounds. keptToday compares
// both day intervals for that reason.
TodayDashboardView::Today TodayDashboardView::today(Date now) const {
    const platform::Calendar current = platform::Calendar::current();
    const auto& history = controller.sessionHistory().get();
    Today day;
    day.now = now;
    day.summary = todayFocusSummary(history, controller.worldState().get().objects, now, current);
    day.sessions = focusSessionsOfDay(history, now, current);
    day.pageDay = dayBounds(now);
    day.grownObjects = todaysGrownObjects(day.pageDay);
    // The ids are sorted because binary_search needs them in order; each world object then costs
    // one short search instead of a pass over the day's sessions. Matching objects are copied, so
    // the day does not point into the world state.
    std::vector<UUID> ids;
    for (const auto& session : day.sessions) ids.push_back(session.id);
    std::sort(ids.begin(), ids.end());
    for (const auto& object : controller.worldState().get().objects)
        if (std::binary_search(ids.begin(), ids.end(), object.createdFromSessionId)) day.createdFromSessions.push_back(object);
    return day;
}

// Rebuilds the day only when the history, the world or either day interval has changed, the last
// of which covers midnight and a calendar change. Anything new that today() reads needs its own
// check here, or the page would show old figures. The returned reference belongs to kept.
const TodayDashboardView::Today& TodayDashboardView::keptToday(Kept& kept, Date now) const {
    const auto& history = controller.sessionHistory();
    const auto& world = controller.worldState();
    const platform::DateInterval currentDay = platform::Calendar::current().dayInterval(now), pageDay = dayBounds(now);
    if (!kept.day || kept.historyRevision != history.revision() || kept.worldRevision != world.revision() ||
        kept.currentDay != currentDay || kept.pageDay != pageDay) {
        kept.day = today(now);
        kept.historyRevision = history.revision();
        kept.worldRevision = world.revision();
        kept.currentDay = currentDay;
        kept.pageDay = pageDay;
    }
    // Moves on with every call, even when the rest of the day is reused.
    kept.day->now = now;
    return *kept.day;
}

// Has its own history revision, apart from the one of the day: with a shared one, refreshing the
// day would mark the setups as current too, and a new session would not reach them. The project
// revision counts as well, since recentSetups passes on the ids of the existing projects.
const std::vector<SessionRepeatSetup>& TodayDashboardView::keptRecentSetups(Kept& kept) const {
    const auto& history = controller.sessionHistory();
    const auto& projects = controller.projects();
    if (!kept.setups || kept.setupsHistoryRevision != history.revision() || kept.projectsRevision != projects.revision()) {
        kept.setups = recentSetups();
        kept.setupsHistoryRevision = history.revision();
        kept.projectsRevision = projects.revision();
    }
    return *kept.setups;
}

// ---- Header.

std::vector<TodayDashboardView::HeaderFigure> TodayDashboardView::headerFigures(const TodayFocusSummary& summary) {
    // With 1500 focused seconds, one completed session and two planted objects the figures read
    // "25 min focused", "1 session" and "2 world elements". Zero takes the plural.
    return {
        {number(roundedMinutes(summary.focusSeconds)), "min focused"},
        {number(summary.completedSessions), summary.completedSessions == 1 ? "session" : "sessions"},
        {number(summary.plantedObjects), platform::text::lowercased(summary.plantedObjects == 1 ? "World element" : "World elements")},
    };
}

std::string TodayDashboardView::headerDateText(Date now) {
    return platform::formatDate(now, "EEEE, d MMMM", platform::Calendar::current());
}

// ---- Start card head, inputs and status line.

std::optional<TodayDashboardView::StatusLine> TodayDashboardView::statusLine(const std::optional<std::string>& quickRepeatMessage) const {
    // The first match wins, so the order is the priority: the two error messages as warnings, then
    // the answer to a quick repeat, then the reasons why a start has to wait. An active session
    // hides the countdown and pending-break text.
    if (const auto& message = controller.persistenceErrorMessage().get()) return StatusLine{*message, StatusKind::warning};
    if (const auto& message = controller.timerPresetErrorMessage().get()) return StatusLine{*message, StatusKind::warning};
    if (quickRepeatMessage) return StatusLine{*quickRepeatMessage, StatusKind::information};
    if (controller.activeSession().get()) return StatusLine{"Finish or cancel the current session first.", StatusKind::information};
    if (controller.autoStartCountdown().get() || controller.pendingBreakKind().get())
        return StatusLine{controller.statusText().get(), StatusKind::information};
    return std::nullopt;
}

// A width of 0 does not stack, so a card that has no width keeps the row. 619 stacks, 620 does
// not.
bool TodayDashboardView::stacksStartRow(double startCardWidth) { return startCardWidth > 0 && startCardWidth < 620; }

std::vector<SessionRepeatSetup> TodayDashboardView::recentSetups() const {
    std::set<UUID> available;
    for (const auto& project : controller.projects().get()) available.insert(project.id);
    return SessionExplorerSupport::recentRepeatSetups(controller.sessionHistory().get(), available, 3);
}

std::optional<FocusProject> TodayDashboardView::selectedStartProject() const {
    return projectWithID(controller.projects().get(), controller.timerStartConfiguration().projectID());
}

// ---- Routine tiles, world element and start.

std::vector<TimerPreset> TodayDashboardView::visibleTimerPresets() const {
    // Takes the first three presets, or fewer if there are not as many; the min keeps the end
    // iterator inside the list. A selected preset outside them must still be visible, so it takes
    // the third place: with A, B, C, D and D selected the tiles are A, B, D. With a free place it
    // is appended instead.
    const auto& presets = controller.timerPresets().get();
    std::vector<TimerPreset> visible(presets.begin(), presets.begin() + std::min<std::size_t>(presets.size(), 3));
    if (auto selected = controller.selectedTimerPreset()) {
        bool shown = std::any_of(visible.begin(), visible.end(), [&](const TimerPreset& p) { return p.id == selected->id; });
        if (!shown) {
            if (visible.size() == 3) visible[2] = *selected;
            else visible.push_back(*selected);
        }
    }
    return visible;
}

// Lowercasing first lets a capital vowel match, so "Oak" gets "an". The empty check must come
// before front(), and an empty name gets "a".
std::string TodayDashboardView::article(std::string_view name) {
    const std::string lower = platform::text::lowercased(name);
    return !lower.empty() && std::string_view("aeiou").find(lower.front()) != std::string_view::npos ? "an" : "a";
}

std::string TodayDashboardView::plantingWorldName() const {
    // A world set in the launch draft beats the selected preset's, which beats the active world. A
    // draft without a world falls through to the preset. An id the registry does not list ends in
    // the active world's name, so the sentence always names a world.
    std::string worldID;
    const auto& draft = controller.timerPresetLaunchDraft().get();
    if (draft && draft->worldID) worldID = *draft->worldID;
    else if (auto preset = controller.selectedTimerPreset()) worldID = preset->worldID;
    else worldID = controller.activeWorldID().get();
    for (const auto& world : controller.worldRegistry().definitions)
        if (world.id == worldID) return world.displayName;
    return controller.activeWorld().displayName;
}

std::string TodayDashboardView::plantingLine() const {
    const TreeSpecies& species = TreeSpecies::resolve(controller.timerStartConfiguration().treeSpeciesID());
    return "Plants " + article(species.name) + " " + species.name + " in " + plantingWorldName();
}

// A running routine speaks for itself, even if another preset is selected meanwhile. Otherwise a
// preset with 4 rounds and a 5 minute break reads "Round 1 of 4, then a 5 min break", and one with
// fewer than 2 rounds drops the count. Without a preset the break length comes from the settings.
std::string TodayDashboardView::startCardRoutineLine() const {
    if (const auto& run = controller.activeTimerPresetRun().get())
        return run->presetName + " · focus " + number(run->currentRound) + " of " + number(run->roundCount);
    if (auto preset = controller.selectedTimerPreset()) {
        if (preset->roundCount < 2) return "One round, then a " + number(preset->breakMinutes) + " min break";
        return "Round 1 of " + number(preset->roundCount) + ", then a " + number(preset->breakMinutes) + " min break";
    }
    return "One session, then a " + number(controller.settings().get().shortBreakMinutes) + " min break when you are ready";
}

std::string TodayDashboardView::startButtonTitle() const {
    return "Start " + number(controller.timerStartConfiguration().focusMinutes()) + " min focus";
}

std::vector<TimerLaunchMenuEntry> TodayDashboardView::worldElementMenuEntries() const {
    return controller.timerStartConfiguration().treeSpeciesMenuEntries();
}

// A routine waiting for its next focus comes before a pending break, and a pending break shows its
// controls only while no session is active. Everything else, a running session included, falls to
// the start button; statusLine then gives the reason to wait.
TodayDashboardView::ActionArea TodayDashboardView::actionArea() const {
    const auto& run = controller.activeTimerPresetRun().get();
    if (run && run->phase == TimerPresetRunPhase::awaitingFocus) return ActionArea::routineControls;
    if (controller.pendingBreakKind().get() && !controller.activeSession().get()) return ActionArea::pendingBreakControls;
    return ActionArea::startButton;
}

// ---- Pending-break controls.

std::string TodayDashboardView::startBreakTitle(SessionKind kind) { return "Start " + platform::text::lowercased(sessionKindTitle(kind)); }

// ---- Repeat recent.

std::string TodayDashboardView::repeatSetupTitle(const SessionRepeatSetup& setup) const {
    return controller.projectName(setup.projectID) + " · " + number(setup.durationMinutes) + " min";
}

// The setup is applied before repeatSentence runs, and that order matters: the success sentence
// reads the project and minutes back from the controller.
std::string TodayDashboardView::applyRepeatSetup(const SessionRepeatSetup& setup) const {
    return repeatSentence(controller.applyRepeatSetup(setup, false));
}

// Only applied leaves the switch; the other results return their own sentence. The closing line
// describes the controller's current selection, so it is right only after the setup has been
// applied.
std::string TodayDashboardView::repeatSentence(RepeatSetupResult result) const {
    switch (result) {
    case RepeatSetupResult::sessionActive: return "Finish or cancel the current session first.";
    case RepeatSetupResult::breakPending: return "Start or skip the pending break first.";
    case RepeatSetupResult::projectUnavailable: return "The original project is no longer available.";
    case RepeatSetupResult::saveFailed: return "The setup could not be saved. Your current setup was not changed.";
    case RepeatSetupResult::applied: break;
    }
    return "Prepared " + controller.selectedProject().name + " · " + number(controller.settings().get().focusMinutes) + " min.";
}

// ---- Sessions list, day bar and rows.

std::int64_t TodayDashboardView::roundedMinutes(double seconds) {
    if (!(seconds > 0)) return 0;   // negatives and NaN
    // The cap keeps huge or infinite input within what llround can return as an integer. Halves
    // round up: 89 seconds give 1 minute, 90 give 2.
    const double minutes = std::min(seconds / 60, 1e15);
    return std::llround(minutes);
}

std::string TodayDashboardView::cancelledFooterText(std::int64_t count, double cancelledSeconds) {
    return number(count) + " cancelled hidden · " + number(roundedMinutes(cancelledSeconds)) + " min";
}

std::string TodayDashboardView::emptySessionsSentence(bool hasCancelled) {
    return hasCancelled ? "No completed focus sessions yet today." : "No focus sessions yet today. Your completed sessions appear here.";
}

// Asks the calendar for the next day instead of adding 86400 seconds, because a day with a clock
// change is shorter or longer. The fixed length is only the fallback when the calendar gives no
// finite, later date.
platform::DateInterval TodayDashboardView::dayBounds(Date now) const {
    const Date start = calendar.startOfDay(now);
    Date end = calendar.addingDays(start, 1);
    if (!end.isFinite() || !(end > start)) end = start + 86400;
    return {start, end};
}

// Clips the session to the day and returns its start and length as fractions of it. In a 24 hour
// day, 06:00 to 07:30 gives 0.25 and 0.0625; a session begun before midnight starts at 0 and
// counts only its part after it. Without an end, or with an end before its start, the length is 0.
// The minimum day length of 1 second avoids dividing by zero.
TodayDashboardView::DayFraction TodayDashboardView::dayFraction(const FocusSession& session, const platform::DateInterval& day) {
    const double length = std::max(day.end - day.start, 1.0);
    const Date start = std::min(std::max(session.startedAt, day.start), day.end);
    const Date end = std::min(std::max(session.endedAt.value_or(session.startedAt), start), day.end);
    return {(start - day.start) / length, std::max((end - start) / length, 0.0)};
}

// The floor of 4 keeps very short and unfinished sessions visible: on a bar 600 wide, 0.0625 gives
// 37.5 and 0 gives 4.
double TodayDashboardView::blockWidth(double widthFraction, double barWidth) { return std::max(widthFraction * barWidth, 4.0); }

std::string TodayDashboardView::timelineSummary(const std::vector<const FocusSession*>& completed) {
    if (completed.empty()) return "No finished focus sessions yet.";
    // front() is allowed only after the empty check above. The list is not taken to be sorted, so
    // the loop looks at each session for both ends, and a session without an end counts with its
    // start.
    Date earliest = completed.front()->startedAt;
    Date latest = completed.front()->endedAt.value_or(completed.front()->startedAt);
    for (const FocusSession* session : completed) {
        earliest = std::min(earliest, session->startedAt);
        latest = std::max(latest, session->endedAt.value_or(session->startedAt));
    }
    return "All of today sat between " + sessionTimeFormatter(earliest) + " and " + sessionTimeFormatter(latest) + ".";
}

std::string TodayDashboardView::timeRangeText(const FocusSession& session) {
    std::string text = sessionTimeFormatter(session.startedAt);
    if (session.endedAt) text += " – " + sessionTimeFormatter(*session.endedAt);
    return text;
}

std::string TodayDashboardView::sessionTimeFormatter(Date date) {
    // The platform keeps one en_US_POSIX short-time formatter for the process; every caller here
    // goes through it.
    return platform::formatShortTime(date, platform::Calendar::current());
}

std::string TodayDashboardView::sessionRowLabel(const FocusSession& session) const {
    if (session.focusIntention) return *session.focusIntention;
    return controller.projectName(session.projectId);
}

// ---- World growth and chapter progress.

std::vector<WorldObject> TodayDashboardView::todaysGrownObjects(const platform::DateInterval& pageDay) const {
    // Newest first, and objects with the same time keep their order in the world state.
    // companionLine takes the front as the newest and stageElements picks from the front, so both
    // depend on this sorting.
    std::vector<WorldObject> grown;
    for (const auto& object : controller.worldState().get().objects)
        if (pageDay.contains(object.createdAt)) grown.push_back(object);
    std::stable_sort(grown.begin(), grown.end(), [](const WorldObject& a, const WorldObject& b) { return a.createdAt > b.createdAt; });
    return grown;
}

// Species are compared by id, and the resolved name is used only when all objects share one; three
// objects of mixed species read "3 trees today".
std::string TodayDashboardView::grownTodayHeadline(const std::vector<WorldObject>& grown) {
    if (grown.empty()) return "Nothing grown yet";
    const std::string& first = grown.front().treeSpeciesID;
    bool oneSpecies = std::all_of(grown.begin(), grown.end(), [&](const WorldObject& o) { return o.treeSpeciesID == first; });
    const std::string what = oneSpecies ? TreeSpecies::resolve(first).name : "trees";
    return number(static_cast<std::int64_t>(grown.size())) + " " + what + " today";
}

std::string TodayDashboardView::companionLine(const std::vector<WorldObject>& grown) const {
    if (grown.empty()) return "Nothing new yet today. Your next focus can change that.";
    const WorldObject& newest = grown.front();
    // The newest element's place among its world's objects in planting order, counted without
    // sorting the whole world on every rebuild.
    std::int64_t index = 0;
    for (const auto& object : controller.worldState().get().objects)
        if (object.worldID == newest.worldID && ForestLayoutCatalog::plantedBefore(object, newest)) ++index;
    // index is the number of objects planted before the newest, so it is its place counted from
    // zero. Subtracting the chapter's first index and adding one gives the place within the
    // chapter: index 536 in a chapter starting at 500 is place 37, which leaves 463.
    const std::int64_t position = index - ForestLayoutCatalog::startElementCount(ForestLayoutCatalog::forestIndex(index)) + 1;
    const std::int64_t count = static_cast<std::int64_t>(grown.size());
    std::string line = number(count) + " new " + (count == 1 ? "tree" : "trees");
    // Every chapter holds 500 places, and only the first world counts chapters.
    if (position >= 500) return line + " today. This Tannewyk chapter is complete.";
    return line + " today. " + number(500 - position) + " more until this chapter is complete.";
}

// Stages at most the four newest, turned round so that the newest stands in the last slot: with
// six grown objects, the entries 3, 2, 1, 0 take slots 0 to 3.
std::vector<TodayDashboardView::StagedElement> TodayDashboardView::stageElements(const std::vector<WorldObject>& grown) {
    const std::size_t shown = std::min<std::size_t>(grown.size(), 4);
    const auto slots = TodayLayout::treeSlots(shown);
    std::vector<StagedElement> staged;
    for (std::size_t i = 0; i < shown; ++i) staged.push_back({grown[shown - 1 - i], slots[i]});
    return staged;
}

// ---- Routine section.

std::vector<TodayDashboardView::RoutineSegment> TodayDashboardView::makeRoutineSegments(std::int64_t focusMinutes,
                                                                                        std::int64_t breakMinutes,
                                                                                        std::int64_t rounds) {
    // Each round is a focus followed by its break, the last one included: 25 and 5 minutes over
    // two rounds give 25, 5, 25, 5. Zero or negative rounds still give one.
    std::vector<RoutineSegment> segments;
    for (std::int64_t round = 0; round < std::max<std::int64_t>(rounds, 1); ++round) {
        segments.push_back({focusMinutes, true});
        segments.push_back({breakMinutes, false});
    }
    return segments;
}

std::vector<double> TodayDashboardView::routineSegmentWidths(const std::vector<std::int64_t>& minutes, double totalWidth,
                                                             double spacing) {
    // Without this return, size() - 1 below would wrap around for an empty list.
    if (minutes.empty()) return {};
    // The gaps come off first and the rest is shared by minutes: 25 and 5 in a width of 304 with
    // spacing 4 leave 300, split into 250 and 50. Negative minutes count as 0, a total of 0
    // becomes 1 to avoid dividing by zero, and no segment is narrower than 4.
    const double usable = std::max(totalWidth - spacing * static_cast<double>(minutes.size() - 1), 0.0);
    double total = 0;
    for (auto m : minutes) total += static_cast<double>(std::max<std::int64_t>(m, 0));
    if (!(total > 0)) total = 1;
    std::vector<double> widths;
    for (auto m : minutes) widths.push_back(std::max(usable * static_cast<double>(std::max<std::int64_t>(m, 0)) / total, 4.0));
    return widths;
}

// A run brings its own three values. Before a start, the focus length comes from the start
// configuration even with a preset selected, so only break and rounds are the preset's. With
// neither, there is one focus segment and no break.
std::vector<TodayDashboardView::RoutineSegment> TodayDashboardView::routineSegments() const {
    if (const auto& run = controller.activeTimerPresetRun().get())
        return makeRoutineSegments(run->focusMinutes, run->breakMinutes, run->roundCount);
    const std::int64_t focus = controller.timerStartConfiguration().focusMinutes();
    if (auto preset = controller.selectedTimerPreset()) return makeRoutineSegments(focus, preset->breakMinutes, preset->roundCount);
    return {{focus, true}};
}

std::string TodayDashboardView::routineSummary() const {
    const auto& run = controller.activeTimerPresetRun().get();
    const auto preset = controller.selectedTimerPreset();
    if (!run && !preset)
        return "One focus session. Your " + platform::text::lowercased("World element") +
               " is planted when the timer ends; the break waits for you.";
    // Past the early return, no run means there is a preset, which is what allows the dereferences
    // below. The choice of source matches routineSegments, so text and bar describe the same
    // routine.
    const std::int64_t focus = run ? run->focusMinutes : controller.timerStartConfiguration().focusMinutes();
    const std::int64_t pause = run ? run->breakMinutes : preset->breakMinutes;
    const std::int64_t rounds = run ? run->roundCount : preset->roundCount;
    // Counts a break in every round, as makeRoutineSegments does. Four rounds of 25 and 5 minutes
    // are 120, shown as "about 2.0 h"; one such round stays "30 min", as hours begin at 60
    // minutes.
    const std::int64_t total = rounds * (focus + pause);
    const std::string totalText = total / 60.0 >= 1 ? "about " + oneDecimal(static_cast<double>(total) / 60.0) + " h" : number(total) + " min";
    return number(rounds) + " " + (rounds == 1 ? "round" : "rounds") + " of " + number(focus) + " min · " + totalText +
           " in total. Breaks start on their own; every next focus waits for you.";
}

} // namespace orvane
