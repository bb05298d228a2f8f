#include "stats/metrics/ChapterProjectMetrics.h"

#include "model/session/SessionDurationLimits.h"
#include "stats/metrics/StatisticsRules.h"
#include "stats/metrics/WorldObjectLookups.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace orvane {

std::string ChapterProjectShare::id() const { return projectIdentity(projectID); }

namespace {

// What the history says about one session id that a chapter tree names as its creator.
struct CreatingSession {
    const FocusSession* session = nullptr;
    int occurrences = 0;
    std::vector<const WorldObject*> createdObjects; // of the whole world state
};

// A few bits of an id, for a bitmap that rules out most ids before the hash table is asked.
std::size_t idBits(const UUID& id) {
    std::uint64_t low = 0, high = 0;
    for (int i = 0; i < 8; ++i) {
        low = (low << 8) | id.bytes[static_cast<std::size_t>(i)];
        high = (high << 8) | id.bytes[static_cast<std::size_t>(i + 8)];
    }
    return static_cast<std::size_t>(((low ^ high) * 0x9E3779B97F4A7C15ull) >> 48);
}

} // namespace

ChapterProjectMetrics chapterProjectMetrics(const ForestArchiveChapter& chapter, const std::vector<WorldObject>& objects,
                                            const std::vector<FocusSession>& sessions,
                                            const std::vector<FocusProject>& projects) {
    // Only a session a chapter tree names can give that tree a duration, so only those sessions
    // and the objects created from them are gathered: one pass over each list.
    std::unordered_map<UUID, CreatingSession> creators;
    std::vector<bool> mayBeCreator(std::size_t{1} << 16);
    for (const auto& object : chapter.objects) {
        creators.try_emplace(object.createdFromSessionId);
        mayBeCreator[idBits(object.createdFromSessionId)] = true;
    }
    auto creatorOf = [&](const UUID& id) -> CreatingSession* {
        if (!mayBeCreator[idBits(id)]) return nullptr;
        auto found = creators.find(id);
        return found == creators.end() ? nullptr : &found->second;
    };
    for (const auto& session : sessions)
        if (CreatingSession* creator = creatorOf(session.id)) {
            creator->session = &session;
            ++creator->occurrences;
        }
    for (const auto& object : objects)
        if (CreatingSession* creator = creatorOf(object.createdFromSessionId)) creator->createdObjects.push_back(&object);

    std::unordered_map<UUID, double> recorded; // object id → seconds
    for (const auto& [sessionID, creator] : creators) {
        if (creator.occurrences != 1) continue; // a duplicated id tells nothing reliable
        const WorldObject* grown = worldObjectGrownBySession(creator.session, creator.createdObjects);
        if (!grown || !sessionGrewWorldObject(*creator.session, *grown)) continue;
        const double seconds = creator.session->actualDurationSeconds;
        // Held at a day, as every total counts a session, so that the sums cannot overflow.
        if (std::isfinite(seconds) && seconds >= 0) recorded[grown->id] = std::min(seconds, maximumSessionSeconds);
    }

    struct Group {
        std::optional<UUID> projectID;
        std::int64_t trees = 0;
        double seconds = 0;
    };
    std::vector<Group> groups;
    ChapterProjectMetrics metrics;
    for (const auto& object : chapter.objects) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.projectID == object.projectId; });
        if (group == groups.end()) group = groups.insert(groups.end(), Group{object.projectId});
        ++group->trees;
        if (auto found = recorded.find(object.id); found != recorded.end()) {
            group->seconds += found->second;
            metrics.focusSeconds += found->second;
        } else {
            ++metrics.missingSessionCount;
        }
    }

    const auto treeTotal = static_cast<double>(chapter.objects.size());
    for (const auto& group : groups) {
        const FocusProject* found = nullptr;
        if (group.projectID)
            for (const auto& project : projects)
                if (project.id == *group.projectID) {
                    found = &project;
                    break;
                }
        ProjectLabel label = projectLabel(group.projectID, found);
        ChapterProjectShare share{group.projectID, std::move(label.name), std::move(label.colorHex), group.trees,
                                  static_cast<double>(group.trees) / treeTotal, group.seconds, std::nullopt};
        if (metrics.focusSeconds > 0) share.timeShare = group.seconds / metrics.focusSeconds;
        metrics.projects.push_back(std::move(share));
    }
    std::sort(metrics.projects.begin(), metrics.projects.end(), [](const auto& a, const auto& b) {
        if (a.focusSeconds != b.focusSeconds) return a.focusSeconds > b.focusSeconds;
        if (int byName = platform::text::localizedCaseInsensitiveCompare(a.name, b.name)) return byName < 0;
        return projectIdentityLess(a.projectID, b.projectID);
    });
    return metrics;
}

} // namespace orvane
