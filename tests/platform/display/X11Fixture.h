#pragma once

// The X server fixture of the display tests: a host on the private Xvfb, a second connection
// that plays the other programs and the window manager's queries, and screenshots read back from
// the server.

#include "Xvfb.h"

#include "platform/display/X11Host.h"
#include "platform/runloop/MainRunLoop.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

using namespace orvane::platform;
using namespace orvane::platform::display;

// The screenshots land in the build tree, for a person to look at.
inline std::filesystem::path screenshotFolder() {
    auto folder = std::filesystem::current_path() / "display-screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

class X11Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& name = orvane::testing::Xvfb::displayName();
        if (name.empty()) GTEST_SKIP() << "no X server for the X11 host tests: " << orvane::testing::Xvfb::whyUnavailable();
        host = X11Host::open(loop, name);
        ASSERT_TRUE(host) << "cannot open " << name;
        peer = XOpenDisplay(name.c_str());
        ASSERT_TRUE(peer);
        peerWatch = loop.watch(ConnectionNumber(peer), POLLIN, [this](short) { drainPeer(); });
    }
    void TearDown() override {
        peerWatch.cancel();
        host.reset();
        if (peer) XCloseDisplay(peer);
    }

    // Runs the loop until `done` holds or five seconds pass; the answer is `done()`.
    template <class F> bool spin(F done) {
        XSync(peer, False);
        bool timedOut = false;
        auto limit = loop.oneShot(5, [&] { timedOut = true; });
        loop.runUntil([&] {
            drainPeer();
            return done() || timedOut;
        });
        return done();
    }
    // Lets every request of both connections reach the server and every answer come back.
    void settle() {
        XSync(peer, False);
        host->sync();
        loop.runUntil([] { return true; });
        host->sync();
    }

    void drainPeer() {
        while (XPending(peer) > 0) {
            XEvent e;
            XNextEvent(peer, &e);
            if (onPeerEvent) onPeerEvent(e);
        }
    }

    Atom atom(const char* name) { return XInternAtom(peer, name, False); }
    std::vector<Atom> atomsOf(::Window w, const char* property) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<Atom> out;
        if (XGetWindowProperty(peer, w, atom(property), 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            auto* items = reinterpret_cast<long*>(data);
            for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<Atom>(items[i]));
        }
        if (data) XFree(data);
        return out;
    }
    bool has(const std::vector<Atom>& list, const char* name) {
        return std::find(list.begin(), list.end(), atom(name)) != list.end();
    }
    XWindowAttributes attributes(::Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(peer, w, &a);
        return a;
    }
    // The pixel at (x, y) of a window as the server shows it, 0xRRGGBB.
    unsigned long pixelAt(::Window w, int x, int y) {
        XImage* image = XGetImage(peer, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xdeadbeef;
        unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return p;
    }
    // A real screenshot of a window, read back from the server.
    void screenshot(::Window w, const std::string& name) {
        auto a = attributes(w);
        XImage* image = XGetImage(peer, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        ASSERT_TRUE(image);
        auto format = a.depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
        auto* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->data), format, a.width,
                                                      a.height, image->bytes_per_line);
        cairo_surface_write_to_png(s, (screenshotFolder() / (name + ".png")).c_str());
        cairo_surface_destroy(s);
        XDestroyImage(image);
    }
    void click(int rootX, int rootY, unsigned button = 1) {
        XTestFakeMotionEvent(peer, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(peer, button, True, CurrentTime);
        XTestFakeButtonEvent(peer, button, False, CurrentTime);
        XSync(peer, False);
    }
    void key(KeySym sym, bool press) {
        XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, sym), press ? True : False, CurrentTime);
        XSync(peer, False);
    }

    MainRunLoop loop;
    std::unique_ptr<X11Host> host;
    Display* peer = nullptr;
    FdWatch peerWatch;
    std::function<void(XEvent&)> onPeerEvent;
};

// Colours equal up to rounding in each channel.
inline bool near(unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 1) return false;
    return true;
}

} // namespace orvane::testing
