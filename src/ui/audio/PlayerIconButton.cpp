/*
 * Builds a symbol button and leaves its style open, so the calling card can apply bordered or
 * plain.
 */
#include "ui/audio/PlayerIconButton.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace orvane {

using namespace platform::ui;

View playerIconButton(const char* symbol, const char* label, std::function<void()> action) {
    return Button(Image::symbol(symbol), std::move(action)).accessibilityLabel(label);
}

} // namespace orvane
