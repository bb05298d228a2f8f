#pragma once

namespace orvane {

// The program's three short sounds.
class CompletionSoundPlayer {
public:
    virtual ~CompletionSoundPlayer() = default;
    virtual void playCompletion() = 0;
    virtual void playChime() = 0;
    virtual void playNagAlarm() = 0;
};

} // namespace orvane
