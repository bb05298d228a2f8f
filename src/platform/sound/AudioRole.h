#pragma once

namespace orvane::platform::sound {

// What a stream plays, so the desktop files it where the user expects: short notices with the
// system sounds, longer listening with media.
enum class AudioRole { event, music };

} // namespace orvane::platform::sound
