#include "stats/history/SessionExplorerParts.h"

#include "platform/ui/Image.h"

namespace orvane::history {

using namespace platform::ui;

View treeSprite(const std::string& path, double width, double opacity) {
    // Offered no height, the image takes the one its proportions give at this width.
    return Image::asset(path)
        .resizable()
        .aspectRatio(std::nullopt, ContentMode::fit)
        .frame({.width = width})
        .fixedSize(false, true)
        .opacity(opacity);
}

} // namespace orvane::history
