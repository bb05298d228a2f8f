#pragma once

// Internal to platform/system: the face of our own file dialog where no portal answers: its title,
// what it is for, one editable path, a line for what is wrong with it, and Cancel and the accept
// button. A view tree, so that assistive technology reads it like the program's other windows.

#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace orvane::platform::ui {
class Context;
}

namespace orvane::platform::system::detail {

struct PathDialogView {
    static constexpr double width = 480;

    std::string title;
    std::string message;
    std::string initialPath;
    std::string acceptLabel;
    // Asked on accept: an error sentence, or empty when the path will do.
    std::function<std::string(const std::string& path)> validate;
    std::function<void(const std::string& path)> onAccept;
    std::function<void()> onCancel;

    ui::View body(ui::Context& context) const;
};

} // namespace orvane::platform::system::detail
