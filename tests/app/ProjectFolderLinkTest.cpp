// Project folders as the program main() composes links them: the project editor asks the
// desktop's folder chooser (GNOME's own portal, or the program's dialog where no portal shows
// one), and the link it makes follows the folder when it is renamed, says when it is gone, is
// changed, and opens the folder in the file manager.

#include "ComposedProgramFixture.h"
#include "ServerKeyboard.h"

#include "platform/display/Xvfb.h"
#include "platform/ui/AccessibilityTree.h"
#include "session/FocusAppController.h"
#include "support/GnomePortal.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::project_folder_link_test {
namespace {

using namespace orvane::testing;
using namespace orvane::composed_program;

constexpr const char* chooserTitle = "Choose Project Folder";

struct ProjectFolders : ComposedProgram {
    WindowProbe editor{&host, nullptr};

    // Settings › Projects › New Project, its Advanced section open, as the user gets there.
    void openANewProject(const std::string& sessionBus = {}) {
        launch(sessionBus);
        finishFirstRunSetup();
        app->delegate().perform(MenuAction::openDashboard);
        turn();
        editor = dashboard();
        editor.press("Settings");
        turn();
        editor.press("Projects");
        turn();
        editor.press("New Project");
        turn();
        openAdvanced();
    }
    // The editor's Advanced section, opened unless it is open.
    void openAdvanced() {
        if (!editor.shows("Linked folder")) press("Advanced");
    }
    // Every text the dashboard shows, for a failure to tell.
    std::string shown() {
        std::string all;
        for (const auto& text : editor.texts()) all += text + " | ";
        return all;
    }
    // Scrolls the page with the wheel until the control labelled `label` is in the window (the
    // page glides there), and clicks it.
    void press(const std::string& label) {
        const double height = editor.window->frame().height;
        for (int turns = 0; turns < 100; ++turns) {
            auto found = editor.labelled(label);
            ASSERT_TRUE(found) << "no view labelled " << label;
            auto frame = found.frame();
            if (frame.y >= 0 && frame.y + frame.height <= height) break;
            display::ScrollEvent wheel;
            wheel.location = {frame.x + frame.width / 2, height / 2};
            wheel.deltaY = frame.y < 0 ? 40 : -40;
            host.sendScroll(*editor.window, wheel);
            loop.advance(0.5);
            host.displayAll();
            turn();
        }
        editor.press(label);
        turn();
    }
    // The control labelled `label`, pressed through assistive technology's action, as a screen
    // reader or a switch user presses it.
    bool activate(const std::string& label) {
        auto& graph = editor.graph();
        auto found = editor.root().findAll([&](const platform::ui::Node& n) { return n.accessibility.label == label; });
        if (found.empty()) found = {editor.labelled(label)};
        return found.back() && platform::ui::accessibilityActivate(graph, &found.back().node());
    }
    // The program's own folder dialog, once it shows.
    WindowProbe ownDialog() {
        std::shared_ptr<display::Window> shown;
        until([&] {
            for (const auto& w : host.windows())
                if (w->isVisible() && w->options().title == chooserTitle) shown = w;
            return shown != nullptr;
        });
        return WindowProbe{&host, shown};
    }
    // Types into the window that holds the keyboard.
    void type(const std::string& text) {
        for (char c : text) host.sendKey({display::KeyEvent::Kind::press, static_cast<std::uint32_t>(static_cast<unsigned char>(c)), std::string(1, c), {}, false});
    }
    // The stored project of that name, if any.
    std::optional<FocusProject> project(const std::string& name) {
        for (const auto& p : app->delegate().controller()->projects().get())
            if (p.name == name) return p;
        return std::nullopt;
    }
    // The person goes to another program (the file manager) and comes back.
    void switchAwayAndBack() {
        host.focus(nullptr);
        turn();
        host.focus(editor.window.get());
        turn();
    }
    fs::path folder(const std::string& name) {
        fs::create_directories(home.home / "Projects" / name);
        return home.home / "Projects" / name;
    }
};

// Where no portal shows a file chooser, the program's own dialog asks for the folder, as a dialog
// of the dashboard and one at a time: it says what it is for, takes the path from the keyboard,
// and the editor takes the folder and its name. The
// link follows the folder renamed in the file manager, says when it is gone, opens it in Files,
// and "Change…" (pressed as a screen reader presses it) asks again.
TEST_F(ProjectFolders, TheProgramsOwnDialogLinksAFolderThatTheProjectFollows) {
    bus.hasFileChooser = false;
    const fs::path thesis = folder("Thesis");
    openANewProject();
    press("Choose Folder…");
    WindowProbe dialog = ownDialog();
    ASSERT_TRUE(dialog.window) << "no folder dialog";
    EXPECT_TRUE(dialog.shows("Choose the folder to link with this project."));
    EXPECT_TRUE(dialog.labelled("Choose Folder"));
    EXPECT_TRUE(dialog.labelled("Cancel"));
    // It belongs to the dashboard, which takes no input while it is open. Asked for again (a
    // screen reader's press, the dashboard active meanwhile), it comes forward, the only one.
    EXPECT_EQ(dialog.window->kind(), display::WindowKind::dialog);
    EXPECT_EQ(dialog.window->options().transientFor, editor.window->nativeID());
    EXPECT_EQ(editor.window->modalDialog(), dialog.window);
    switchAwayAndBack();
    ASSERT_TRUE(activate("Choose Folder…"));
    turn();
    EXPECT_EQ(ownDialog().window, dialog.window);
    auto windows = host.windows();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(), [](const auto& w) { return w->isVisible() && w->options().title == chooserTitle; }), 1);
    EXPECT_TRUE(dialog.window->isKey());
    type(thesis.string());
    dialog.key(display::keys::returnKey);
    ASSERT_TRUE(until([&] { return editor.shows(thesis.string()); })) << shown();
    EXPECT_FALSE(dialog.window->isVisible());
    EXPECT_TRUE(editor.shows("Thesis"));

    press("Create Project");
    turn();
    auto linked = project("Thesis");
    ASSERT_TRUE(linked && linked->folderLink) << ::testing::PrintToString(app->delegate().controller()->projectErrorMessage().get());
    EXPECT_EQ(linked->folderLink->lastKnownPath, thesis.string());
    EXPECT_EQ(linked->nameMode, ProjectNameMode::linkedFolder);

    // Renamed in the file manager: back in the program, the project follows it.
    const fs::path renamed = thesis.parent_path() / "Thesis 2026";
    fs::rename(thesis, renamed);
    switchAwayAndBack();
    ASSERT_TRUE(until([&] { return project("Thesis 2026").has_value(); }));
    EXPECT_EQ(project("Thesis 2026")->folderLink->lastKnownPath, renamed.string());
    // The editor, open all along, shows the new place; given a name of its own and saved, the
    // project keeps the link that followed the folder.
    ASSERT_TRUE(until([&] { return editor.shows(renamed.string()); })) << shown();
    press("Custom Name");
    press("Save Changes");
    ASSERT_TRUE(project("Thesis 2026") && project("Thesis 2026")->folderLink) << shown();
    EXPECT_EQ(project("Thesis 2026")->folderLink->lastKnownPath, renamed.string());
    EXPECT_EQ(project("Thesis 2026")->nameMode, ProjectNameMode::custom);
    // The list shows the new name; opened again, the editor the new place.
    press("Thesis 2026, 0 sessions · 0h 0m");
    openAdvanced();
    ASSERT_TRUE(until([&] { return editor.shows(renamed.string()); })) << shown();
    press("Open in Files");
    auto opened = runner.opened(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), renamed.string());

    // Gone: the editor says so, and offers another.
    fs::remove_all(renamed);
    switchAwayAndBack();
    ASSERT_TRUE(until([&] { return editor.shows("Not available"); })) << shown();
    EXPECT_FALSE(editor.labelled("Open in Files").isEnabled());
    const fs::path notes = folder("Notes");
    ASSERT_TRUE(activate("Change…"));
    dialog = ownDialog();
    ASSERT_TRUE(dialog.window) << "no folder dialog for Change…";
    type(notes.string());
    dialog.key(display::keys::returnKey);
    ASSERT_TRUE(until([&] { return editor.shows(notes.string()); })) << shown();
    press("Save Changes");
    turn();
    ASSERT_TRUE(project("Notes") && project("Notes")->folderLink);
    EXPECT_EQ(project("Notes")->folderLink->lastKnownPath, notes.string());
    ASSERT_TRUE(until([&] { return !editor.shows("Not available") && editor.labelled("Open in Files").isEnabled(); }));
}

// GNOME's desktop portal, on the test's X server: "Choose Folder…" shows GNOME's own file
// chooser, whose Cancel changes nothing and whose choice the editor takes, the dashboard used
// meanwhile; the link made follows the folder's new name.
TEST_F(ProjectFolders, GnomesPortalChoosesTheFolder) {
    if (!GnomePortal::available()) GTEST_SKIP() << "GNOME's desktop portal is not installed (scripts/setup installs xdg-desktop-portal-gnome)";
    if (Xvfb::displayName().empty()) GTEST_SKIP() << "no X server: " << Xvfb::whyUnavailable();
    GnomePortal portal(home, Xvfb::displayName());
    if (portal.bus->address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    const auto portalLog = home.home / "portal.log";
    ASSERT_TRUE(portal.start(portalLog)) << contentsOf(portalLog) << contentsOf(portal.bus->log());
    ServerKeyboard keyboard;
    ASSERT_TRUE(keyboard.display);
    const fs::path thesis = folder("Thesis");
    openANewProject(portal.bus->address());
    // The chooser shows, and has the keyboard, once it is there.
    auto chooser = [&] {
        ::Window shown = None;
        until([&] { return (shown = keyboard.named(chooserTitle)) != None; }, std::chrono::seconds(90));
        if (shown) XSetInputFocus(keyboard.display, shown, RevertToParent, CurrentTime);
        return shown;
    };

    press("Choose Folder…");
    ASSERT_NE(chooser(), None) << "no chooser on the X server\n" << contentsOf(portal.bus->log());
    keyboard.press(XK_Escape);
    ASSERT_TRUE(until([&] { return keyboard.named(chooserTitle) == None; }));
    turn();
    EXPECT_TRUE(editor.labelled("Choose Folder…")) << "cancelled, the editor stays as it was";

    // The program hears that the chooser was cancelled from the portal's answer, which may come
    // after its window went: an ask before it is a second ask, answered with nothing, and the
    // person, seeing no chooser, asks again.
    bool asked = false;
    for (auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90); !asked && std::chrono::steady_clock::now() < limit;) {
        ASSERT_TRUE(activate("Choose Folder…"));
        asked = until([&] { return keyboard.named(chooserTitle) != None; }, std::chrono::seconds(5));
    }
    ASSERT_TRUE(asked) << "no chooser on the X server\n" << contentsOf(portal.bus->log());
    ASSERT_NE(chooser(), None);
    // The person goes back to the dashboard and clicks it meanwhile; what they pick afterwards
    // still reaches the editor.
    switchAwayAndBack();
    editor.press("Linked folder");
    turn();
    ASSERT_NE(chooser(), None);
    // GNOME's chooser takes a typed location: Ctrl+L, the folder's path, Return.
    keyboard.press(XK_l, {XK_Control_L});
    keyboard.type(thesis.string() + "/");
    keyboard.press(XK_Return);
    ASSERT_TRUE(until([&] { return editor.shows(thesis.string()); }))
        << shown() << "\n" << contentsOf(portal.bus->log());
    press("Create Project");
    turn();
    auto linked = project("Thesis");
    ASSERT_TRUE(linked && linked->folderLink);
    EXPECT_EQ(linked->folderLink->lastKnownPath, thesis.string());

    const fs::path renamed = thesis.parent_path() / "Dissertation";
    fs::rename(thesis, renamed);
    switchAwayAndBack();
    ASSERT_TRUE(until([&] { return project("Dissertation").has_value(); }));
    EXPECT_EQ(project("Dissertation")->folderLink->lastKnownPath, renamed.string());
}

} // namespace
} // namespace orvane::project_folder_link_test
