#pragma once

// The companion's window controller over a session on a real X server (see X11Fixture): made by
// `makePet` once the server, and the window manager a test brings, are up.

#include "platform/display/X11Fixture.h"

#include "support/ScopedAppearance.h"
#include "support/StoredSession.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <memory>

namespace orvane::testing {

struct PetPanelX11Fixture : X11Fixture {
    ScopedAppearance appearance;   // the panel applies the stored theme to the application
    std::unique_ptr<StoredSession> session;
    std::unique_ptr<FennoluxPetWindowController> pet;

    void makePet() {
        session = std::make_unique<StoredSession>(loop);
        pet = std::make_unique<FennoluxPetWindowController>(*session->controller, session->defaults, *host, loop, nullptr, nullptr);
    }
    void TearDown() override {
        pet.reset();
        session.reset();
        X11Fixture::TearDown();
    }
    ::Window panelID() { return static_cast<::Window>(pet->panel()->nativeID()); }
    // Where the server shows the panel.
    XRectangle onServer() { return rootGeometry(panelID()); }
};

} // namespace orvane::testing
