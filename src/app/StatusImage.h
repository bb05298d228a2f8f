#pragma once

// The tray icon: the program's mark (or the "scope" symbol when its file is missing) at 18 × 18
// points, drawn as a template image in the tray's foreground colour, with a dot badge cut into
// its top right corner while a release notice is pending.

#include "platform/display/CairoFwd.h"
#include "platform/display/Geometry.h"

#include <filesystem>
#include <string>

namespace orvane {

struct StatusImage {
    enum class Source { asset, symbol };
    static constexpr double side = 18;

    std::filesystem::path iconFile;
    bool hasNotice = false;

    Source source() const;
    // The same icon as a symbolic icon in the theme folder `theme`: its name when the theme holds
    // it ("orvane-tray-symbolic", with the badge "orvane-tray-notice-symbolic"), else empty.
    std::string symbolicIconName(const std::filesystem::path& theme) const;
    // Draws into a box of `size` (the icon is centred and scaled to fit) in `foreground`.
    void paint(cairo_t* cr, platform::display::Size size, platform::display::Color foreground) const;
};

} // namespace orvane
