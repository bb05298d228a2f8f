#pragma once

// The dashboard's Today page: what the user achieved today and what to start next. A header with
// today's three figures, the start card (project, task, intention, routine, world element and the
// start or break buttons), today's sessions with their day bar, the world elements grown today with
// the chapter's progress, and a preview of the routine the next start runs.
//
// The page keeps nothing durable: every figure, list and sentence is derived from the controller
// at each rebuild, and changes go through the controller and its start configuration. The
// operations below are the pure steps of that derivation, each usable on its own.

#include "model/presets/TimerPreset.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/RepeatSetupResult.h"
#include "session/TimerLaunchMenuEntry.h"
#include "stats/SessionRepeatSetup.h"
#include "stats/metrics/TodayFocus.h"
#include "ui/dashboard/TodayLayout.h"
#include "ui/timer/IntentionFieldText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {
class UserDefaults;
}

namespace orvane {

class FocusAppController;
struct FocusProject;

struct TodayDashboardView {
    FocusAppController& controller;
    std::function<void(const UUID&)> onShowReward{};
    std::function<void(const UUID&)> onShowSession{};
    std::function<void()> onShowHistory{};
    std::function<void()> onOpenWorld{};
    std::function<void()> onManageTimerPresets{};
    std::function<void()> onNewProject{};
    // The day bar and the world card count days in this calendar; the header figures always use
    // the current one.
    platform::Calendar calendar = platform::Calendar::current();
    // Where the Halloween notice's dismissal is kept; none: the standard defaults.
    platform::UserDefaults* defaults = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    struct Kept;
    // The page's view state, kept while the page keeps its identity.
    struct Local {
        platform::ui::State<std::optional<std::string>> quickRepeatMessage;
        platform::ui::State<bool> isShowingEndPresetConfirmation;
        platform::ui::State<double> startCardWidth;
        platform::ui::State<std::optional<IntentionEdit>> intentionEdit;
        Kept* kept = nullptr;
    };

    // What one rebuild reads of the day, worked out once: the day's bounds and its sessions, so
    // no section asks the calendar per session.
    struct Today {
        Date now;
        TodayFocusSummary summary;              // current calendar
        std::vector<FocusSession> sessions;     // completed and cancelled focus, newest first
        platform::DateInterval pageDay;         // the page's calendar
        std::vector<WorldObject> grownObjects;  // newest first, in the page's calendar
        // The objects created from the day's sessions, so that a row finds its tree without a
        // walk over the whole world.
        std::vector<WorldObject> createdFromSessions;
        std::vector<const FocusSession*> completed() const;
        std::vector<const FocusSession*> cancelled() const;
        // The object `session` grew (see worldObjectGrownBySession), or nullptr.
        const WorldObject* grownBy(const FocusSession& session) const;
    };
    Today today(Date now) const;

    // What one rebuild leaves for the next. The page rebuilds on every publish of the controller
    // (each second of an automatic-start countdown) while the history, the world and the projects
    // rarely move: the day's figures are kept for as long as those revisions and both calendars'
    // days stay the same.
    struct Kept {
        std::optional<Today> day;
        std::uint64_t historyRevision = 0, worldRevision = 0;
        platform::DateInterval currentDay, pageDay;
        std::optional<std::vector<SessionRepeatSetup>> setups;
        std::uint64_t setupsHistoryRevision = 0, projectsRevision = 0;
    };
    // `today(now)`, or what `kept` holds of it while it still holds.
    const Today& keptToday(Kept& kept, Date now) const;
    // `recentSetups()`, or what `kept` holds of it while it still holds.
    const std::vector<SessionRepeatSetup>& keptRecentSetups(Kept& kept) const;

    // ---- Header.

    struct HeaderFigure {
        std::string value;
        std::string label;
        bool operator==(const HeaderFigure&) const = default;
    };
    // Minutes focused, sessions, world elements.
    static std::vector<HeaderFigure> headerFigures(const TodayFocusSummary& summary);
    // "Friday, 11 December", in English whatever the user's language, in the system time zone.
    static std::string headerDateText(Date now);

    // ---- Start card head, inputs and status line.

    enum class StatusKind { warning, information };
    struct StatusLine {
        std::string message;
        StatusKind kind = StatusKind::information;
        bool operator==(const StatusLine&) const = default;
    };
    std::optional<StatusLine> statusLine(const std::optional<std::string>& quickRepeatMessage) const;
    // Below 620 points (once measured) the world element and the action area stack.
    static bool stacksStartRow(double startCardWidth);
    std::vector<SessionRepeatSetup> recentSetups() const;
    // The project of the next start, when it still exists.
    std::optional<FocusProject> selectedStartProject() const;

    // ---- Routine tiles, world element and start.

    std::vector<TimerPreset> visibleTimerPresets() const;
    // "an" before a vowel letter, else "a" ("y" is a consonant; an empty name takes "a").
    static std::string article(std::string_view name);
    std::string plantingWorldName() const;
    std::string plantingLine() const;
    std::string startCardRoutineLine() const;
    std::string startButtonTitle() const;
    std::vector<TimerLaunchMenuEntry> worldElementMenuEntries() const;
    enum class ActionArea { routineControls, pendingBreakControls, startButton };
    ActionArea actionArea() const;

    // ---- Pending-break and routine controls.

    // "Start short break", "Start long break".
    static std::string startBreakTitle(SessionKind kind);

    // ---- Repeat recent.

    // "Deep Work · 50 min".
    std::string repeatSetupTitle(const SessionRepeatSetup& setup) const;
    // Prepares the setup without its intention and returns the sentence for what happened.
    std::string applyRepeatSetup(const SessionRepeatSetup& setup) const;
    std::string repeatSentence(RepeatSetupResult result) const;

    // ---- Sessions list, day bar and rows.

    // Seconds as whole minutes, halves away from zero, negatives as 0.
    static std::int64_t roundedMinutes(double seconds);
    // "1 cancelled hidden · 7 min".
    static std::string cancelledFooterText(std::int64_t count, double cancelledSeconds);
    static std::string emptySessionsSentence(bool hasCancelled);

    struct DayFraction {
        double start = 0;
        double width = 0;
        bool operator==(const DayFraction&) const = default;
    };
    // The day of `now` in the page's calendar: midnight to the next midnight, its real length.
    platform::DateInterval dayBounds(Date now) const;
    static DayFraction dayFraction(const FocusSession& session, const platform::DateInterval& day);
    // A block is never narrower than 4 points.
    static double blockWidth(double widthFraction, double barWidth);
    static std::string timelineSummary(const std::vector<const FocusSession*>& completed);
    static std::string timeRangeText(const FocusSession& session);
    // The one short-time formatter of the page ("2:30 PM"), shared by the day bar and every row.
    static std::string sessionTimeFormatter(Date date);
    // The row's label: the intention when there is one (even an empty one), else the project name.
    std::string sessionRowLabel(const FocusSession& session) const;

    // ---- World growth and chapter progress.

    std::vector<WorldObject> todaysGrownObjects(const platform::DateInterval& pageDay) const;
    static std::string grownTodayHeadline(const std::vector<WorldObject>& grown);
    std::string companionLine(const std::vector<WorldObject>& grown) const;
    // The newest four, oldest of them first, each with its slot from left to right.
    struct StagedElement {
        WorldObject object;
        TodayLayout::TreeSlot slot;
    };
    static std::vector<StagedElement> stageElements(const std::vector<WorldObject>& grown);

    // ---- Routine section.

    struct RoutineSegment {
        std::int64_t minutes = 0;
        bool isFocus = true;
        bool operator==(const RoutineSegment&) const = default;
    };
    static std::vector<RoutineSegment> makeRoutineSegments(std::int64_t focusMinutes, std::int64_t breakMinutes,
                                                           std::int64_t rounds);
    static std::vector<double> routineSegmentWidths(const std::vector<std::int64_t>& minutes, double totalWidth,
                                                    double spacing = 5);
    std::vector<RoutineSegment> routineSegments() const;
    std::string routineSummary() const;

private:
    platform::ui::View header(const Today& day) const;
    platform::ui::View halloweenNotice(platform::ui::Context& context) const;
    platform::ui::View startCard(const Local& local) const;
    platform::ui::View startHead(const Local& local) const;
    platform::ui::View presetRow() const;
    platform::ui::View inputs(const Local& local) const;
    platform::ui::View inputColumn(const std::string& title, const std::optional<std::string>& suffix,
                                   platform::ui::View input) const;
    platform::ui::View projectInput() const;
    platform::ui::View taskInput() const;
    platform::ui::View intentionInput(const Local& local) const;
    platform::ui::View statusLineView(const Local& local) const;
    platform::ui::View presetTiles() const;
    platform::ui::View presetTile(const TimerPreset& preset) const;
    platform::ui::View tileLabel(const std::string& title, const std::string& subtitle) const;
    platform::ui::View startRowInline(const Local& local) const;
    platform::ui::View startRowStacked(const Local& local) const;
    platform::ui::View worldElementChoice() const;
    platform::ui::View worldElementThumbnail() const;
    platform::ui::View worldElementLines() const;
    platform::ui::View startActions(const Local& local) const;
    platform::ui::View pendingBreakActions() const;
    platform::ui::View awaitingFocusActions(const Local& local) const;
    platform::ui::View fieldLabel(const std::string& title, const std::optional<std::string>& detail) const;
    platform::ui::View projectMenuLabel() const;
    platform::ui::View repeatRecentLabel() const;
    platform::ui::View sessionsCard(const Today& day) const;
    platform::ui::View sessionsHeader() const;
    platform::ui::View focusTimeline(const Today& day) const;
    platform::ui::View sessionList(const Today& day, const std::vector<const FocusSession*>& completed) const;
    // `grown`: the object the session grew, or nullptr.
    platform::ui::View sessionRowButton(const FocusSession& session, const WorldObject* grown) const;
    platform::ui::View sessionRow(const FocusSession& session, const std::optional<FocusProject>& project,
                                  std::int64_t minutes, const WorldObject* grown) const;
    platform::ui::View cancelledSessionsFooter(const Today& day) const;
    platform::ui::View worldGrowthCard(const Today& day) const;
    platform::ui::View routineSection() const;
};

// The picture of a species (its mature image, else its default one) as the page draws trees.
platform::ui::View treePicture(const std::string& speciesID, double width, double opacity);

// A play symbol before the title, on one line: the face of the page's start buttons.
platform::ui::View playLabel(const std::string& title);

} // namespace orvane
