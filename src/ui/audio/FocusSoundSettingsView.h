#pragma once

// The Sound page of the settings: whether sound plays during focus, where it comes from (the
// program's noise, a YouTube link or a Spotify playlist), and a status block that says what the
// sound will do next. Every choice is saved the moment it is made; the page keeps no model of its
// own and reads the published settings and the audio controllers on every render.

#include "model/sound/FocusSoundSettings.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace orvane {

class FocusAppController;
class FocusSoundController;
class YouTubePlaybackController;
struct FocusSoundOutput;

struct FocusSoundSettingsView {
    // Where "Google Privacy Policy" leads. The product's own page on YouTube playback lies on the
    // product's web host, as every page of ours does.
    static constexpr const char* providerPrivacyPolicy = "https://policies.google.com/privacy";

    FocusAppController& controller;
    // The controller's `focusSound()` and `sessionAudio().youtube()`.
    FocusSoundController& sound;
    YouTubePlaybackController& youtube;

    platform::ui::View body(platform::ui::Context& context) const;

    // Ends every test playback the page may have started: Spotify's, the noise's (faded) and
    // YouTube's. Run when the page goes away and before the switch or the source changes.
    static void stopAllPreviews(FocusAppController& controller);

    // The volume of the chosen source on `output`: 0 without an output or a saved level.
    static double currentLevel(const FocusSoundSettings& settings, const std::optional<FocusSoundOutput>& output);

    // The volume row's value: the rounded percentage, then the output's name or "No audio output".
    static std::string volumeText(double level, const std::optional<FocusSoundOutput>& output);

    // What the page knows when it words the status line.
    struct StatusInputs {
        FocusSoundSettings settings;
        bool hasOutput = false;
        double level = 0;
        bool youtubePresented = false;
        std::string youtubeStatus;
        bool noisePreviewing = false;
        bool focusSessionActive = false;
        bool sessionPaused = false;
    };
    static std::string statusMessage(const StatusInputs& inputs);
};

} // namespace orvane
