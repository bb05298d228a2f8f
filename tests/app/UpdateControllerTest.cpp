#include "AppFixture.h"

#include "updates/UpdateConfiguration.h"
#include "updates/UpdateController.h"

#include <gtest/gtest.h>

namespace orvane::update_controller_test {
namespace {

using testing::RecordingAlerts;

constexpr char key32[] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
constexpr char blocked[] = "Finish or cancel the current session or preset before updating.";

InfoDictionary withFeed(const std::string& feed, const std::string& key = key32) { return {{"SUFeedURL", feed}, {"SUPublicEDKey", key}}; }

TEST(UpdateConfiguration, OnlyAnHttpsFeedOnARealHostWithA32ByteKeyConfiguresUpdates) {
    const std::pair<const char*, std::string> refused[] = {
        {"unencrypted", "http://updates.orvane.app/appcast.xml"},
        {"scheme in capitals", "HTTPS://updates.orvane.app/appcast.xml"},
        {"invalid top-level name", "https://updates.invalid/appcast.xml"},
        {"example top-level name", "https://feed.example/appcast.xml"},
        {"example.com", "https://example.com/appcast.xml"},
        {"example.org", "https://example.org/appcast.xml"},
        {"example.net", "https://example.net/appcast.xml"},
        {"loopback name", "https://localhost/appcast.xml"},
        {"leading blank", " https://updates.orvane.app/appcast.xml"},
        {"blank inside", "https://updates.orvane.app/app cast.xml"},
        {"query", "https://updates.orvane.app/appcast.xml?channel=beta"},
        {"fragment", "https://updates.orvane.app/appcast.xml#latest"},
        {"user information", "https://reader@updates.orvane.app/appcast.xml"},
        {"user and password", "https://reader:secret@updates.orvane.app/appcast.xml"},
        {"no host", "https:///appcast.xml"},
        {"not an address", "updates"},
    };
    for (const auto& [why, feed] : refused) {
        SCOPED_TRACE(why);
        EXPECT_FALSE(UpdateConfiguration::fromInfoDictionary(withFeed(feed)));
    }

    const std::pair<const char*, std::string> badKeys[] = {
        {"31 bytes", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg=="},
        {"33 bytes", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g"},
        {"not Base64", "not base64 at all!"},
        {"empty", ""},
    };
    for (const auto& [why, key] : badKeys) {
        SCOPED_TRACE(why);
        EXPECT_FALSE(UpdateConfiguration::fromInfoDictionary(withFeed("https://updates.orvane.app/appcast.xml", key)));
    }
    EXPECT_FALSE(UpdateConfiguration::fromInfoDictionary({{"SUPublicEDKey", key32}}));
    EXPECT_FALSE(UpdateConfiguration::fromInfoDictionary({{"SUFeedURL", "https://updates.orvane.app/appcast.xml"}}));
    EXPECT_FALSE(UpdateConfiguration::fromInfoDictionary({}));

    // Reserved names count only as whole names, exactly as written.
    for (std::string feed : {"https://updates.orvane.app/appcast.xml", "https://updates.orvane.app:8443/feed", "https://myexample.com/appcast.xml",
                             "https://example.com.orvane.app/a", "https://EXAMPLE.COM/appcast.xml"}) {
        SCOPED_TRACE(feed);
        auto configuration = UpdateConfiguration::fromInfoDictionary(withFeed(feed));
        ASSERT_TRUE(configuration);
        EXPECT_EQ(*configuration, (UpdateConfiguration{feed, key32}));
    }
}

TEST(UpdateConfiguration, TheBuildCarriesNoFeedUnlessItSetsOne) {
    EXPECT_EQ(UpdateConfiguration::buildInformation(), InfoDictionary{});
    EXPECT_FALSE(UpdateConfiguration::fromInfoDictionary(UpdateConfiguration::buildInformation()));
}

struct Updates : testing::AppFixture {
    bool sessionActive = false;
    std::unique_ptr<UpdateController> running() {
        return updates(true, [this] { return sessionActive; });
    }
};

TEST_F(Updates, OnThisMachineStartLeavesUpdatesUnavailableAndNothingBlocksQuitting) {
    // The program's own: no updater and the build's (empty) information.
    UpdateController shipped(defaults, [] { return false; }, alerts, loop);
    shipped.start();
    // A valid feed is not enough without an updater.
    UpdateController noUpdater(defaults, [] { return false; }, alerts, loop, {}, testing::validUpdateInfo());
    noUpdater.start();
    for (UpdateController* u : {&shipped, &noUpdater}) {
        EXPECT_FALSE(u->isAvailable().get());
        EXPECT_EQ(u->status().get(), "Updates are unavailable in this build.");
        EXPECT_FALSE(u->installationRequested());
        u->checkForUpdates();  // nothing to ask
        EXPECT_FALSE(u->hasDeferredInstallation().get());
    }
    EXPECT_TRUE(alerts.shown.empty());

    // An invalid feed stops before an updater is made.
    bool made = false;
    UpdateController invalid(defaults, [] { return false; }, alerts, loop,
                             [&](UpdaterDelegate& d) {
                                 made = true;
                                 return std::make_unique<testing::FakeUpdater>(d, updater);
                             },
                             withFeed("http://updates.orvane.app/appcast.xml"));
    invalid.start();
    EXPECT_FALSE(made);
    EXPECT_EQ(invalid.status().get(), "Updates are unavailable in this build.");
}

TEST_F(Updates, AStartedUpdaterIsAvailableWithoutAutomaticDownloadsOrASystemProfile) {
    updater.automaticallyChecks = true;
    auto u = running();
    EXPECT_TRUE(u->isAvailable().get());
    EXPECT_EQ(u->status().get(), "Installation always asks for confirmation.");
    EXPECT_EQ(updater.automaticallyDownloads, false);
    EXPECT_EQ(updater.sendsSystemProfile, false);
    EXPECT_TRUE(u->automaticallyChecksForUpdates().get());
    EXPECT_TRUE(u->canCheckForUpdates().get());
    EXPECT_TRUE(u->allowedSystemProfileKeys().empty());

    // Started once only.
    u->start();
    EXPECT_EQ(updater.starts, 1);
    EXPECT_EQ(updater.observations, 1);

    u->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updater.automaticallyChecks);

    // The can-check changes arrive through the main loop; a change without a value is false.
    updater.canCheckObserver(std::nullopt);
    EXPECT_TRUE(u->canCheckForUpdates().get());
    loop.runUntilIdle();
    EXPECT_FALSE(u->canCheckForUpdates().get());
    updater.canCheckObserver(true);
    loop.runUntilIdle();
    EXPECT_TRUE(u->canCheckForUpdates().get());

    u->checkForUpdates();
    EXPECT_EQ(updater.checks, 1);
}

TEST_F(Updates, AnUpdaterThatCannotStartLeavesItsSentenceUntilTheNextLaunch) {
    updater.startError = "no feed";
    auto u = running();
    EXPECT_FALSE(u->isAvailable().get());
    EXPECT_EQ(u->status().get(), "Updates could not start. Please try again after restarting ORVANE.");
    u->checkForUpdates();
    EXPECT_EQ(updater.checks, 0);
}

TEST_F(Updates, TheStagingChannelNeedsExactlyTheWordStaging) {
    auto u = running();
    EXPECT_EQ(u->allowedChannels(), std::set<std::string>{});
    defaults.set(UpdateController::updateChannelKey, "staging");
    EXPECT_EQ(u->allowedChannels(), std::set<std::string>{"staging"});
    for (const char* other : {"Staging", "beta", ""}) {
        defaults.set(UpdateController::updateChannelKey, other);
        EXPECT_EQ(u->allowedChannels(), std::set<std::string>{}) << other;
    }
    defaults.set(UpdateController::updateChannelKey, true);
    EXPECT_EQ(u->allowedChannels(), std::set<std::string>{});
}

TEST_F(Updates, DuringFocusACheckIsRefusedWithTheAlertAndTheFrameworksOwnCheckWithTheError) {
    auto u = running();
    EXPECT_FALSE(u->mayPerformUpdateCheck());
    sessionActive = true;
    u->checkForUpdates();
    EXPECT_EQ(updater.checks, 0);
    EXPECT_EQ(u->status().get(), blocked);
    EXPECT_EQ(alerts.shown, (std::vector<RecordingAlerts::Alert>{{"Your focus comes first.", blocked}}));
    EXPECT_EQ(u->mayPerformUpdateCheck(), (UpdateCheckRefusal{"ORVANE.Updates", 1, blocked}));
}

TEST_F(Updates, APostponedRelaunchRunsOnceAfterTheSessionEndedThenChecksAreOrdinary) {
    auto u = running();
    u->willInstallUpdate();
    EXPECT_TRUE(u->installationRequested());
    // Nothing blocks: the framework goes on at once.
    EXPECT_FALSE(u->shouldPostponeRelaunch([] { FAIL() << "not kept"; }));
    EXPECT_FALSE(u->hasDeferredInstallation().get());

    sessionActive = true;
    int first = 0, second = 0;
    EXPECT_TRUE(u->shouldPostponeRelaunch([&] { ++first; }));
    EXPECT_TRUE(u->hasDeferredInstallation().get());
    EXPECT_EQ(u->status().get(), "Update ready. Finish or cancel the session or preset, then choose Install Update\u2026");
    // A second postponement replaces the first.
    EXPECT_TRUE(u->shouldPostponeRelaunch([&] { ++second; }));

    u->checkForUpdates();  // still focusing
    EXPECT_EQ(second, 0);
    sessionActive = false;
    u->checkForUpdates();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(u->hasDeferredInstallation().get());
    EXPECT_EQ(updater.checks, 0);
    u->checkForUpdates();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(updater.checks, 1);
}

TEST_F(Updates, AnAbortClearsTheInstallationAndSaysSo) {
    auto u = running();
    u->willInstallUpdate();
    sessionActive = true;
    int installed = 0;
    u->shouldPostponeRelaunch([&] { ++installed; });
    u->didAbort("signature mismatch");
    EXPECT_FALSE(u->installationRequested());
    EXPECT_FALSE(u->hasDeferredInstallation().get());
    EXPECT_EQ(u->status().get(), "The update did not finish. You can check again.");
    sessionActive = false;
    u->checkForUpdates();
    EXPECT_EQ(installed, 0);
    EXPECT_EQ(updater.checks, 1);
}

TEST_F(Updates, ReportsAfterTheControllerIsGoneChangeNothing) {
    auto u = running();
    auto observer = updater.canCheckObserver;
    ASSERT_TRUE(observer);
    // A report lands on a later turn of the main loop, whatever thread it came from.
    observer(false);
    EXPECT_TRUE(u->canCheckForUpdates().get());
    loop.runUntilIdle();
    EXPECT_FALSE(u->canCheckForUpdates().get());

    observer(true);  // posted, then the controller goes
    u.reset();
    EXPECT_FALSE(updater.canCheckObserver) << "the controller stops listening as it goes";
    observer(false);  // a report already on its way
    // Both find the controller gone and touch nothing (the sanitizer build fails on a use after free).
    loop.runUntilIdle();
}

} // namespace
} // namespace orvane::update_controller_test
