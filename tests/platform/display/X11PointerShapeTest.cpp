// The pointer over the program's windows on a real X server: each shape as the server shows it
// (read back through XFixes, as a screen recorder reads it), from the desktop's cursor theme and
// size, followed as the desktop changes them.

#include "X11Fixture.h"
#include "XSettingsManager.h"

#include "support/TempDirectory.h"

#include <cstdlib>
#include <optional>

namespace x11_pointer_shape_test {

using namespace orvane::platform::display;
using orvane::testing::TempDirectory;
using orvane::testing::X11Fixture;
using orvane::testing::XSettingsManager;
using orvane::testing::XSettingsWriter;

namespace {

// HOME pointed elsewhere while it lives (the cursor library looks for themes under ~/.icons).
struct ScopedHome {
    std::optional<std::string> before;
    explicit ScopedHome(const std::filesystem::path& home) {
        if (const char* h = std::getenv("HOME")) before = h;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        if (before) ::setenv("HOME", before->c_str(), 1);
        else ::unsetenv("HOME");
    }
};

} // namespace

// Every shape shows by the name the desktop's theme gives it, at the size the desktop names; a
// new size is followed by the shape already showing; a theme that has only the arrow gives the
// other shapes from the X cursor font.
TEST_F(X11Fixture, EachPointerShapeShowsFromTheDesktopsThemeAtItsSizeElseFromTheCursorFont) {
    XSettingsManager manager(peer);
    auto useTheme = [&](const std::string& name, int size) {
        manager.publish(XSettingsWriter{}.string("Gtk/CursorThemeName", name).integer("Gtk/CursorThemeSize", size));
        return spin([&] { return host->desktopSettings().cursorThemeName == name && host->desktopSettings().cursorSize == size; });
    };
    ASSERT_TRUE(useTheme("Adwaita", 32));

    auto window = host->createWindow(WindowOptions::normal("Shapes", {240, 160}));
    window->show();
    ASSERT_TRUE(spin([&] { return viewable(*window); }));
    settle();
    auto g = rootGeometry(static_cast<::Window>(window->nativeID()));
    XTestFakeMotionEvent(peer, -1, g.x + g.width / 2, g.y + g.height / 2, CurrentTime);
    XSync(peer, False);

    struct Row {
        PointerShape shape;
        const char* themed;
        const char* font;
    };
    const Row rows[] = {
        {PointerShape::pointingHand, "pointer", "hand2"},
        {PointerShape::iBeam, "text", "xterm"},
        {PointerShape::resizeLeftRight, "ew-resize", "sb_h_double_arrow"},
        {PointerShape::resizeUpDown, "ns-resize", "sb_v_double_arrow"},
        {PointerShape::closedHand, "grabbing", "fleur"},
        {PointerShape::arrow, "default", "left_ptr"},
    };
    auto shows = [&](const std::string& name, int size) {
        ShownCursor shown;
        bool held = spin([&] {
            shown = shownCursor();
            return shown.name == name && (size == 0 || (shown.width == size && shown.height == size));
        });
        return held ? ::testing::AssertionSuccess()
                    : ::testing::AssertionFailure() << "shows \"" << shown.name << "\" " << shown.width << "x" << shown.height;
    };
    // A new window shows the arrow before any shape is set.
    EXPECT_TRUE(shows("default", 32));
    for (const auto& row : rows) {
        window->setPointerShape(row.shape);
        EXPECT_TRUE(shows(row.themed, 32)) << row.themed;
    }

    window->setPointerShape(PointerShape::pointingHand);
    ASSERT_TRUE(shows("pointer", 32));
    ASSERT_TRUE(useTheme("Adwaita", 48));
    EXPECT_TRUE(shows("pointer", 48)) << "a new size is shown at once";

    // A theme with the arrow alone, and no default theme to fall back on.
    TempDirectory home;
    home.write(".icons/default/index.theme", "[Icon Theme]\nInherits=NoSuchCursorTheme\n");
    std::filesystem::create_directories(home / ".icons/ArrowOnly/cursors");
    std::filesystem::copy_file("/usr/share/icons/Adwaita/cursors/default", home / ".icons/ArrowOnly/cursors/default");
    ScopedHome scopedHome(home.path());
    ASSERT_TRUE(useTheme("ArrowOnly", 32));
    for (const auto& row : rows) {
        window->setPointerShape(row.shape);
        if (row.shape == PointerShape::arrow) EXPECT_TRUE(shows("default", 32));
        else EXPECT_TRUE(shows(row.font, 0)) << row.font;
    }
    window->close();
}

} // namespace x11_pointer_shape_test
