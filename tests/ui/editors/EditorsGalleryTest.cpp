// The editors in both appearances, kept as loose snapshots for a look: the Projects page with the
// editor beside and below the list, the editor for a new project and locked, the colour picker
// with a swatch and with the well marked, the Routines block with routines and empty, and the
// routine sheet new and with an error.

#include "EditorsFixture.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Stack.h"
#include "support/ProcessSettings.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvanePalette.h"
#include "ui/editors/ProjectColorPickerView.h"
#include "ui/editors/ProjectManagementView.h"
#include "ui/editors/TimerPresetManagementView.h"

#include <gtest/gtest.h>

namespace editors_gallery_test {

using namespace orvane;
using namespace orvane::platform::ui;

namespace {

struct Gallery : orvane::testing::EditorsFixture {
    orvane::testing::ScopedStandardDefaults standard{defaults};
    std::vector<std::pair<ColorScheme, const char*>> appearances{{ColorScheme::dark, "dark"}, {ColorScheme::light, "light"}};

    View page(View content) {
        return content.padding(24).frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()}).background(OrvanePalette::canvas());
    }
    // Shot in both appearances; the routine sheet themes itself from the stored theme.
    void shoot(const std::function<View()>& make, Size size, const std::string& name, const std::function<void(ViewDriver&)>& prepare = nullptr) {
        for (auto [scheme, suffix] : appearances) {
            defaults.set("appearance.theme", scheme == ColorScheme::dark ? "dark" : "cream");
            auto d = drive(page(make()), size);
            d->setColorScheme(scheme);
            if (prepare) prepare(*d);
            engine.loop.advance(0);
            snapshot(*d, name + "-" + suffix);
        }
    }
    View projects() { return View(ProjectManagementView{controller.get(), &projectEditor}); }
    View routines() { return View(TimerPresetManagementView{controller.get(), &presetEditor}); }
    void openProject(const std::string& name) {
        ProjectDraft draft;
        draft.project = projectNamed(name);
        projectEditor.draft.set(draft);
        projectEditor.originalDraft.set(draft);
    }
};

struct PickerSample {
    std::string hex;
    View body(Context& context) const {
        auto text = context.state<std::string>(hex);
        return ProjectColorPickerView{text.binding()}.body().frame({.width = 260});
    }
};

} // namespace

TEST_F(Gallery, ProjectsPage) {
    launch();
    openProject("Deep Work");
    shoot([this] { return projects(); }, {1000, 1250}, "projects-wide");
    shoot([this] { return projects(); }, {700, 1900}, "projects-narrow");
    projectEditor.draft.set(ProjectDraft::newProject(engine.now()));
    projectEditor.originalDraft.set(projectEditor.draft.get());
    shoot([this] { return projects(); }, {1000, 1250}, "projects-new-project");
    openProject("Study");
    controller->startFocus();
    shoot([this] { return projects(); }, {1000, 1250}, "projects-locked");
}

TEST_F(Gallery, ColorPicker) {
    shoot([] { return View(PickerSample{"#2878DD"}); }, {320, 170}, "color-picker-preset");
    shoot([] { return View(PickerSample{"#4F8EF7"}); }, {320, 170}, "color-picker-custom");
}

TEST_F(Gallery, Routines) {
    launch();
    controller->selectTimerPreset(controller->timerPresets().get()[1].id);
    shoot([this] { return routines(); }, {640, 420}, "routines");
    for (const auto& p : std::vector<TimerPreset>(controller->timerPresets().get())) controller->deleteTimerPreset(p.id);
    shoot([this] { return routines(); }, {640, 320}, "routines-empty");
    shoot([this] { return routines(); }, {640, 760}, "routine-sheet-new", [](ViewDriver& d) { d.tap(d.label("New routine")); });
    shoot([this] { return routines(); }, {640, 760}, "routine-sheet-error", [this](ViewDriver& d) {
        d.tap(d.label("New routine"));
        presetEditor.draft.modify([](std::optional<TimerPreset>& p) { p->name = "  "; });
        d.tap(d.label("Create Preset"));
    });
}

} // namespace editors_gallery_test
