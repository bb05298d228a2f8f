/*
 * Drives a native surface on a real X server: the host owns two windows and the surface, while the
 * peer connection creates a client inside the surface's socket window. The surface is placed,
 * given a client, moved to the second window, put off screen as that window closes, placed again
 * and hidden, in that order. Parents, sizes and map states are read back from the X server, so the
 * checks don't rest on the host's own account.
 */
#include "X11Fixture.h"

#include "platform/display/NativeSurface.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace x11_native_surface_test {

using namespace orvane::platform;
using namespace orvane::platform::display;

using orvane::testing::X11Fixture;

namespace {

struct Tree {
    ::Window parent = 0;
    std::vector<::Window> children;
};

// XQueryTree allocates the child list for the caller, so it is copied before XFree, and the list
// is null for a childless window. A failed query gives parent 0 and no children.
Tree treeOf(Display* d, ::Window w) {
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    Tree tree;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        tree.parent = parent;
        if (children) tree.children.assign(children, children + count);
    }
    if (children) XFree(children);
    return tree;
}

} // namespace

// The peer plays the web-view process: it makes a window inside the surface and asks to be shown
// through _XEMBED_INFO, as an XEmbed client does.
TEST_F(X11Fixture, ASurfaceEmbedsAnotherProgramsWindowAndTakesItAlongBetweenWindows) {
    auto first = host->createWindow(WindowOptions::normal("First", {300, 200}));
    auto second = host->createWindow(WindowOptions::normal("Second", {300, 200}));
    first->show();
    second->show();
    ASSERT_TRUE(spin([&] { return viewable(*first) && viewable(*second); }));

    auto surface = first->createNativeSurface();
    auto socket = static_cast<::Window>(surface->embedID());
    ASSERT_NE(socket, 0u);
    surface->place(first.get(), {20, 10, 160, 90});
    surface->setVisible(true);
    settle();
    EXPECT_EQ(treeOf(peer, socket).parent, static_cast<::Window>(first->nativeID()));
    EXPECT_EQ(attributes(socket).map_state, IsViewable);
    EXPECT_EQ(attributes(socket).x, 20);
    EXPECT_EQ(attributes(socket).width, 160);

    bool told = false;
    onPeerEvent = [&](XEvent& e) {
        // XEmbed messages carry their opcode in l[1], where 0 is the embedded notice, and that
        // notice names the embedder in l[3], which must be this socket.
        if (e.type == ClientMessage && e.xclient.message_type == atom("_XEMBED") && e.xclient.data.l[1] == 0 &&
            static_cast<::Window>(e.xclient.data.l[3]) == socket)
            told = true;
    };
    ::Window client = XCreateSimpleWindow(peer, socket, 0, 0, 50, 50, 0, 0, 0x2fa86b);
    // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
    long info[] = {0, 1};   // version 0, mapped
    XChangeProperty(peer, client, atom("_XEMBED_INFO"), atom("_XEMBED_INFO"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XSync(peer, False);
    // The client was made 50 by 50, so a width of 160 shows that the surface has resized it to its
    // own placement.
    ASSERT_TRUE(spin([&] { return told && attributes(client).map_state == IsViewable && attributes(client).width == 160; }));
    EXPECT_EQ(attributes(client).height, 90);

    // A client that resizes itself is held to the surface.
    XResizeWindow(peer, client, 10, 10);
    XSync(peer, False);
    ASSERT_TRUE(spin([&] { return attributes(client).width == 160 && attributes(client).height == 90; }));

    // Into the other window, with its client.
    surface->place(second.get(), {5, 5, 100, 60});
    settle();
    EXPECT_EQ(treeOf(peer, socket).parent, static_cast<::Window>(second->nativeID()));
    EXPECT_EQ(treeOf(peer, socket).children, std::vector<::Window>{client});
    ASSERT_TRUE(spin([&] { return attributes(client).width == 100 && attributes(socket).map_state == IsViewable; }));

    // A window that closes lets its surface out first: what it shows lives on, off screen.
    second->close();
    settle();
    // The socket outlives its window as an unmapped child of the root, so the next place() can
    // bring it back.
    EXPECT_EQ(treeOf(peer, socket).parent, DefaultRootWindow(peer));
    EXPECT_NE(attributes(socket).map_state, IsViewable);
    EXPECT_EQ(treeOf(peer, socket).children, std::vector<::Window>{client});

    surface->place(first.get(), {0, 0, 300, 200});
    settle();
    EXPECT_EQ(attributes(socket).map_state, IsViewable);
    surface->setVisible(false);
    settle();
    EXPECT_NE(attributes(socket).map_state, IsViewable);
    XDestroyWindow(peer, client);
    XSync(peer, False);
}

} // namespace x11_native_surface_test
