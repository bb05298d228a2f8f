/*
 * Builds the settings page for the sound played during focus: the source, the sound type or
 * YouTube link, the volume, a status line and two set-up dialogs. Saved choices live in the
 * controller; the controls read them there and write through the local save helper or through
 * controller calls for the link and the volume. Only the link draft and the dialog flags are the
 * page's own state. Switching the sound on may open a dialog first, and then the dialog's button
 * does the saving. Previews are stopped when the switch or the source changes and when the page
 * goes away.
 */
#include "ui/audio/FocusSoundSettingsView.h"

#include "audio/FocusSoundController.h"
#include "audio/SpotifyPlaybackController.h"
#include "audio/YouTubePlaybackController.h"
#include "model/sound/YouTubeLink.h"
#include "platform/ui/Button.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Link.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"
#include "session/FocusAppController.h"
#include "ui/audio/SpotifySourceSettingsView.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/settings/ProductPages.h"
#include "ui/settings/SessionSignalsSettingsView.h"

#include <cmath>
#include <functional>
#include <vector>

namespace orvane {

using namespace platform::ui;

namespace {

const Font& statusFont() { return OrvaneFont::regular13(); }
const Font& hintFont() { return OrvaneFont::regular12(); }

// The switch has no default, so a compiler can warn when a new kind has no title; the return after
// it serves a value outside the enum.
std::string kindTitle(FocusSoundKind kind) {
    switch (kind) {
    case FocusSoundKind::forest: return "Forest";
    case FocusSoundKind::white: return "White noise";
    case FocusSoundKind::pink: return "Pink noise";
    case FocusSoundKind::brown: return "Brown noise";
    }
    return "Forest";
}

// Copies the settings, lets `change` edit the copy's sound settings, and saves the whole.
void save(FocusAppController& controller, const std::function<void(FocusSoundSettings&)>& change) {
    // The copy is taken when the user acts, not when the page was built, so settings changed in
    // between are not overwritten with old values.
    WallpaperSettings changed = controller.wallpaperSettings().get();
    change(changed.focusSound);
    controller.saveWallpaperSettings(changed);
}

View warning(const std::string& message) {
    return Label(message, "exclamationmark.triangle").font(statusFont()).fixedSize(false, true);
}

View quietButton(const std::string& title, std::function<void()> action) {
    return Button(title, std::move(action))
        .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), OrvanePrimaryButtonStyle::Size::compact});
}

// The title is not kept here: kindTitle supplies it, so the tile and the status line name a sound
// alike.
struct KindTile {
    FocusSoundKind kind;
    const char* subtitle;
    const char* help;
};
// The tiles appear in this order. A new kind needs an entry here to be offered, besides its case
// in kindTitle.
constexpr KindTile kindTiles[] = {
    {FocusSoundKind::forest, "Tuned to your world",
     "Gently shaped noise with a tone drawn from your forest and chosen tree."},
    {FocusSoundKind::white, "Bright and even", "A bright, even hiss across the frequency range."},
    {FocusSoundKind::pink, "Softer, like rain", "A softer, balanced sound with less emphasis on high frequencies."},
    {FocusSoundKind::brown, "Deep and warm", "A deeper, warmer sound with more emphasis on low frequencies."},
};

// Rounds to the nearest whole percent because a plain cast would cut off: 0.29 * 100 comes out
// just below 29 in floating point and would show as 28.
int percent(double level) { return static_cast<int>(std::lround(level * 100)); }

} // namespace

// A level of 0.35 gives "35%" followed by the output's name. Without an output, currentLevel
// supplies 0 and the text reads "0%" with "No audio output".
std::string FocusSoundSettingsView::volumeText(double level, const std::optional<FocusSoundOutput>& output) {
    return std::to_string(percent(level)) + "% \u00B7 " + (output ? output->name : std::string("No audio output"));
}

// Each player is asked whether it is previewing before it is stopped, so sound that belongs to a
// running session is left alone.
void FocusSoundSettingsView::stopAllPreviews(FocusAppController& controller) {
    auto& spotify = controller.sessionAudio().spotify();
    if (spotify.isPreviewing.get()) spotify.stop();
    auto& noise = controller.focusSound();
    if (noise.isPreviewing.get()) {
        // onChange is called by hand after the stop and may be empty, hence the check.
        noise.stopPreview(false);
        if (noise.onChange) noise.onChange();
    }
    auto& youtube = controller.sessionAudio().youtube();
    if (youtube.isPreviewing.get()) youtube.stop();
}

// Levels are kept per output id. An output with no stored ambient level counts as 0, so plugging
// in new headphones starts silent even if the speakers were at 0.4, and the user has to raise the
// volume. With Spotify as the source the ambient level comes back, but body does not use it then.
double FocusSoundSettingsView::currentLevel(const FocusSoundSettings& settings,
                                            const std::optional<FocusSoundOutput>& output) {
    if (!output) return 0;
    if (settings.source == FocusSoundSource::youtube) return settings.youtube.level(output->id);
    return settings.level(output->id).value_or(0);
}

// The first matching line wins, so the order is the logic: what prevents playback comes first,
// then what is playing now, then what will happen in a session. With YouTube allowed, a valid link
// and no output, the level is 0 as well, yet the message asks for an output because that test
// stands above the volume test.
std::string FocusSoundSettingsView::statusMessage(const StatusInputs& in) {
    const auto& s = in.settings;
    const bool youtube = s.source == FocusSoundSource::youtube;
    if (youtube && !s.youtube.hasConsented) return "Allow YouTube to test playback or use it during focus.";
    if (youtube && !YouTubeLink::parse(s.youtube.link)) return "Add a public YouTube video or playlist link.";
    if (!in.hasOutput) return "Connect an audio output to set your volume.";
    if (in.level <= 0) return "Volume is at 0%. Raise it gradually to hear your selected sound.";
    if (youtube && in.youtubePresented) return in.youtubeStatus;
    // Stands above the isEnabled test because a preview can run while Focus Sound is off.
    if (in.noisePreviewing)
        return "Previewing " + kindTitle(s.noiseKind) + ". Stops automatically after 10 seconds.";
    if (!s.isEnabled) return "Your choices are saved. Enable Focus Sound to use them during focus.";
    if (!in.focusSessionActive) return "Ready for your next focus session. Your volume will stay the same.";
    // Reaching this point means the sound is enabled, a focus session runs and the YouTube player
    // is not presented, so the user has to start it by hand.
    if (youtube) return "Choose Start Music to play YouTube in Pibbet. Your timer keeps running independently.";
    if (in.sessionPaused) return "Your timer is paused, so the sound is quieter.";
    return "Sound follows your timer. It fades in over 20 seconds and out before you finish.";
}

View FocusSoundSettingsView::body(Context& context) const {
    auto showIntroduction = context.state<bool>(false);
    auto showYouTubeConsent = context.state<bool>(false);
    // Remembers that the consent dialog was opened by the main switch. Allowing YouTube then also
    // enables the sound; opened from the checkbox, the dialog records the consent alone.
    auto enableAfterConsent = context.state<bool>(false);
    // Holds what is typed in the link field. It stays apart from the saved link, so unfinished
    // text is not stored; onAppear fills it from the settings.
    auto linkDraft = context.state<std::string>("");
    // The values observed here change outside the page, for example when the timer pauses or an
    // output is unplugged. A further value drawn from these objects needs its own observe to stay
    // current on screen.
    context.observe(controller.wallpaperSettings());
    context.observe(controller.activeSession());
    context.observe(controller.persistenceErrorMessage());
    context.observe(sound.output);
    context.observe(sound.isPreviewing);
    context.observe(sound.errorMessage);
    context.observe(youtube.isPresented);
    context.observe(youtube.isPreviewing);
    context.observe(youtube.errorMessage);
    context.observe(youtube.status);

    // The callbacks capture these pointers instead of this, so they do not depend on the view
    // object still existing. The controllers themselves must outlive the page.
    FocusAppController* owner = &controller;
    FocusSoundController* noise = &sound;
    const FocusSoundSettings& settings = controller.wallpaperSettings().get().focusSound;
    const auto& session = controller.activeSession().get();
    // A break does not count, so previews remain available during one. A paused focus session
    // still counts.
    const bool focusActive = session && session->kind == SessionKind::focus;
    const double level = currentLevel(settings, sound.output.get());

    // Switching on can end in three ways: YouTube without consent opens the consent dialog,
    // ambient sound without the set-up opens the introduction, and anything else is saved at once.
    // In the first two cases nothing is saved, so the getter still returns the old value and the
    // switch does not stay on. Switching off is saved directly.
    Binding<bool> enabled(
        [owner] { return owner->wallpaperSettings().get().focusSound.isEnabled; },
        [owner, showIntroduction, showYouTubeConsent, enableAfterConsent](bool on) {
            stopAllPreviews(*owner);
            const FocusSoundSettings& current = owner->wallpaperSettings().get().focusSound;
            if (on && current.source == FocusSoundSource::youtube && !current.youtube.hasConsented) {
                enableAfterConsent.set(true);
                showYouTubeConsent.set(true);
                return;
            }
            if (on && current.source == FocusSoundSource::noise && !current.hasAcknowledgedSetup) {
                showIntroduction.set(true);
                return;
            }
            save(*owner, [on](FocusSoundSettings& s) { s.isEnabled = on; });
        });
    Binding<FocusSoundSource> source([owner] { return owner->wallpaperSettings().get().focusSound.source; },
                                     [owner](FocusSoundSource chosen) {
                                         // Previews end first, whichever source they belong to, so
                                         // none is left over from the source being replaced.
                                         stopAllPreviews(*owner);
                                         // Source and switch change in one save. With YouTube
                                         // enabled and the set-up never passed, choosing Ambient
                                         // stores the noise source with isEnabled false; the next
                                         // attempt to switch on then opens the introduction.
                                         save(*owner, [chosen](FocusSoundSettings& s) {
                                             s.source = chosen;
                                             // Switching the ambient sound on always passes the set-up.
                                             if (chosen == FocusSoundSource::noise && !s.hasAcknowledgedSetup)
                                                 s.isEnabled = false;
                                         });
                                     });

    std::vector<View> sourceRows;
    sourceRows.push_back(View(OrvaneSegmentedControl<FocusSoundSource>{
                                  {{FocusSoundSource::noise, "Ambient"},
                                   {FocusSoundSource::youtube, "YouTube"},
                                   {FocusSoundSource::spotify, "Spotify"}},
                                  source,
                                  "Focus Sound source"}
                                  .body())
                             .frame({.maxWidth = 360}));
    // Spotify brings its own view, so the preview button, the volume slider and the status block
    // further down are built only for the other two sources.
    if (settings.source == FocusSoundSource::spotify) {
        sourceRows.push_back(SpotifySourceSettingsView{controller, controller.sessionAudio().spotify()});
    } else {
        const bool youtubeChosen = settings.source == FocusSoundSource::youtube;
        // During a focus session a presented YouTube player is the session's own playback, not a
        // test, so it must not turn the button into "Stop Preview".
        const bool previewActive = youtubeChosen ? youtube.isPresented.get() && !focusActive : sound.isPreviewing.get();
        // A preview needs something to hear and something to play: an output, a level above 0 and,
        // for YouTube, both consent and a link that parses. isEnabled is left out on purpose of
        // the text below, which offers listening while Focus Sound is off.
        const bool canPreview = sound.output.get() && level > 0 && !focusActive &&
                                (!youtubeChosen || (settings.youtube.hasConsented && YouTubeLink::parse(settings.youtube.link)));
        // One button starts and stops, and both go through applyFocusSoundSource; only title and
        // icon differ. A running preview keeps it enabled even when canPreview has become false,
        // for example after the volume was drawn down to 0, so that it can still be stopped.
        View previewButton =
            Button(previewActive ? "Stop Preview" : youtubeChosen ? "Test Playback" : "Preview Sound",
                   previewActive ? "stop.fill" : "play.fill", [owner] { owner->applyFocusSoundSource(); })
                .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact})
                .disabled(!previewActive && !canPreview);

        std::vector<View> content;
        if (!youtubeChosen) {
            std::vector<View> tiles;
            for (const KindTile& tile : kindTiles) {
                const bool chosen = settings.noiseKind == tile.kind;
                FocusSoundKind kind = tile.kind;
                // A click saves the kind at once, with no separate confirmation, also while a
                // focus session runs.
                View t = Button(VStack(HorizontalAlignment::leading, 2,
                                       {Text(kindTitle(kind)).font(Font::named("Figtree-Bold", 14)),
                                        Text(tile.subtitle).font(hintFont()).foreground(OrvanePalette::textSecondary())}),
                                [owner, kind] { save(*owner, [kind](FocusSoundSettings& s) { s.noiseKind = kind; }); })
                             .buttonStyle(OrvaneSelectableTileStyle{chosen})
                             .help(tile.help);
                // The tile style shows the choice only to the eye; the trait tells assistive
                // technology about it.
                tiles.push_back(chosen ? t.accessibilityAddTraits(AccessibilityTrait::selected) : t);
            }
            // Two flexible columns lay the four tiles out in two rows.
            content.push_back(LazyVGrid({GridItem::flexible(10).withSpacing(10), GridItem::flexible(10)},
                                        ViewList(std::move(tiles)), 10)
                                  .accessibilityElement(AccessibilityChildren::contain)
                                  .accessibilityLabel("Focus Sound type"));
            content.push_back(HStack(VerticalAlignment::top, 12,
                                     {Text(focusActive ? "During focus, changes apply to your session. Preview is "
                                                         "available between focus sessions."
                                                       : "Listen for 10 seconds without starting a session, even when "
                                                         "Focus Sound is off.")
                                          .font(hintFont())
                                          .foreground(OrvanePalette::textSecondary())
                                          .fixedSize(false, true),
                                      Spacer(8), previewButton}));
        }
        if (youtubeChosen) {
            // Serves both the Return key and the "Use Link" button. On success the draft takes
            // over the link as it was stored; when the controller turns it down, the typed text
            // stays so the user can correct it.
            auto applyLink = [owner, linkDraft] {
                if (owner->setYouTubeLink(linkDraft.get()))
                    linkDraft.set(owner->wallpaperSettings().get().focusSound.youtube.link);
            };
            const auto typed = YouTubeLink::parse(linkDraft.get());
            // Compares the parsed address, not the raw text, so a youtu.be form of the link
            // already saved leaves the button disabled.
            const bool canUse = typed && typed->watchURL() != settings.youtube.link;
            // Unlike a test, starting music in a session also needs Focus Sound enabled. A missing
            // output needs no test of its own, since currentLevel returns 0 then.
            const bool canStart = settings.isEnabled && settings.youtube.hasConsented &&
                                  YouTubeLink::parse(settings.youtube.link) && level > 0;
            // Ticking the box saves nothing by itself: the getter keeps returning false until the
            // dialog has stored the consent. Unticking is saved right away and leaves isEnabled as
            // it was; statusMessage then asks for consent before anything else.
            Binding<bool> consent([owner] { return owner->wallpaperSettings().get().focusSound.youtube.hasConsented; },
                                  [owner, showYouTubeConsent, enableAfterConsent](bool allowed) {
                                      if (allowed) {
                                          // Consent is given only in the dialog.
                                          enableAfterConsent.set(false);
                                          showYouTubeConsent.set(true);
                                          return;
                                      }
                                      save(*owner, [](FocusSoundSettings& s) { s.youtube.hasConsented = false; });
                                  });
            std::vector<View> buttons{previewButton};
            // In a focus session previewButton is always disabled, and this button takes its
            // place.
            if (focusActive)
                buttons.push_back(Button("Start Music", [owner] { owner->syncYouTubePlayback(); }).disabled(!canStart));
            if (!settings.youtube.link.empty())
                buttons.push_back(Button("Remove Link", [owner, linkDraft] {
                    // The field is emptied only after the controller has accepted the removal, so
                    // it keeps matching the saved link.
                    if (owner->setYouTubeLink("")) linkDraft.set("");
                }));

            std::vector<View> rows;
            rows.push_back(Text("YouTube video or playlist").font(Font::named("Figtree-SemiBold", 12)));
            rows.push_back(HStack(VerticalAlignment::center, 8,
                                  {TextField("Paste a YouTube link", linkDraft.binding())
                                       .textFieldStyle(TextFieldStyle::roundedBorder)
                                       .accessibilityLabel("YouTube link")
                                       .onSubmit(applyLink),
                                   Button("Use Link", applyLink).disabled(!canUse)}));
            // An empty field is not a mistake, so the hint waits until there is text that does not
            // parse.
            if (!linkDraft.get().empty() && !typed)
                rows.push_back(Text("Paste a video or playlist link from youtube.com or youtu.be."));
            rows.push_back(HStack(VerticalAlignment::center, 8, ViewList(std::move(buttons))));
            rows.push_back(Toggle("Allow YouTube playback", consent).toggleStyle(ToggleStyle::checkbox));
            rows.push_back(Text("The video plays above Pibbet and follows your timer. Hiding Pibbet pauses it. Your next "
                                "session continues where you left off. Stop music at any time without stopping the "
                                "timer. Test Playback lasts 10 seconds."));
            rows.push_back(Text("Some videos, especially music videos, can only be played on YouTube itself. ORVANE "
                                "then offers to open them there."));
            rows.push_back(Text("YouTube is an optional online service from Google. Playback can include ads and uses "
                                "more resources than locally generated noise."));
            rows.push_back(HStack(VerticalAlignment::center, 12,
                                  {Link("Playback privacy", productWebPageURL("/privacy/", "youtube-playback")),
                                   Link("Google Privacy Policy", providerPrivacyPolicy)}));
            content.push_back(VStack(HorizontalAlignment::leading, 10, ViewList(std::move(rows)))
                                  .font(hintFont())
                                  .foreground(OrvanePalette::textSecondary())
                                  .fixedSize(false, true)
                                  .padding(Edges::top, 8));
        }
        sourceRows.push_back(VStack(HorizontalAlignment::leading, 10, ViewList(std::move(content))));

        const auto& output = sound.output.get();
        // The getter returns the level this page was built with, so the slider relies on a rebuild
        // to show a saved change. The setter asks for the output at the moment of the change,
        // because the device may have been switched since the page was built and the level must go
        // to the one in use.
        Binding<double> volume([level] { return level; },
                               [owner, noise](double changed) {
                                   // Without an output there is nothing to remember the level for.
                                   if (const auto& current = noise->output.get())
                                       owner->updateFocusSoundSettings(current->id, changed);
                               });
        // The text beside the slider and the value read out by assistive technology both use
        // percent, so they agree: 0.42 gives 42 in each.
        sourceRows.push_back(VStack(
            HorizontalAlignment::leading, 8,
            {HStack(VerticalAlignment::center, 8,
                    {Text("Volume").font(OrvaneFont::semibold14()), Spacer(),
                     Text(volumeText(level, output))
                         .font(statusFont().monospacedDigit())
                         .foreground(OrvanePalette::textSecondary())
                         .lineLimit(1)}),
             Slider(volume)
                 .accessibilityLabel("Focus Sound volume")
                 .accessibilityValue(std::to_string(percent(level)) + " percent")
                 .tint(OrvanePalette::accentControl())
                 .disabled(!output),
             Text(youtubeChosen ? "YouTube remembers its own volume for each audio output, separately from ambient sound."
                                : "Volume is remembered for each audio output, including after a session ends.")
                 .font(hintFont())
                 .foreground(OrvanePalette::textSecondary())
                 .fixedSize(false, true)}));
    }

    // sourceRows is moved into the card below, so every row has to be in it by now.
    std::vector<View> page;
    page.push_back(SettingsSection{
        "Focus sound",
        "Background sound while you focus. Your choices save automatically.",
        View(),
        {SettingsCard{{
                          SettingsRow{"Play sound during focus", "Breaks stay silent.",
                                      Toggle("Focus Sound", enabled)
                                          .toggleStyle(ToggleStyle::switchStyle)
                                          .labelsHidden()
                                          .tint(OrvanePalette::accentControl())}
                              .body(),
                          SettingsSection::rowChrome(VStack(HorizontalAlignment::leading, 16, ViewList(std::move(sourceRows)))),
                      }}
             .body()}}
                       .body());

    // statusMessage knows only ambient sound and YouTube, so Spotify gets no status block.
    if (settings.source != FocusSoundSource::spotify) {
        const bool youtubeChosen = settings.source == FocusSoundSource::youtube;
        // The values are matched to the fields by position. The last three are all bools, so
        // swapping two of them would still compile and show the wrong message.
        StatusInputs inputs{settings,
                            sound.output.get().has_value(),
                            level,
                            youtube.isPresented.get(),
                            youtube.status.get(),
                            sound.isPreviewing.get(),
                            focusActive,
                            session && session->status == SessionStatus::paused};
        std::vector<View> status;
        // The slashed speaker also appears without an output, because the level is 0 then.
        status.push_back(Label(statusMessage(inputs), level > 0 ? "speaker.wave.2" : "speaker.slash")
                             .font(statusFont())
                             .foreground(OrvanePalette::textSecondary())
                             .fixedSize(false, true));
        // Only the chosen source's error is shown; an error of the other one stays out of sight
        // until that source is selected.
        const auto& error = youtubeChosen ? youtube.errorMessage.get() : sound.errorMessage.get();
        if (error) {
            status.push_back(warning(*error));
            // What is tried again depends on the state this page was built with: YouTube is synced
            // with the session, ambient sound outside focus is applied as the preview button does
            // it, and during focus the failure is cleared so that the session can start the sound.
            status.push_back(quietButton("Try Again", [owner, noise, youtubeChosen, focusActive] {
                if (youtubeChosen) return owner->syncYouTubePlayback();
                if (!focusActive) return owner->applyFocusSoundSource();
                // The session audio starts the sound again once the failure is forgotten.
                noise->failed = false;
                // Flag and message are both cleared before onChange runs, so a listener no longer
                // finds the failure.
                noise->errorMessage.set(std::nullopt);
                if (noise->onChange) noise->onChange();
            }));
        }
        if (const auto& failure = controller.persistenceErrorMessage().get()) status.push_back(warning(*failure));
        status.push_back(Text("Start with a low, comfortable volume and keep your surroundings audible.")
                             .font(hintFont())
                             .foreground(OrvanePalette::textSecondary())
                             .fixedSize(false, true));
        // One stored level in either map is enough to offer this, since the button clears both.
        if (!settings.levelsByOutput.empty() || !settings.youtube.levelsByOutput.empty())
            status.push_back(quietButton("Forget Saved Volumes", [owner] {
                // Without stored levels, ambient sound reads as 0 on every output, and the same
                // save switches Focus Sound off. The link, the YouTube consent and the passed
                // set-up are kept.
                save(*owner, [](FocusSoundSettings& s) {
                    s.levelsByOutput.clear();
                    s.youtube.levelsByOutput.clear();
                    s.isEnabled = false;
                });
            }));
        page.push_back(VStack(HorizontalAlignment::leading, 10, ViewList(std::move(status))));
    }
    // Added for every source, Spotify included.
    page.push_back(SessionSignalsSettingsView{&controller});

    return VStack(HorizontalAlignment::leading, 24, ViewList(std::move(page)))
        .foreground(OrvanePalette::textPrimary())
        .alert("Set up Focus Sound", showIntroduction.binding(),
               {AlertButton{"Enable Focus Sound", ButtonRole::none,
                            [owner] {
                                // Both flags go into one save, so the sound is never enabled from
                                // here without the set-up being marked as passed. Cancelling saves
                                // nothing: the switch stays off and the next attempt opens this
                                // dialog again.
                                save(*owner, [](FocusSoundSettings& s) {
                                    s.isEnabled = true;
                                    s.hasAcknowledgedSetup = true;
                                });
                            }},
                AlertButton::cancel()},
               "Choose a sound and raise the volume gradually to a comfortable level. Your choices save automatically. "
               "Music can work against the masking effect, so pause it while finding your level.")
        .alert("Allow YouTube playback?", showYouTubeConsent.binding(),
               {AlertButton{"Allow YouTube", ButtonRole::none,
                            [owner, enableAfterConsent] {
                                // Opened by the main switch, the flag is true and the save sets
                                // consent and isEnabled; opened by the checkbox, it is false and
                                // isEnabled keeps its value instead of being switched off.
                                bool enable = enableAfterConsent.get();
                                save(*owner, [enable](FocusSoundSettings& s) {
                                    s.youtube.hasConsented = true;
                                    if (enable) s.isEnabled = true;
                                });
                                // Both buttons of the dialog reset the flag, so a request to
                                // enable does not carry over to a later consent.
                                enableAfterConsent.set(false);
                            }},
                AlertButton::cancel("Cancel", [enableAfterConsent] { enableAfterConsent.set(false); })},
               "ORVANE shows YouTube\u2019s own player above Pibbet. YouTube receives connection and playback "
               "information and may play ads. ORVANE keeps no YouTube cookies between sessions, so you are not signed "
               "in. Your projects and focus history are not sent. You can turn this off at any time.")
        .onAppear([owner, linkDraft] { linkDraft.set(owner->wallpaperSettings().get().focusSound.youtube.link); })
        // No test playback outlives the page.
        .onDisappear([owner] { stopAllPreviews(*owner); });
}

} // namespace orvane
