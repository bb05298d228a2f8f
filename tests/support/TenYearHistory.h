/*
 * Builds a long session history in its constructor and publishes it as three observable values:
 * the sessions, the world's objects and the projects. One seeded generator drives the loop over
 * days and their 16 sessions, so the kinds, lengths and texts repeat from run to run, while the
 * ids come from UUID::random. Sessions and objects point at each other by id, and the task names
 * are kept apart in a map keyed by session id.
 */
#pragma once

// Ten years of use, for benchmarks and for tests that show a lived-in history: about 16 sessions a
// day of every kind and status (58,000 over the full 3,652 days), an object planted for each
// completed focus session, 12 projects of which 2 are archived, a tenth of the sessions linked to
// tasks. The days end on 30 May 2024; the instant is 1 June 2024, 15:30 in Berlin. A shorter run
// keeps the last days of the full one's shape (the same seed, fewer days).

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldState.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "platform/observe/Published.h"
#include "support/ProcessSettings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orvane::test {

struct TenYearHistory {
    // Names sort as in English while the history lives.
    testing::ScopedCollationLocale english{"en_US"};
    platform::Calendar calendar{"Europe/Berlin", 2, "en_US"};
    Date now;
    platform::Published<std::vector<FocusSession>> sessions;
    platform::Published<WorldState> world;
    platform::Published<std::vector<FocusProject>> projects;
    std::vector<FocusProject> allProjects;
    std::map<UUID, std::string> tasks;

    explicit TenYearHistory(int days = 3652) {
        std::mt19937_64 random(2024);
        // Draws are taken in code order from one stream, and some only in certain branches.
        // Adding, removing or moving a call changes the values that follow it.
        auto pick = [&](std::uint64_t n) { return random() % n; };
        const char* colors[] = {"#AEBF92", "#6E9F98", "#D67E6F", "#B68B56", "#7A8A5E", "#3A7BD5",
                                "#C9A227", "#8E6FB5", "#4F9D69", "#D4A5A5", "#5C7C8A", "#E07A5F"};
        for (int i = 0; i < 12; ++i) {
            FocusProject p;
            p.id = UUID::random();
            p.name = "Project " + std::string(1, static_cast<char>('A' + i));
            p.colorHex = colors[i];
            allProjects.push_back(p);
        }
        // Only the first ten are published; the last two stay in allProjects, where sessions can
        // still refer to them.
        projects.set(std::vector<FocusProject>(allProjects.begin(), allProjects.begin() + 10));
        std::vector<std::string> phrases{"Deep work on the report", "Reading", "Café notes", "Inbox zero", "Write chapter ",
                                         "deep work", "Study session ", "Refactor the parser", "Plan the week", ""};

        // The loop's last day is days - 1 after this one, which is two days before 1 June whatever
        // the length: with days = 3 it covers 28, 29 and 30 May.
        const Date first = calendar.addingDays(*calendar.date(2024, 6, 1), -(days + 1));
        now = *calendar.date(2024, 6, 1, 15, 30);
        std::vector<FocusSession> list;
        std::vector<WorldObject> objects;
        Date day = first;
        for (int d = 0; d < days; ++d, day = calendar.addingDays(day, 1)) {
            Date t = day + 7 * 3600 + static_cast<double>(pick(3600));
            for (int k = 0; k < 16; ++k) {
                FocusSession s;
                s.id = UUID::random();
                const auto kind = pick(100);
                // Out of 100 draws, 62 are focus, 28 short breaks and 10 long breaks.
                s.kind = kind < 62 ? SessionKind::focus : (kind < 90 ? SessionKind::shortBreak : SessionKind::longBreak);
                const auto status = pick(100);
                // The bounds add up: 82 in 100 completed, 15 cancelled, 2 paused and 1 running.
                // With the focus share of 0.62, about half the sessions plant an object, some
                // 29,700 in the full run.
                s.status = status < 82 ? SessionStatus::completed
                         : status < 97 ? SessionStatus::cancelled
                         : status < 99 ? SessionStatus::paused
                                       : SessionStatus::running;
                // pick(46) gives 0 to 45, so focus plans are whole minutes from 15 to 60; both
                // kinds of break get five.
                s.plannedDurationSeconds = s.kind == SessionKind::focus ? 60.0 * static_cast<double>(15 + pick(46)) : 300;
                s.actualDurationSeconds = s.status == SessionStatus::completed ? s.plannedDurationSeconds
                                                                                 : static_cast<double>(pick(1200));
                s.startedAt = t;
                // Paused and running sessions keep no end, which the sort below has to allow for.
                if (s.status == SessionStatus::completed || s.status == SessionStatus::cancelled)
                    s.endedAt = t + s.actualDurationSeconds;
                // The next start follows the plan and a minute's gap, whatever the status: after a
                // 25-minute session at 07:00 comes one at 07:26.
                t += s.plannedDurationSeconds + 60;
                // One session in eight has no project; the rest draw from all twelve, archived
                // ones included.
                if (pick(8) != 0) s.projectId = allProjects[pick(12)].id;
                const std::string& phrase = phrases[pick(phrases.size())];
                // A phrase ending in a space gets a number from 0 to 399, as in "Reading" against
                // "Write chapter 17"; the empty phrase leaves the intention unset.
                if (!phrase.empty()) s.focusIntention = phrase + (phrase.back() == ' ' ? std::to_string(pick(400)) : "");
                if (pick(10) == 0) tasks[s.id] = "Task " + std::to_string(pick(500));
                if (s.kind == SessionKind::focus && s.status == SessionStatus::completed) {
                    WorldObject o;
                    o.id = UUID::random();
                    // Completed sessions had their end set above, so it can be read here.
                    o.createdAt = *s.endedAt;
                    o.createdFromSessionId = s.id;
                    o.projectId = s.projectId;
                    o.plannedDurationSeconds = s.plannedDurationSeconds;
                    // Must come before the session is copied into the list, or the stored copy
                    // would lack the link.
                    s.generatedObjectId = o.id;
                    objects.push_back(o);
                }
                list.push_back(s);
            }
        }
        // Newest first, by end or, lacking one, by start. Equal times fall back to the id, so that
        // distinct sessions never compare as equal.
        std::sort(list.begin(), list.end(), [](const FocusSession& a, const FocusSession& b) {
            const Date ta = a.endedAt.value_or(a.startedAt), tb = b.endedAt.value_or(b.startedAt);
            return ta != tb ? ta > tb : a.id < b.id;
        });
        sessions.set(std::move(list));
        world.set(WorldState{std::move(objects), 0});
    }

    // Searches all twelve projects, so archived ones keep their names. No id and an unknown id
    // give different texts.
    std::string projectName(const std::optional<UUID>& id) const {
        if (!id) return "Unassigned";
        for (const auto& p : allProjects)
            if (p.id == *id) return p.name;
        return "Unavailable Project";
    }
};

} // namespace orvane::test
