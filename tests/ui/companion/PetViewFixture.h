#pragma once

// The pet view of a shown companion, rendered by the view driver at the panel's size, on the
// controller's manual run loop. The panel itself shows a plain view (its own tests own it).

#include "PetWindowFixture.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewDriver.h"
#include "ui/companion/FennoluxPetSpriteView.h"
#include "ui/companion/FennoluxPetView.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "wallpaper/HalloweenArt.h"

#include <filesystem>
#include <memory>

namespace orvane::testing {

namespace ui = platform::ui;

struct PetViewFixture : PetWindowFixture {
    std::unique_ptr<ui::ViewDriver> driver;

    ~PetViewFixture() override { driver.reset(); }

    void startView(const std::string& theme = "dark") {
        platform::UserDefaults::standard().set(orvaneAppearanceThemeKey, theme);
        if (!controller) start();
        pet->show();
        engine.loop.runUntilIdle();
        makeDriver();
    }
    // The pet view under the Halloween-art switch, as the panel shows it.
    void makeDriver() {
        driver.reset();
        driver = std::make_unique<ui::ViewDriver>(ui::View(HalloweenArtModifier{c(), ui::View(FennoluxPetView{c(), *pet})}), size(),
                                                  ui::Environment{}.withRunLoop(engine.loop));
        driver->update();
    }
    // Closes the pet and its program and empties their store: the next `startView` begins as on
    // a first day.
    void startOver() {
        driver.reset();
        pet.reset();
        host.reset();
        controller.reset();
        store.reset();
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove_all(entry.path());
    }
    ui::Size size() {
        auto s = pet->panelContentSize();
        return {s.width, s.height};
    }
    // The driver takes the panel's size again (after the card opened or closed).
    void follow() {
        driver->setSize(size());
        driver->update();
    }
    ui::Rect spriteFrame() { return driver->label("Pibbet").frame(); }
    ui::Point spriteCentre() {
        auto f = spriteFrame();
        return {f.x + f.width / 2, f.y + f.height / 2};
    }
    void tapPet() {
        driver->tap(spriteCentre());
        engine.loop.runUntilIdle();
    }
    // The pointer at `offset` from the pet's eyes, in screen space.
    void pointerAt(double dx, double dy) {
        auto centre = *FennoluxPetView::mouseLookPetCenter(*pet);
        host->movePointer({centre.x + dx, centre.y + dy});
    }
    std::string speech() { return driver->identifier("pibbet.speech").text(); }
    bool has(const std::string& identifier) {
        return !driver->findAll([&](const ui::Node& n) { return n.accessibility.identifier && *n.accessibility.identifier == identifier; }).empty();
    }
};

} // namespace orvane::testing
