// The updates page over the update controller in each of its states.

#include "TimerSettingsFixture.h"

#include "BuildInfo.h"
#include "diagnostics/BundleVersionInfo.h"
#include "ui/settings/UpdateSettingsView.h"
#include "updates/UpdateController.h"
#include "updates/UpdateFakes.h"

#include <gtest/gtest.h>

namespace update_page_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;

namespace {

// A test calls make() and then page(), since the view takes a raw pointer to the controller. The
// controller in turn refers to alerts, updater and sessionActive. They are declared before updates
// because members are destroyed in reverse order, so the controller goes first.
struct UpdatePage : TimerSettingsFixture {
    RecordingAlerts alerts;
    FakeUpdater::Record updater;
    // Borrowed from the controller's side and set only when the factory runs; it is null until
    // then, and make(false) does not touch it.
    FakeUpdater* fake = nullptr;
    bool sessionActive = false;
    std::unique_ptr<UpdateController> updates;

    // The controller as this desktop builds it (no update framework), or over a fake one.
    UpdateController& make(bool withFramework) {
        // An empty factory is how the controller is told that there is no update framework.
        UpdaterFactory factory;
        if (withFramework)
            factory = [this](UpdaterDelegate& delegate) {
                auto made = std::make_unique<FakeUpdater>(delegate, updater);
                fake = made.get();
                return made;
            };
        // sessionActive is read through the lambda at each call, so a test can flip it after
        // construction. The new controller is built before the assignment destroys the old one,
        // and both write to the same updater record.
        updates = std::make_unique<UpdateController>(defaults, [this] { return sessionActive; }, alerts, engine.loop, factory,
                                                     withFramework ? validUpdateInfo() : UpdateConfiguration::buildInformation());
        updates->start();
        // Lets work queued by start() finish, so the page is first drawn from a settled state.
        engine.loop.runUntilIdle();
        return *updates;
    }
    // The returned driver must go before the next make(), which destroys the controller its view
    // points to. In the loops below it is local to one pass.
    std::unique_ptr<ViewDriver> page(ReleaseNotice::BundleVersion installed = {"1.2.2", 42}) {
        return drive(UpdateSettingsView{updates.get(), installed}, {640, 360});
    }
};

} // namespace

TEST_F(UpdatePage, FollowsTheUpdateControllersState) {
    const char* checkbox = "Notify me when an update is available";
    struct Row {
        const char* state;
        std::function<void()> reach;
        bool checkboxEnabled;
        const char* button;
        bool buttonEnabled;
        const char* status;
    };
    const char* ready = "Update ready. Finish or cancel the session or preset, then choose Install Update\u2026";
    // Lives outside the rows because the install handler that sets it runs only after the loop,
    // when the button is tapped.
    bool installed = false;
    const Row rows[] = {
        // This desktop has no update framework: every build shows the first row.
        {"unavailable", [this] { make(false); }, false, "Check for Updates\u2026", false, "Updates are unavailable in this build."},
        {"idle", [this] { make(true); }, true, "Check for Updates\u2026", true, "Installation always asks for confirmation."},
        {"busy",
         [this] {
             make(true);
             updater.canCheckObserver(false);
             engine.loop.runUntilIdle();
         },
         true, "Check for Updates\u2026", false, "Installation always asks for confirmation."},
        {"installation waits",
         [&] {
             make(true);
             updater.canCheckObserver(false);
             engine.loop.runUntilIdle();
             // The session has to be active while the relaunch is offered, so that the controller
             // holds the handler back. Turning it off afterwards leaves a waiting installation
             // that may run, hence the enabled button.
             sessionActive = true;
             fake->delegate.shouldPostponeRelaunch([&installed] { installed = true; });
             sessionActive = false;
         },
         true, "Install Update\u2026", true, ready},
    };
    // Order matters: the last row leaves the controller with its installation waiting, and the
    // steps after the loop continue from there.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        row.reach();
        auto d = page();
        EXPECT_EQ(toggle(*d, checkbox).isEnabled(), row.checkboxEnabled);
        // Stops the test here if the button is missing, as the next line asks the found element
        // for its state.
        ASSERT_TRUE(d->text(row.button));
        EXPECT_EQ(d->text(row.button).isEnabled(), row.buttonEnabled);
        EXPECT_TRUE(d->text(row.status));
    }

    // The waiting installation runs from the page once focus is over, and the button reads
    // "Check for Updates…" again.
    auto d = page();
    d->tap(d->text("Install Update\u2026"));
    d->update();
    EXPECT_TRUE(installed);
    EXPECT_TRUE(d->text("Check for Updates\u2026"));

    d->tap(toggle(*d, checkbox));
    // One tap must reach both the controller's published value and the record behind the fake
    // updater.
    EXPECT_TRUE(updates->automaticallyChecksForUpdates().get());
    EXPECT_TRUE(updater.automaticallyChecks);
}

TEST_F(UpdatePage, TheVersionRowAndItsChangelog) {
    // Build 42 adds the fragment "#build-42" to the changelog address; build 0 opens the bare
    // address.
    for (auto [build, url] : {std::pair<std::int64_t, std::string>{42, std::string(buildinfo::changelogURL) + "#build-42"},
                              std::pair<std::int64_t, std::string>{0, std::string(buildinfo::changelogURL)}}) {
        SCOPED_TRACE(build);
        // Requests pile up over the passes, so without this the second pass would find two instead
        // of one.
        processes.requests.clear();
        make(true);
        auto d = page({"1.2.2", build});
        EXPECT_TRUE(d->text("ORVANE 1.2.2 (Build " + std::to_string(build) + ")"));
        // The updater's state leaves the title alone.
        updater.canCheckObserver(false);
        engine.loop.runUntilIdle();
        d->update();
        EXPECT_TRUE(d->text("ORVANE 1.2.2 (Build " + std::to_string(build) + ")"));
        d->tap(d->text("What's New"));
        ASSERT_EQ(processes.requests.size(), 1u);
        EXPECT_EQ(processes.requests[0].executable, "setsid");
        // The address goes to xdg-open under setsid, which gives it a session of its own; --wait
        // makes setsid stay until it ends.
        EXPECT_EQ(processes.requests[0].arguments, (std::vector<std::string>{"--wait", "xdg-open", url}));
    }
}

// Compares the version only; the build number is not checked.
TEST(UpdateSettingsInstalled, TheRunningBuildReadsAsTheShellReadsIt) {
    EXPECT_EQ(ReleaseNotice::bundleVersion(BundleVersionInfo::main()).version, buildinfo::version);
}

} // namespace update_page_test
