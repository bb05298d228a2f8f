#pragma once

#include "platform/ui/Color.h"

#include <string_view>

namespace orvane {

// A colour text such as "#56633F" (stored project and list colours, the palette's own values) as
// an opaque sRGB colour. Every "#" is trimmed from both ends; the rest is scanned as a hexadecimal
// number (leading white space and a "0x" skipped, stopping at the first other character); red,
// green and blue are its bits 16–23, 8–15 and 0–7. Nothing scanned gives black, a number too
// large for 64 bits gives white, higher bits are ignored: "#FFF" is 0x000FFF, "#F5EAD8FF" is
// #EAD8FF. It never fails.
platform::ui::Color colorFromHex(std::string_view text);
// The same, as the components the platform draws with.
platform::ui::RGBA nsColorFromHex(std::string_view text);

} // namespace orvane
