/*
 * A width and height pair, zero by default, compared field by field.
 */
#pragma once

namespace orvane::platform::scene {

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

} // namespace orvane::platform::scene
