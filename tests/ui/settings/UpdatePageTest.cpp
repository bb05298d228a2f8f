// The updates page over an update controller in each of its states.

#include "TimerSettingsFixture.h"

#include "ProductLinks.h"
#include "app/UpdateController.h"
#include "ui/settings/UpdateSettingsView.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;

namespace {

struct UpdatePage : TimerSettingsFixture {
    UpdateController updates;
    std::unique_ptr<ViewDriver> page(UpdateSettingsView::Installed installed = {"1.2.2", 42}) {
        return drive(UpdateSettingsView{&updates, installed}, {640, 360});
    }
};

} // namespace

TEST_F(UpdatePage, FollowsTheUpdateControllersState) {
    auto d = page();
    const char* checkbox = "Notify me when an update is available";
    struct Row {
        const char* state;
        bool available, canCheck, waiting;
        bool checkboxEnabled;
        const char* button;
        bool buttonEnabled;
    };
    const Row rows[] = {
        // This desktop has no update framework: every build is in the first row.
        {"unavailable", false, false, false, false, "Check for Updates\u2026", false},
        {"idle", true, true, false, true, "Check for Updates\u2026", true},
        {"busy", true, false, false, true, "Check for Updates\u2026", false},
        {"installation waits", true, false, true, true, "Install Update\u2026", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        updates.isAvailable.set(row.available);
        updates.canCheckForUpdates.set(row.canCheck);
        updates.hasDeferredInstallation.set(row.waiting);
        d->update();
        EXPECT_EQ(toggle(*d, checkbox).isEnabled(), row.checkboxEnabled);
        ASSERT_TRUE(d->text(row.button));
        EXPECT_EQ(d->text(row.button).isEnabled(), row.buttonEnabled);
    }
    EXPECT_TRUE(d->text("Updates are unavailable in this build."));
    updates.status.set("Update ready. Finish or cancel the session or preset, then choose Install Update\u2026");
    d->update();
    EXPECT_TRUE(d->text("Update ready. Finish or cancel the session or preset, then choose Install Update\u2026"));
    d->tap(d->text("Install Update\u2026"));
    d->update();
    EXPECT_FALSE(updates.hasDeferredInstallation.get());
    EXPECT_TRUE(d->text("Check for Updates\u2026"));

    d->tap(toggle(*d, checkbox));
    EXPECT_TRUE(updates.automaticallyChecksForUpdates.get());
}

TEST_F(UpdatePage, TheVersionRowAndItsChangelog) {
    for (auto [build, url] : {std::pair<std::int64_t, std::string>{42, std::string(productlinks::webHost) + "/changelog/#build-42"},
                              std::pair<std::int64_t, std::string>{0, std::string(productlinks::webHost) + "/changelog/"}}) {
        SCOPED_TRACE(build);
        processes.requests.clear();
        auto d = page({"1.2.2", build});
        EXPECT_TRUE(d->text("ORVANE 1.2.2 (Build " + std::to_string(build) + ")"));
        updates.status.set("Installation always asks for confirmation.");
        d->update();
        EXPECT_TRUE(d->text("ORVANE 1.2.2 (Build " + std::to_string(build) + ")"));
        d->tap(d->text("What's New"));
        ASSERT_EQ(processes.requests.size(), 1u);
        EXPECT_EQ(processes.requests[0].executable, "setsid");
        EXPECT_EQ(processes.requests[0].arguments, (std::vector<std::string>{"--wait", "xdg-open", url}));
        updates.status.set("Updates are unavailable in this build.");
    }
}

TEST(UpdateSettingsInstalled, ReadsTheBuildNumberAsWritten) {
    using Installed = UpdateSettingsView::Installed;
    const std::pair<const char*, std::int64_t> cases[] = {
        {"42", 42}, {"+7", 7}, {"0", 0}, {"", 0}, {"abc", 0}, {"1.2", 0}, {"-3", 0}, {"++1", 0}, {"99999999999999999999", 0},
    };
    for (auto [text, build] : cases) EXPECT_EQ(Installed::buildNumber(text), build) << text;
    EXPECT_FALSE(Installed::current().version.empty());
}
