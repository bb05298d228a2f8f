/*
 * Builds the card from the controller's published state: the player's native view on top, and
 * below it one line that shows the error in place of the status, with a Retry button only while
 * there is an error. It keeps no state of its own and holds the controller by reference, so the
 * controller must outlive it.
 */
#include "audio/YouTubeVideoCard.h"

#include "audio/YouTubePlaybackController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NativeView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View YouTubeVideoCard::body(Context& context) const {
    context.observe(playback.status);
    context.observe(playback.errorMessage);
    const auto& error = playback.errorMessage.get();
    // Without a host view a black area takes its place, so the card keeps its 16:9 shape.
    View video = playback.player().hostView() ? NativeViewContainer(playback.player().hostView()) : View(Color::black());
    // The button's action gets its own copy, since it may run after this card value is gone.
    auto again = retry;
    return VStack(HorizontalAlignment::leading, 8,
                  {
                      video.aspectRatio(16.0 / 9.0, ContentMode::fit).clipShape(Shape::roundedRectangle(10)),
                      HStack(VerticalAlignment::center, 8,
                             {
                                 Text(error ? *error : playback.status.get())
                                     .font(OrvaneFont::regular12())
                                     .foreground(error ? OrvanePalette::coral() : OrvanePalette::textSecondary())
                                     .lineLimit(2),
                                 Spacer(0),
                                 error ? Button("Retry", [again] {
                                             // Calling an empty std::function throws, so an unset
                                             // retry does nothing.
                                             if (again) again();
                                         })
                                       : View(),
                             }),
                  })
        .padding(10)
        .background(Shape::roundedRectangle(16).fill(OrvanePalette::canvas()))
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityLabel("YouTube");
}

} // namespace orvane
