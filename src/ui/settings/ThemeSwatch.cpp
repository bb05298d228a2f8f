/*
 * Draws a small preview of an appearance theme. Cream and dark share one helper that builds a
 * miniature window from three colours, the system theme gets two plain halves, and the result is
 * clipped and bordered the same way in each case.
 */
#include "ui/settings/ThemeSwatch.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

namespace {

// The block colour is used twice, for the column on the left and for the larger area under the
// bar.
View window(const char* block, const char* bar, const char* background) {
    return HStack(VerticalAlignment::center, 6, {
                                                    RoundedRectangle(5).fill(colorFromHex(block)).frame({.width = 44}),
                                                    VStack(HorizontalAlignment::leading, 6, {
                                                                                                RoundedRectangle(4).fill(colorFromHex(bar).opacity(0.8)).frame(48, 12),
                                                                                                RoundedRectangle(5).fill(colorFromHex(block)),
                                                                                            }),
                                                })
        .padding(8)
        .background(colorFromHex(background));
}

} // namespace

View ThemeSwatch::body() const {
    View drawing;
    switch (theme) {
    case OrvaneAppearanceTheme::cream: drawing = window("#FDF9F1", "#201E1D", "#F5EAD8"); break;
    case OrvaneAppearanceTheme::dark: drawing = window("#1A221A", "#F5EAD8", "#101510"); break;
    case OrvaneAppearanceTheme::system:
        // These are the background colours that the cream and dark cases hand to `window`, so a
        // change there has to be repeated here.
        drawing = HStack(0, {Rectangle().fill(colorFromHex("#F5EAD8")), Rectangle().fill(colorFromHex("#101510"))});
        break;
    }
    // The stroke has the same radius of 9 as the clip, so the border follows the cut corners.
    return drawing.clipShape(RoundedRectangle(9)).overlay(RoundedRectangle(9).stroke(OrvanePalette::hairline(), 1)).accessibilityHidden(true);
}

} // namespace orvane
