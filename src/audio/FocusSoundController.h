#pragma once

// The synthesised focus noise as the rest of the program sees it: the current audio output, the
// ten-second preview, and the player that the session audio drives.

#include "audio/FocusSoundEngine.h"
#include "audio/FocusSoundOutput.h"
#include "audio/FocusSoundSettings.h"
#include "model/session/FocusSession.h"
#include "platform/foundation/Date.h"
#include "platform/observe/Published.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class FocusSoundController {
public:
    // Null arguments take the system's current date and a player of its own.
    explicit FocusSoundController(std::function<Date()> now = nullptr, std::unique_ptr<FocusSoundEngine> player = nullptr);
    virtual ~FocusSoundController();
    FocusSoundController(const FocusSoundController&) = delete;
    FocusSoundController& operator=(const FocusSoundController&) = delete;

    // The default audio output now, or none.
    platform::Published<std::optional<FocusSoundOutput>> output;
    platform::Published<bool> isPreviewing{false};
    platform::Published<std::optional<std::string>> errorMessage;
    // Set while the system sleeps: nothing plays.
    bool suspended = false;
    // Called after every change of this controller's state; its owner sets it once.
    std::function<void()> onChange;

    // Starts a ten-second preview of the noise; false during a focus session, while suspended, or
    // when the current output has no level above 0.
    virtual bool startPreview(const std::optional<FocusSession>& session, std::int64_t treeCount,
                              const std::string& speciesID, const FocusSoundSettings& settings);
    // Ends a running preview; nothing when none runs.
    virtual void stopPreview(bool immediately);
    // One short dip of the noise under another sound; nothing when no noise plays.
    virtual void duck();

    FocusSoundEngine& player() { return *player_; }

protected:
    std::function<Date()> now_;
    std::unique_ptr<FocusSoundEngine> player_;
};

} // namespace orvane
