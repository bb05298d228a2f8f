/*
 * Edits the Spotify source: a playlist link, a consent switch and a playback test. The link lives
 * in a local draft until it is submitted; savePlaylist then parses it and writes it to the
 * wallpaper settings, while the switch writes there at once. Rendering reads the stored settings
 * back, so the test button depends on what was saved and not on what is being typed. The draft is
 * filled from the settings when the page appears.
 */
#include "ui/audio/SpotifySourceSettingsView.h"

#include "audio/SpotifyPlaybackController.h"
#include "audio/SpotifyPlaylist.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneDesign.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

namespace {
constexpr char introduction[] =
    "Use the Spotify app and one playlist for your focus sessions. Spotify keeps control of its volume.";
constexpr char caption[] = "Existing Spotify playback stays untouched. Only music started by ORVANE follows your "
                           "timer; no Spotify account is connected to ORVANE.";
} // namespace

void SpotifySourceSettingsView::savePlaylist(FocusAppController& controller, std::string& draft, bool& invalidLink) {
    std::string typed = platform::text::trimmed(draft);
    auto playlist = SpotifyPlaylist::parse(typed);
    // Blank text is not refused: a few spaces trim to an empty string and go on to the save, which
    // is how the playlist gets cleared.
    if (!typed.empty() && !playlist) {
        invalidLink = true;
        return;
    }
    // Changes one field on a copy of the whole settings, so that the other settings are saved back
    // as they were.
    WallpaperSettings changed = controller.wallpaperSettings().get();
    changed.focusSound.spotify.playlist = playlist ? playlist->webLink() : "";
    if (!controller.saveWallpaperSettings(changed)) return;
    invalidLink = false;
    // Read back from the controller and not from the parsed value, so the field shows what the
    // settings now hold.
    draft = controller.wallpaperSettings().get().focusSound.spotify.playlist;
}

View SpotifySourceSettingsView::body(Context& context) const {
    // Both states belong to the page and not to the settings, so a refused link can stay in the
    // field with its message while the stored playlist is unchanged.
    auto draft = context.state<std::string>("");
    auto invalidLink = context.state<bool>(false);
    context.observe(controller.wallpaperSettings());
    context.observe(controller.activeSession());
    context.observe(controller.persistenceErrorMessage());
    context.observe(playback.isPreviewing);
    context.observe(playback.status);
    context.observe(playback.errorMessage);

    FocusAppController* owner = &controller;
    SpotifyPlaybackController* spotify = &playback;
    const SpotifySoundSettings& saved = controller.wallpaperSettings().get().focusSound.spotify;
    // savePlaylist works on plain references, so both states are copied out, passed in and set
    // again. The flag has to start from its current value, because a failed save returns without
    // touching it.
    auto save = [owner, draft, invalidLink] {
        std::string text = draft.get();
        bool invalid = invalidLink.get();
        savePlaylist(*owner, text, invalid);
        draft.set(text);
        invalidLink.set(invalid);
    };
    // An emptied draft goes through the same save as typed text, so removal follows the same
    // rules.
    auto remove = [draft, save] {
        draft.set("");
        save();
    };
    // Keeps no state of its own: the getter reads the saved consent, so the switch shows what is
    // stored and not merely the last press.
    Binding<bool> consent(
        [owner] { return owner->wallpaperSettings().get().focusSound.spotify.hasConsented; },
        [owner](bool allowed) {
            WallpaperSettings changed = owner->wallpaperSettings().get();
            changed.focusSound.spotify.hasConsented = allowed;
            owner->saveWallpaperSettings(changed);
        });

    const bool previewing = playback.isPreviewing.get();
    // A running test keeps the button enabled, so it can be stopped even after consent was
    // withdrawn. Starting one takes saved consent, a stored link that parses and no active
    // session; with the first two met but a session running, the button is disabled.
    const bool canTest = previewing || (saved.hasConsented && SpotifyPlaylist::parse(saved.playlist) &&
                                        !controller.activeSession().get());
    const auto& error = playback.errorMessage.get();

    std::vector<View> rows;
    rows.push_back(Text(introduction).fixedSize(false, true));
    rows.push_back(TextField("Spotify playlist link", draft.binding()).textFieldStyle(TextFieldStyle::roundedBorder).onSubmit(save));
    rows.push_back(HStack(VerticalAlignment::center, 8, {
                                                            Button("Save Playlist", save),
                                                            Button("Remove", remove).disabled(saved.playlist.empty()),
                                                        }));
    if (invalidLink.get())
        rows.push_back(Text("Enter a Spotify playlist link, for example " + std::string(SpotifyPlaylist::webPlayerHost) +
                            "/playlist/\u2026")
                           .foreground(OrvanePalette::coral())
                           .fixedSize(false, true));
    rows.push_back(Toggle("Allow ORVANE to control Spotify", consent).toggleStyle(ToggleStyle::switchStyle));
    rows.push_back(Text(caption).font(Font::named("Figtree-Regular", 11)).foreground(OrvanePalette::textSecondary()).fixedSize(false, true));
    rows.push_back(HStack(VerticalAlignment::center, 8, {
                                                            Button(previewing ? "Stop Test" : "Test Playback",
                                                                   [owner] { owner->applyFocusSoundSource(); })
                                                                .disabled(!canTest),
                                                            Button("Open Spotify", [spotify] { spotify->player().openApp(); }),
                                                        }));
    rows.push_back(Text(error ? *error : playback.status.get())
                       .font(OrvaneFont::regular12())
                       .foreground(OrvanePalette::textSecondary())
                       .fixedSize(false, true));
    if (error) rows.push_back(Button("Try Again", [owner] { owner->syncSpotifyPlayback(); }));
    // Reported apart from the playback error above, so a failed save and a failed playback can
    // show together.
    if (const auto& failure = controller.persistenceErrorMessage().get())
        rows.push_back(Text(*failure).foreground(OrvanePalette::coral()).fixedSize(false, true));

    // The draft is empty on the first render and filled on appearing. It is not refilled on later
    // renders, so a settings change elsewhere does not overwrite what is being typed.
    return VStack(HorizontalAlignment::leading, 12, ViewList(std::move(rows)))
        .onAppear([owner, draft] { draft.set(owner->wallpaperSettings().get().focusSound.spotify.playlist); })
        // Leaving the page ends a test that is still playing.
        .onDisappear([spotify] {
            // The check limits this to a test: playback that is not a preview goes on when the
            // page closes.
            if (spotify->isPreviewing.get()) spotify->stop();
        });
}

} // namespace orvane
