#pragma once

// The Spotify part of the Sound settings, shown in place of the sound controls when Spotify is the
// chosen source: the one playlist link, the consent to control Spotify, a ten-second test, opening
// Spotify, and what the Spotify controller says.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane {

class FocusAppController;
class SpotifyPlaybackController;

struct SpotifySourceSettingsView {
    FocusAppController& controller;
    // The controller's own `sessionAudio().spotify()`.
    SpotifyPlaybackController& playback;

    platform::ui::View body(platform::ui::Context& context) const;

    // Saves the typed link in its canonical form, or none when the field is blank; a link that is
    // not a playlist is refused with `invalidLink` and nothing is saved. On a successful save the
    // field shows what was stored and the flag clears; a failed save changes neither (the
    // controller's persistence error tells the user).
    static void savePlaylist(FocusAppController& controller, std::string& draft, bool& invalidLink);
};

} // namespace orvane
