#pragma once

// Ten years of use: 3,652 days, about 58,000 sessions of every kind and status, about 29,000
// planted objects, 12 projects of which 2 are archived, a tenth of the sessions linked to tasks.
// Made once per benchmark program, from a fixed seed.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldState.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "platform/observe/Published.h"
#include "stats/history/SessionExplorerIndex.h"
#include "stats/progress/ProgressSnapshotIndex.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace orvane {

struct TenYears {
    platform::Calendar calendar{"Europe/Berlin", 2, "en_US"};
    Date now;
    platform::Published<std::vector<FocusSession>> sessions;
    platform::Published<WorldState> world;
    platform::Published<std::vector<FocusProject>> projects;
    std::vector<FocusProject> allProjects;
    std::map<UUID, std::string> tasks;

    TenYears() {
        platform::text::setCollationLocale("en_US");
        std::mt19937_64 random(2024);
        auto pick = [&](std::uint64_t n) { return random() % n; };
        for (int i = 0; i < 12; ++i) {
            FocusProject p;
            p.id = UUID::random();
            p.name = "Project " + std::string(1, static_cast<char>('A' + i));
            p.colorHex = "#33669" + std::to_string(i % 10);
            allProjects.push_back(p);
        }
        projects.set(std::vector<FocusProject>(allProjects.begin(), allProjects.begin() + 10));
        std::vector<std::string> phrases{"Deep work on the report", "Reading", "Café notes", "Inbox zero", "Write chapter ",
                                         "deep work", "Study session ", "Refactor the parser", "Plan the week", ""};

        const Date first = *calendar.date(2014, 6, 1);
        now = *calendar.date(2024, 6, 1, 15, 30);
        std::vector<FocusSession> list;
        std::vector<WorldObject> objects;
        Date day = first;
        for (int d = 0; d < 3652; ++d, day = calendar.addingDays(day, 1)) {
            Date t = day + 7 * 3600 + static_cast<double>(pick(3600));
            for (int k = 0; k < 16; ++k) {
                FocusSession s;
                s.id = UUID::random();
                const auto kind = pick(100);
                s.kind = kind < 62 ? SessionKind::focus : (kind < 90 ? SessionKind::shortBreak : SessionKind::longBreak);
                const auto status = pick(100);
                s.status = status < 82 ? SessionStatus::completed
                         : status < 97 ? SessionStatus::cancelled
                         : status < 99 ? SessionStatus::paused
                                       : SessionStatus::running;
                s.plannedDurationSeconds = s.kind == SessionKind::focus ? 60.0 * static_cast<double>(15 + pick(46)) : 300;
                s.actualDurationSeconds = s.status == SessionStatus::completed ? s.plannedDurationSeconds
                                                                                 : static_cast<double>(pick(1200));
                s.startedAt = t;
                if (s.status == SessionStatus::completed || s.status == SessionStatus::cancelled)
                    s.endedAt = t + s.actualDurationSeconds;
                t += s.plannedDurationSeconds + 60;
                if (pick(8) != 0) s.projectId = allProjects[pick(12)].id;
                const std::string& phrase = phrases[pick(phrases.size())];
                if (!phrase.empty()) s.focusIntention = phrase + (phrase.back() == ' ' ? std::to_string(pick(400)) : "");
                if (pick(10) == 0) tasks[s.id] = "Task " + std::to_string(pick(500));
                if (s.kind == SessionKind::focus && s.status == SessionStatus::completed) {
                    WorldObject o;
                    o.id = UUID::random();
                    o.createdAt = *s.endedAt;
                    o.createdFromSessionId = s.id;
                    o.projectId = s.projectId;
                    o.plannedDurationSeconds = s.plannedDurationSeconds;
                    s.generatedObjectId = o.id;
                    objects.push_back(o);
                }
                list.push_back(s);
            }
        }
        std::sort(list.begin(), list.end(), [](const FocusSession& a, const FocusSession& b) {
            const Date ta = a.endedAt.value_or(a.startedAt), tb = b.endedAt.value_or(b.startedAt);
            return ta != tb ? ta > tb : a.id < b.id;
        });
        sessions.set(std::move(list));
        world.set(WorldState{std::move(objects), 0});
    }

    std::string projectName(const std::optional<UUID>& id) const {
        if (!id) return "Unassigned";
        for (const auto& p : allProjects)
            if (p.id == *id) return p.name;
        return "Unavailable Project";
    }

    SessionExplorerTexts texts() const {
        return {projects.revision(), 1, [this](const std::optional<UUID>& id) { return projectName(id); },
                [this](const UUID& id) -> std::optional<std::string> {
                    if (auto t = tasks.find(id); t != tasks.end()) return t->second;
                    return std::nullopt;
                }};
    }

    ProgressDashboardSnapshot snapshot(ProgressSnapshotIndex& index, ProgressPeriod period, Date at) {
        return index.makeSnapshot(period, at, calendar, sessions, world, projects,
                                  [this](const std::optional<UUID>& id) { return projectName(id); });
    }
};

inline TenYears& tenYears() {
    static TenYears years;
    return years;
}

} // namespace orvane
