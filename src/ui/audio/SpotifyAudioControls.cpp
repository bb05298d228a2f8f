/*
 * Draws the Spotify card as a header row above a status row, from values it observes on the
 * playback controller. Presses go back to that same controller: the pause button writes flags and
 * asks for a reconcile, and the card looks different once the observed values have changed. An
 * error takes the place of both the status text and the pause button.
 */
#include "ui/audio/SpotifyAudioControls.h"

#include "audio/SpotifyPlaybackController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/audio/PlayerIconButton.h"
#include "ui/design/OrvaneDesign.h"

#include <string>

namespace orvane {

using namespace platform::ui;

void SpotifyAudioControls::togglePause(SpotifyPlaybackController& playback) {
    // A press can still arrive after ownership has ended; the flags must then stay as they are.
    if (!playback.isOwned.get()) return;
    // Read once, before a flag is written, because it decides both. While playing, userPaused
    // becomes true and pausedByUs is left alone; while paused, userPaused becomes false and
    // pausedByUs becomes true.
    const bool wasPlaying = playback.isPlaying.get();
    playback.userPaused = wasPlaying;
    if (!wasPlaying) playback.pausedByUs = true;
    // Comes last, so that the reconcile finds both flags already set.
    playback.scheduleReconcile();
}

View SpotifyAudioControls::body(Context& context) const {
    context.observe(playback.isPlaying);
    context.observe(playback.isOwned);
    context.observe(playback.isPreviewing);
    context.observe(playback.status);
    context.observe(playback.errorMessage);

    // The button actions run after this call has returned, so they hold the controller's address;
    // the controller has to outlive the card.
    SpotifyPlaybackController* spotify = &playback;
    const bool owned = playback.isOwned.get();
    const bool playing = playback.isPlaying.get();
    const auto& error = playback.errorMessage.get();

    View header = HStack(VerticalAlignment::center, 8, {
                                                           Label("Spotify", "music.note").font(OrvaneFont::semibold11()),
                                                           Spacer(),
                                                           playerIconButton("arrow.up.right.square", "Open Spotify",
                                                                      [spotify] { spotify->player().openApp(); }),
                                                           owned ? playerIconButton("stop.fill", "Stop Spotify audio",
                                                                              [spotify] { spotify->dismiss(); })
                                                                 : View(),
                                                       })
                      .buttonStyle(ButtonStyle::plain());

    // Stays an empty view when there is neither an error nor ownership, since nothing could be
    // paused. An error wins over ownership: Retry then replaces pause, while the stop button in
    // the header remains.
    View action;
    if (error) action = Button("Retry", retry);
    else if (owned)
        action = playerIconButton(playing ? "pause.fill" : "play.fill", playing ? "Pause Spotify audio" : "Resume Spotify audio",
                            [spotify] { togglePause(*spotify); });
    View controls = HStack(VerticalAlignment::center, 8, {
                                                             Text(error ? *error : playback.status.get())
                                                                 .font(Font::named("Figtree-Regular", 10))
                                                                 .lineLimit(2),
                                                             Spacer(4),
                                                             action,
                                                         })
                        .buttonStyle(ButtonStyle::bordered());

    return VStack(HorizontalAlignment::leading, 6, {header, controls})
        .padding(10)
        .frame({.height = 84})
        .background(RoundedRectangle(12).fill(OrvanePalette::canvas()))
        .foreground(OrvanePalette::textPrimary());
}

} // namespace orvane
