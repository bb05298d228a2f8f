/*
 * Shows a presentation as three centred lines, with size and colour giving the headline the most
 * weight, and keeps no state.
 */
#include "ui/timer/FocusSessionPage.h"

#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View focusSessionPage(const FloatingTimerPresentation& presentation) {
    // The frame grows to all the space on offer before the background is applied, so the canvas
    // colour covers the page and not just the texts.
    return VStack(HorizontalAlignment::center, 12,
                  {
                      Text(presentation.eyebrow).font(OrvaneFont::semibold12()).foreground(OrvanePalette::textTertiary()),
                      Text(presentation.headline).font(OrvaneFont::display54()).foreground(OrvanePalette::textPrimary()),
                      Text(presentation.detail).font(OrvaneFont::regular14()).foreground(OrvanePalette::textSecondary()),
                  })
        .frame({.maxWidth = infinity, .maxHeight = infinity})
        .background(OrvanePalette::canvas());
}

} // namespace orvane
