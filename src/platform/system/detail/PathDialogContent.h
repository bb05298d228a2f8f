#pragma once

// Internal to platform/system: the face of our own file dialog, a title, one editable path and
// two buttons, drawn with Pango. The view layer will give it a nicer one.

#include "platform/display/WindowContent.h"

#include <functional>
#include <string>

namespace orvane::platform::system::detail {

class PathDialogContent final : public display::WindowContent {
public:
    PathDialogContent(std::string title, std::string path, std::string acceptLabel);

    static constexpr display::Size size{480, 160};

    // Asked on Accept: an error sentence, or empty when the path will do.
    std::function<std::string(const std::string& path)> validate;
    std::function<void(const std::string& path)> onAccept;
    std::function<void()> onCancel;

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    void accept();

    void draw(cairo_t* cr, const display::Rect& dirty, double scale) override;
    std::optional<display::Size> preferredSize() const override { return size; }
    void pointerEvent(const display::PointerEvent& event) override;
    bool keyEvent(const display::KeyEvent& event) override;

private:
    std::string title_;
    std::string path_;
    std::string acceptLabel_;
    std::string error_;
};

} // namespace orvane::platform::system::detail
