#include "audio/FocusSoundOutputMonitor.h"

#include "platform/sound/AudioSystem.h"

namespace orvane {

FocusSoundOutputMonitor::FocusSoundOutputMonitor(const platform::sound::AudioSystem& audio)
    // The system publishes on the main loop, so the change is already where `onChange` runs.
    : subscription_(audio.outputDeviceID().observe([this](const std::string&) {
          if (auto handler = onChange) handler();
      })) {}

} // namespace orvane
