/*
 * Draws the fill behind the content and the outline over it, so content reaching the edge cannot
 * cover the line.
 */
#include "ui/editors/RoundedCardBackground.h"

#include "platform/ui/Shape.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View RoundedCardBackground::body(const View& content) const {
    return content.background(RoundedRectangle(18).fill(OrvanePalette::surface())).overlay(RoundedRectangle(18).stroke(OrvanePalette::border(), 1));
}

} // namespace orvane
