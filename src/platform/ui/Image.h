#pragma once

#include "platform/ui/View.h"

#include <filesystem>
#include <string>

namespace orvane::platform::ui {

// A PNG image, or a system symbol drawn by our icon painter.
// - A bitmap shows at its pixel size (a pixel per point) unless made resizable; a resizable one
//   fills its frame, so pair it with `aspectRatio(nullopt, ContentMode::fit)` to keep its shape.
// - A symbol takes its size and weight from the font in the environment and its colour from the
//   foreground, like a glyph of text.
class Image : public ViewModifiers<Image> {
public:
    // A path relative to the resource folder, as the program writes it ("assets/…").
    static Image asset(std::string relativePath);
    static Image file(std::filesystem::path path);
    static Image symbol(std::string name);

    Image resizable(bool resizable = true) const;
    operator View() const;

    bool isSymbol() const { return symbol_; }
    const std::string& name() const { return name_; }

private:
    Image() = default;
    std::string name_;
    std::filesystem::path path_;
    bool symbol_ = false;
    bool resizable_ = false;
};

} // namespace orvane::platform::ui
