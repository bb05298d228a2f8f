#include "ui/stats/history/SessionExplorerParts.h"

#include "wallpaper/AssetSpriteView.h"

namespace orvane::history {

using namespace platform::ui;

View treeSprite(const std::string& path, double width, double opacity) {
    // A tall tree keeps its proportions and shrinks to the height its frame offers.
    return View(AssetSpriteView{path, width, opacity}).accessibilityIdentifier(path);
}

} // namespace orvane::history
