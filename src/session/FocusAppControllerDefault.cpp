// The controller of the running program, with the desktop's notifications, sounds, reminders and
// shortcuts.

#include "session/FocusAppController.h"

#include "focusmode/SystemShortcutRunner.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sound/AudioSystem.h"
#include "session/SystemCompletionNotificationCenter.h"
#include "session/SystemFocusCompletionFeedback.h"
#include "session/SystemFocusReminderScheduler.h"

namespace orvane {

// Builds the controller on the desktop's own services. The feedback and the reminder scheduler are
// made from the same notification center, and the process runner serves both as file manager and
// for running shortcuts. The store, the process runner and the folder chooser belong to the caller
// and are handed on without taking ownership.
std::unique_ptr<FocusAppController> FocusAppController::makeDefault(WorldStore& store, platform::ProcessRunning* processes,
                                                                   platform::FolderChooser* folders) {
    Collaborators collaborators;
    collaborators.folderChooser = folders;
    collaborators.fileManager = processes;
    auto center = SystemCompletionNotificationCenter::current();
    collaborators.feedback = std::make_unique<SystemFocusCompletionFeedback>(
        std::make_shared<SystemCompletionNotificationCenter>(center), nullptr);
    collaborators.reminderScheduler = std::make_unique<SystemFocusReminderScheduler>(center);
    collaborators.systemFocus = std::make_unique<SystemFocusController>(std::make_unique<SystemShortcutRunner>(SystemShortcutRunner::Options{.processes = processes}),
                                                                        &platform::UserDefaults::standard(), nullptr, 2);
    // The registry and the audio system are shared instances, passed by address, so the controller
    // does not get copies of its own.
    collaborators.worldRegistry = &WorldRegistry::shared();
    collaborators.audioSystem = &platform::sound::sharedAudioSystem();
    // The move is required because the collaborators hold unique pointers, which cannot be copied.
    return std::make_unique<FocusAppController>(store, std::move(collaborators));
}

} // namespace orvane
