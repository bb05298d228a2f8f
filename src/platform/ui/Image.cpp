/*
 * Builds image values and turns them into nodes when a view is asked for. The factories set a path
 * or mark a symbol, `resizable` changes a copy, and the conversion to View picks the node type by
 * that mark.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/nodes/ImageNode.h"

namespace orvane::platform::ui {

Image Image::asset(std::string relativePath) {
    Image i;
    i.path_ = paths::resource(relativePath);
    // Moved last, because the lookup above still reads the string.
    i.name_ = std::move(relativePath);
    return i;
}

Image Image::file(std::filesystem::path path) {
    Image i;
    i.name_ = path.string();
    i.path_ = std::move(path);
    return i;
}

Image Image::symbol(std::string name) {
    Image i;
    i.name_ = std::move(name);
    i.symbol_ = true;
    return i;
}

Image Image::resizable(bool r) const {
    Image i = *this;
    i.resizable_ = r;
    return i;
}

Image::operator View() const {
    View v = symbol_ ? View(std::make_shared<SymbolNode>(name_, resizable_)) : View(std::make_shared<ImageNode>(path_, name_, resizable_));
    return v;
}

} // namespace orvane::platform::ui
