#include "ReaderProperties.h"

#include "platform/display/StatusNotifierItem.h"

#include <charconv>
#include <cmath>

namespace orvane::fuzz {

namespace {

using platform::display::StatusNotifierItem;
using Tray = StatusNotifierItem::ShellTray;

std::string number(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// A tray as the shell's script prints it (the screen's number, which the tray does not keep, as 0).
std::string printed(const Tray& tray) {
    std::string line = "0";
    for (double n : {tray.screen.x, tray.screen.y, tray.screen.width, tray.screen.height}) line += " " + number(n);
    line += " " + tray.edge + " " + number(tray.thickness);
    for (double n : {tray.inPanel.x, tray.inPanel.y, tray.inPanel.width, tray.inPanel.height}) line += " " + number(n);
    return line;
}

} // namespace

Broken shellTraysHold(std::string_view bytes) {
    const std::string text(bytes);
    const std::vector<Tray> trays = StatusNotifierItem::parseShellTrays(text);
    // Each tray is one whole line of what was printed, read on its own: no tray is made of parts of
    // two lines, and no line gives two trays.
    std::vector<Tray> lineByLine;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        auto fromLine = StatusNotifierItem::parseShellTrays(text.substr(start, end - start));
        if (fromLine.size() > 1) return "one line gave " + std::to_string(fromLine.size()) + " trays";
        lineByLine.insert(lineByLine.end(), fromLine.begin(), fromLine.end());
        start = end + 1;
    }
    if (lineByLine != trays) return "the trays read otherwise line by line";
    std::string again;
    for (const Tray& tray : trays) {
        // Only a tray the display can place: finite numbers, sizes above nothing, a named edge.
        for (double n : {tray.screen.x, tray.screen.y, tray.screen.width, tray.screen.height, tray.thickness, tray.inPanel.x,
                         tray.inPanel.y, tray.inPanel.width, tray.inPanel.height})
            if (!std::isfinite(n)) return "a tray with a number that is not finite";
        if (tray.screen.width <= 0 || tray.screen.height <= 0 || tray.thickness <= 0 || tray.inPanel.width <= 0 ||
            tray.inPanel.height <= 0)
            return "a tray with a size of nothing";
        if (tray.edge != "top" && tray.edge != "bottom" && tray.edge != "left" && tray.edge != "right")
            return "a tray on an edge that is none: " + shown(tray.edge);
        again += printed(tray) + "\n";
    }
    // What was kept, printed again as the shell prints it, reads back the same.
    if (StatusNotifierItem::parseShellTrays(again) != trays) return "the trays read back otherwise once printed: " + shown(again);
    return std::nullopt;
}

} // namespace orvane::fuzz
