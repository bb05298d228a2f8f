#pragma once

// Which world object a focus session grew, and which session grew an object.

#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"

#include <vector>

namespace orvane {

// The object `session` grew: for a completed focus, the object its `generatedObjectId` names if
// that object was created from it, else the only object created from it. nullptr for no session,
// for any other session, and when none or several objects were created from it. Points into
// `objects`.
const WorldObject* worldObjectGrownBySession(const FocusSession* session, const std::vector<WorldObject>& objects);
// The same choice among candidates that were all created from the session.
const WorldObject* worldObjectGrownBySession(const FocusSession* session,
                                             const std::vector<const WorldObject*>& createdFromSession);

// The object was created from the session, the session is a completed focus, and the session
// names no other object.
bool sessionGrewWorldObject(const FocusSession& session, const WorldObject& object);

// The first session of the list that grew `object`; nullptr for none. Points into `sessions`.
const FocusSession* sessionThatGrewWorldObject(const WorldObject* object, const std::vector<FocusSession>& sessions);

} // namespace orvane
