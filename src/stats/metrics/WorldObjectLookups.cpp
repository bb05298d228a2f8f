/*
 * Links focus sessions and world objects in both directions. From session to object, both
 * overloads share one template that reads entries through an accessor; from object to session,
 * each session is tested with sessionGrewWorldObject. The directions are not exact mirrors: when
 * generatedObjectId matches no object, the first falls back to the only object created from the
 * session, while the second rejects that object.
 */
#include "stats/metrics/WorldObjectLookups.h"

#include "stats/metrics/StatisticsRules.h"

namespace orvane {

namespace {

// `get` must return a reference to the stored object, because its address is handed to the caller.
template <class Objects, class Get>
const WorldObject* grownAmong(const FocusSession* session, const Objects& objects, Get get) {
    if (!session || !isCompletedFocus(*session)) return nullptr;
    if (session->generatedObjectId)
        for (const auto& entry : objects) {
            const WorldObject& object = get(entry);
            // Both links must agree; a matching id on an object created from another session is
            // not accepted.
            if (object.id == *session->generatedObjectId && object.createdFromSessionId == session->id) return &object;
        }
    const WorldObject* only = nullptr;
    for (const auto& entry : objects) {
        const WorldObject& object = get(entry);
        if (object.createdFromSessionId != session->id) continue;
        // A second match makes the choice ambiguous, so neither is returned.
        if (only) return nullptr;
        only = &object;
    }
    return only;
}

} // namespace

const WorldObject* worldObjectGrownBySession(const FocusSession* session, const std::vector<WorldObject>& objects) {
    // The explicit return type matters: without it the lambda would return a copy, and the
    // returned pointer would dangle.
    return grownAmong(session, objects, [](const WorldObject& object) -> const WorldObject& { return object; });
}

const WorldObject* worldObjectGrownBySession(const FocusSession* session,
                                             const std::vector<const WorldObject*>& createdFromSession) {
    return grownAmong(session, createdFromSession,
                      [](const WorldObject* object) -> const WorldObject& { return *object; });
}

bool sessionGrewWorldObject(const FocusSession& session, const WorldObject& object) {
    return object.createdFromSessionId == session.id && isCompletedFocus(session) &&
           (!session.generatedObjectId || *session.generatedObjectId == object.id);
}

const FocusSession* sessionThatGrewWorldObject(const WorldObject* object, const std::vector<FocusSession>& sessions) {
    if (!object) return nullptr;
    // List order decides when several sessions qualify.
    for (const auto& session : sessions)
        if (sessionGrewWorldObject(session, *object)) return &session;
    return nullptr;
}

} // namespace orvane
