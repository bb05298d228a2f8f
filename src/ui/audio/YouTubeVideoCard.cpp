/*
 * Draws a fixed-size card: the player's view on black, a notice over it when needed, and a row of
 * controls below. The card renders from the playback controller's values, and its pause and stop
 * buttons write plain fields there before calling the method that acts on them. An error changes
 * three places together: the notice, the status text and the main button.
 */
#include "ui/audio/YouTubeVideoCard.h"

#include "audio/YouTubePlaybackController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/audio/PlayerIconButton.h"
#include "ui/audio/YouTubePlayerSurface.h"
#include "ui/design/OrvaneDesign.h"

#include <optional>
#include <string>

namespace orvane {

using namespace platform::ui;

namespace {

// Over the video while it cannot show anything yet: what went wrong, or that it is loading.
View overlay(const char* symbol, const std::string& text) {
    // White and not a palette colour, because the notice lies on the black fill behind the video.
    return VStack(HorizontalAlignment::center, 6,
                  {Image::symbol(symbol).font(Font::system(18)),
                   Text(text).font(Font::named("Figtree-Regular", 11)).multilineTextAlignment(TextAlignment::center)})
        .foreground(Color::white(1, 0.85))
        .padding(16);
}

} // namespace

void YouTubeVideoCard::togglePause(YouTubePlaybackController& playback) {
    // Has to be set before the reconcile, which gets no argument telling it of the press. While
    // playing this stores true, while paused false.
    playback.userPaused = playback.isPlaying.get();
    playback.reconcilePlayback();
}

void YouTubeVideoCard::stopForSession(YouTubePlaybackController& playback) {
    // Taken before stop() runs, so the noted session does not depend on what stopping does to
    // sessionID.
    playback.dismissedSessionID = playback.sessionID;
    playback.stop();
}

View YouTubeVideoCard::body(Context& context) const {
    context.observe(playback.isPresented);
    context.observe(playback.isPlaying);
    context.observe(playback.errorMessage);
    context.observe(playback.status);

    YouTubePlaybackController* youtube = &playback;
    const auto& error = playback.errorMessage.get();
    const bool playing = playback.isPlaying.get();

    View notice;
    // An error wins over loading. Without one, the status covers the video while it is presented
    // but has not played yet; after that, a pause leaves the picture uncovered.
    if (error) notice = overlay("exclamationmark.triangle", *error);
    else if (playback.isPresented.get() && !playback.hasPlayed()) notice = overlay("play.rectangle", playback.status.get());

    // Listed from back to front: black fill, player, notice. The size is 16:9 rounded up, as 360 *
    // 9 / 16 is 202.5.
    View video = ZStack({Rectangle().fill(Color::black()), YouTubePlayerSurface{playback.player().hostView()}, notice})
                     .frame(360, 203)
                     .clipShape(RoundedRectangle(8))
                     .overlay(RoundedRectangle(8).stroke(OrvanePalette::textPrimary().opacity(0.08), 1));

    // Button is wrapped in View so that both branches of the conditional have the same type.
    View action = error ? View(Button("Retry", retry))
                        : playerIconButton(playing ? "pause.fill" : "play.fill", playing ? "Pause YouTube" : "Resume YouTube",
                                     [youtube] { togglePause(*youtube); });
    // The full error text already lies over the video, so this single line carries a short hint
    // instead.
    View controls = HStack(VerticalAlignment::center, 8,
                           {Text(error ? std::string("Playback needs attention") : playback.status.get())
                                .font(Font::named("Figtree-Regular", 10))
                                .foreground(OrvanePalette::textSecondary())
                                .lineLimit(1),
                            Spacer(4), action.buttonStyle(ButtonStyle::bordered()),
                            playerIconButton("arrow.up.right.square", "Open on YouTube", [youtube] { youtube->player().openOnYouTube(); })
                                .help("Open on YouTube")
                                .buttonStyle(ButtonStyle::plain()),
                            playerIconButton("stop.fill", "Stop YouTube", [youtube] { stopForSession(*youtube); })
                                .help("Stop music; keep focusing")
                                .buttonStyle(ButtonStyle::plain())})
                        .frame({.height = 32});

    // The frame is the sum of its parts: 360 + 2 * 8 = 376 wide, and 203 + 8 + 32 + 2 * 8 = 259
    // high. A change to the video size, row height, spacing or padding has to be carried over
    // here.
    return VStack(HorizontalAlignment::center, 8, {video, controls})
        .padding(8)
        .frame(376, 259)
        .background(RoundedRectangle(12).fill(OrvanePalette::canvas()))
        .overlay(RoundedRectangle(12).stroke(OrvanePalette::border(), 1))
        .foreground(OrvanePalette::textPrimary());
}

} // namespace orvane
