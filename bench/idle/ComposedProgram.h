#pragma once

// The program composed in the measurement's own process as main() does (the same delegate, windows
// and services over a real X connection), on a private X server and session bus, in a home of its
// own; and a click on the dashboard as the pointer gives it.

#include "ProgramUnderProbe.h"
#include "../ViewFrame.h"

#include "app/AppDelegate.h"
#include "app/KestruneApp.h"
#include "app/windows/DashboardWindowController.h"
#include "platform/display/Window.h"
#include "platform/display/X11Host.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/TextNode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace orvane::bench {

struct ComposedProgram {
    PrivateDesktop desktop;
    platform::MainRunLoop loop;
    std::unique_ptr<platform::display::X11Host> host;
    platform::SystemProcessRunner runner;
    std::unique_ptr<KestruneApp> app;

    ComposedProgram(const Home& home, bool windowManager) : desktop(home, windowManager) {
        if (!desktop.started()) {
            std::fprintf(stderr, "Xvfb or dbus-daemon did not start\n");
            return;
        }
        for (const auto& [name, value] : home.variables()) setenv(name.c_str(), value.c_str(), 1);
        setenv("DISPLAY", desktop.display.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", desktop.busAddress.c_str(), 1);
        platform::RunLoop::setMain(&loop);
        host = platform::display::X11Host::open(loop);
        if (!host) {
            std::fprintf(stderr, "could not open %s\n", desktop.display.c_str());
            return;
        }
        // The measurement's own steps may hold the loop for a moment: never taken for a hang.
        MainThreadHangWatchdog::Probes stoppedClock;
        stoppedClock.uptime = [] { return 0.0; };
        app = std::make_unique<KestruneApp>(
            SystemEdge{.loop = loop,
                       .display = *host,
                       .runner = runner,
                       .arguments = {},
                       .buses = {.systemBusAddress = {}, .sessionBusAddress = {}, .watchMemoryPressure = false},
                       .watchdogClocks = stoppedClock,
                       .executable = platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane",
                       .runtimeDirectory = home.runtime});
    }

    bool started() const { return app != nullptr; }
    AppDelegate& delegate() { return app->delegate(); }
};

// A click, as the pointer gives it, in the middle of the first view of the dashboard that reads
// `label` (the sidebar and the settings list come before the page in the tree).
inline bool clickInDashboard(DashboardWindowController& dashboard, const std::string& label) {
    auto* window = dashboard.window();
    auto* content = window ? dynamic_cast<platform::ui::ViewContent*>(window->content().get()) : nullptr;
    if (!content) return false;
    platform::ui::Inspected root(content->graph().root(), "the dashboard");
    auto found = root.find([&](const platform::ui::Node& n) {
        if (n.accessibility.label) return *n.accessibility.label == label;
        auto* text = dynamic_cast<const platform::ui::TextNode*>(&n);
        return text && text->string() == label;
    });
    if (!found) return false;
    auto frame = found.frame();
    platform::ui::Point middle{frame.x + frame.width / 2, frame.y + frame.height / 2};
    content->pointerEvent(pointerAt(platform::display::PointerEvent::Kind::press, middle));
    content->pointerEvent(pointerAt(platform::display::PointerEvent::Kind::release, middle));
    return true;
}

} // namespace orvane::bench
