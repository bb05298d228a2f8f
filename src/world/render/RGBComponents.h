#pragma once

// A colour as red, green and blue fractions 0 … 1, read from hex text such as "#D8A947".

#include <string_view>

namespace orvane {

struct RGBComponents {
    double red = 0;
    double green = 0;
    double blue = 0;

    bool operator==(const RGBComponents&) const = default;
};

// Letters, marks and digits are kept; anything else at either end ("#", spaces) goes. The rest is
// one unsigned 64-bit hex number whose low three bytes are blue, green and red; higher bytes are
// ignored. Empty text, any other character or more than 64 bits reads as black. Never fails.
RGBComponents rgbComponents(std::string_view hex);

} // namespace orvane
