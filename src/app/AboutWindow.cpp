/*
 * Shows one fixed-size window with the logo, the name and the version, built on the first request
 * rather than at construction. Later requests bring the same window forward until it is closed,
 * after which the next one builds another. The stored appearance theme is read only while
 * building, so a reused window is not given a newer choice here.
 */
#include "app/AboutWindow.h"

#include "platform/display/DisplayHost.h"
#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;
namespace display = platform::display;

// The display is kept by reference and must outlive this object.
AboutWindow::AboutWindow(display::DisplayHost& display, std::filesystem::path logoFile, std::string version, std::int64_t build)
    : display_(display), logoFile_(std::move(logoFile)), version_(std::move(version)), build_(build) {}

// No window exists if show() was never called.
AboutWindow::~AboutWindow() {
    if (window_) window_->close();
}

void AboutWindow::show() {
    // A closed window leaves the pointer set, so testing for null alone would reuse it.
    if (!window_ || window_->isClosed()) {
        View root = VStack(HorizontalAlignment::center, 10,
                           {
                               Image::file(logoFile_).resizable().frame(96, 96),
                               Text("ORVANE").font(OrvaneFont::display28()).foreground(OrvanePalette::textPrimary()),
                               Text("Version " + version_ + " (Build " + std::to_string(build_) + ")")
                                   .font(OrvaneFont::regular13())
                                   .foreground(OrvanePalette::textSecondary())
                                   .accessibilityIdentifier("about.version"),
                           })
                        .padding(24)
                        .frame({.maxWidth = infinity, .maxHeight = infinity})
                        .background(OrvanePalette::canvas());
        auto options = display::WindowOptions::normal("About ORVANE", {300, 240});
        options.resizable = false;
        options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
        window_ = display_.createWindow(options);
        window_->setContent(std::make_shared<ViewContent>(root));
        // Centred only when built, so showing an open window again does not move it.
        window_->center();
    }
    window_->showAndActivate();
}

} // namespace orvane
