/*
 * Checks how a launch decides whether to tell of an update. evaluateLaunch compares the running
 * build with the one kept in the defaults, and acknowledge raises the stored build and ends the
 * notice; whether the launch also announces it depends on the notes of that version. Notices made
 * in one test share the defaults, so a second one plays the next launch. A fake process runner and
 * a hand-driven loop stand in for the browser and the main loop. The rest covers build texts,
 * notes addresses and the table of notes.
 */
#include "updates/ReleaseNotice.h"
#include "diagnostics/BundleVersionInfo.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/URLComponents.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "updates/WhatsNewNotes.h"

#include <gtest/gtest.h>

#include <thread>

#include <future>

namespace orvane {
namespace {

constexpr const char* key = ReleaseNotice::lastAcknowledgedBuildKey;

struct Notices : ::testing::Test {
    platform::ManualRunLoop loop;
    platform::UserDefaults defaults;
    platform::FakeProcessRunner runner;

    ReleaseNotice make(std::string version, std::int64_t build) { return ReleaseNotice(std::move(version), build, defaults, runner, loop); }
};

TEST(ReleaseVersion, TheBuildTextReadsAsADecimalIntegerLiteralOrZero) {
    // One sign at most, then digits to the very end; a space, a point or a letter makes the whole
    // text 0. The last row holds the 64-bit limits: 9223372036854775807 is kept, while one more
    // gives 0 and is neither clamped nor wrapped.
    const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
        {"42", 42},   {"+7", 7},     {"-3", -3},   {"007", 7},  {"0", 0},    {"abc", 0},  {"1.2", 0},  {"12a", 0},
        {"", 0},      {"+", 0},      {"-", 0},     {" 42", 0},  {"42 ", 0},  {"+-5", 0},  {"--5", 0},  {std::nullopt, 0},
        {"9223372036854775807", INT64_MAX},        {"-9223372036854775808", INT64_MIN},    {"9223372036854775808", 0},
    };
    for (const auto& [text, build] : cases) {
        SCOPED_TRACE(text.value_or("(missing)"));
        EXPECT_EQ(ReleaseNotice::bundleVersion(BundleVersionInfo{"1.2.0", text}).build, build);
    }
    // A missing version text becomes an empty one, and the build is still read.
    EXPECT_EQ(ReleaseNotice::bundleVersion(BundleVersionInfo{std::nullopt, "5"}), (ReleaseNotice::BundleVersion{"", 5}));
    EXPECT_EQ(releaseVersionLabel("1.2.1", 17), "ORVANE 1.2.1 (Build 17)");
    EXPECT_EQ(releaseVersionLabel("1.2.0", 42), "ORVANE 1.2.0 (Build 42)");
}

TEST(ReleaseVersion, TheNotesOfABuildAreTheChangelogWithItsFragment) {
    // Build 0 gives the bare page, so the checks below build on it without repeating the address.
    std::string page = ReleaseNotice::releaseNotesURL(0);
    auto url = platform::URLComponents::parse(page);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->path, "/changelog/");
    EXPECT_FALSE(url->fragment);
    EXPECT_EQ(ReleaseNotice::releaseNotesURL(-4), page);
    EXPECT_EQ(ReleaseNotice::releaseNotesURL(17), page + "#build-17");
    EXPECT_EQ(platform::URLComponents::parse(ReleaseNotice::releaseNotesURL(42))->fragment, "build-42");
}

TEST_F(Notices, AFreshInstallationHasNoNoticeAndRecordsTheRunningBuild) {
    auto notice = make("1.2.0", 42);
    notice.evaluateLaunch(false);
    EXPECT_FALSE(notice.hasNotice());
    EXPECT_FALSE(notice.announcesOnLaunch());
    // Recording the build at once means the next launch finds 42 stored and has nothing to tell.
    EXPECT_EQ(defaults.integerValue(key), 42);
}

TEST_F(Notices, AUserOfBeforeWithoutAnAcknowledgedBuildSeesTheNoticeAndNothingIsStored) {
    auto notice = make("1.2.0", 42);
    notice.evaluateLaunch(true);
    EXPECT_TRUE(notice.isUpdated().get());
    EXPECT_TRUE(notice.announcesOnLaunch());
    // Only acknowledging stores the build, so until then the notice comes back at the next launch.
    EXPECT_FALSE(defaults.contains(key));

    // A stored value of another type counts as absent, and acknowledging overwrites it.
    defaults.set(key, "41");
    auto again = make("1.2.0", 42);
    again.evaluateLaunch(true);
    EXPECT_TRUE(again.isUpdated().get());
    again.acknowledge();
    EXPECT_EQ(defaults.integerValue(key), 42);
}

TEST_F(Notices, AnUpdateAnnouncesOnlyWhenItsNotesSaySo) {
    struct Case {
        std::int64_t stored;
        const char* version;
        std::int64_t build;
        bool updated;
        bool announces;
    };
    // An update means the stored build is lower than the running one, so 50 against 42, a step
    // back, is none. Of the updates only 1.2.0 announces: its notes ask for it, while 1.3.0 has no
    // notes in the table.
    const Case cases[] = {
        {41, "1.2.0", 42, true, true},  {41, "1.2.2", 42, true, false}, {41, "1.3.0", 42, true, false},
        {42, "1.2.0", 42, false, false}, {50, "1.2.0", 42, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " stored " + std::to_string(c.stored));
        // The cases share the fixture's defaults, so each one sets its own stored build first.
        defaults.set(key, c.stored);
        auto notice = make(c.version, c.build);
        notice.evaluateLaunch(true);
        EXPECT_EQ(notice.isUpdated().get(), c.updated);
        EXPECT_EQ(notice.hasNotice(), c.updated);
        EXPECT_EQ(notice.announcesOnLaunch(), c.announces);
        EXPECT_EQ(defaults.integerValue(key), c.stored);  // evaluating never rewrites it
    }
}

TEST_F(Notices, AcknowledgingEndsTheNoticeAndNeverLowersTheStoredBuild) {
    defaults.set(key, std::int64_t{41});
    auto notice = make("1.2.0", 42);
    int changes = 0;
    auto watch = notice.objectWillChange.connect([&] { ++changes; });
    notice.evaluateLaunch(true);
    // One change for the whole evaluation, and one more for acknowledging below.
    EXPECT_EQ(changes, 1);
    notice.acknowledge();
    EXPECT_FALSE(notice.hasNotice());
    EXPECT_FALSE(notice.announcesOnLaunch());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(defaults.integerValue(key), 42);
    // The next launch of the same build finds nothing new.
    auto next = make("1.2.0", 42);
    next.evaluateLaunch(true);
    EXPECT_FALSE(next.hasNotice());

    defaults.set(key, std::int64_t{50});
    // Acknowledging works without evaluateLaunch before it, and 42 does not replace the higher 50.
    make("1.2.0", 42).acknowledge();
    EXPECT_EQ(defaults.integerValue(key), 50);

    defaults.remove(key);
    make("", 0).acknowledge();
    EXPECT_EQ(defaults.integerValue(key), 0);
}

TEST_F(Notices, WithoutABuildNumberTheLaunchChangesNothing) {
    for (const char* text : {"0", "abc", "1.2", ""}) {
        SCOPED_TRACE(text);
        auto version = ReleaseNotice::bundleVersion(BundleVersionInfo{"1.2.0", text});
        auto notice = make(version.version, version.build);
        notice.evaluateLaunch(true);
        // Even as a fresh installation nothing is recorded, unlike with build 42: there is no
        // build number worth keeping.
        notice.evaluateLaunch(false);
        EXPECT_FALSE(notice.hasNotice());
        EXPECT_FALSE(notice.announcesOnLaunch());
        EXPECT_FALSE(defaults.contains(key));
    }
}

TEST_F(Notices, AnOfferedVersionIsANoticeOfItsOwn) {
    defaults.set(key, std::int64_t{42});
    auto notice = make("1.2.0", 42);
    // Stored and running build are equal, so this finds no update and the notice below comes from
    // the offer alone.
    notice.evaluateLaunch(true);
    notice.setAvailableVersion("1.3.0");
    EXPECT_TRUE(notice.hasNotice());
    notice.acknowledge();
    EXPECT_TRUE(notice.hasNotice());  // acknowledging leaves the offer
}

TEST_F(Notices, ReleaseNotesOpenInTheBrowserOffTheMainThread) {
    // Carries the request from the worker to the test. A promise takes one value, so the handler
    // can run only once.
    std::promise<platform::ProcessRequest> asked;
    runner.handler = [&](const platform::ProcessRequest& request) {
        asked.set_value(request);
        return platform::ProcessResult{};
    };
    auto notice = make("1.2.0", 17);
    bool finished = false;
    notice.openReleaseNotes([&] { finished = true; });
    // Waits without running the loop, so the request has to reach the runner without the loop's
    // help.
    auto request = asked.get_future().get();
    // The worker still hands its result to the loop: the loop must outlive that.
    // Asleep until the worker's post wakes the loop.
    for (loop.runUntilIdle(); !finished; loop.runUntilIdle()) loop.waitForWork(60);
    EXPECT_EQ(request.executable, "setsid");
    // setsid gives xdg-open a session of its own, and --wait makes it stay until xdg-open ends and
    // pass on its exit status. The address is an argument by itself, so no shell reads it.
    EXPECT_EQ(request.arguments, (std::vector<std::string>{"--wait", "xdg-open", ReleaseNotice::releaseNotesURL(17)}));
}

TEST_F(Notices, PresentingWhatsNewGoesThroughTheInstalledPresenter) {
    auto notice = make("1.2.0", 42);
    // Without a presenter the call must simply do nothing.
    notice.presentWhatsNew();  // nothing installed yet
    int shown = 0;
    notice.whatsNewPresenter = [&] { ++shown; };
    notice.presentWhatsNew();
    EXPECT_EQ(shown, 1);
}

TEST(WhatsNewNotes, NormalizedVersionsDropEmptyPiecesAndTrailingZeros) {
    // Empty pieces go first, then zeros at the end, but never below two pieces: "1.2.0." becomes
    // 1.2.0 and then 1.2, while "1.0.0" stops at 1.0. A lone "3" is not padded. Whole pieces
    // count, so the 10 in "1.2.10" keeps its zero.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.0", "1.2"}, {"1.0.0", "1.0"}, {"2.0.0.0", "2.0"}, {"1..2", "1.2"}, {"1.2.2", "1.2.2"},
        {"1.2.10", "1.2.10"}, {"1.0", "1.0"}, {"3", "3"}, {"", ""}, {"1.2.0.", "1.2"}, {".1.2.0.0", "1.2"},
    };
    for (auto [version, heading] : cases) EXPECT_EQ(WhatsNewNotes::normalizedVersion(version), heading) << version;
}

TEST(WhatsNewNotes, TheTableIsLookedUpByExactVersion) {
    ASSERT_EQ(WhatsNewNotes::releases().size(), 3u);
    EXPECT_EQ(WhatsNewNotes::releases().front().version, "1.2.2");
    const auto* current = WhatsNewNotes::release("1.2.0");
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->announces);
    EXPECT_EQ(current->action, WhatsNewNotes::Action::turnOnHalloween);
    EXPECT_EQ(current->highlights.size(), 2u);
    EXPECT_EQ(WhatsNewNotes::release("1.2.1")->highlights.size(), 2u);
    EXPECT_EQ(WhatsNewNotes::release("1.2.2")->highlights.size(), 1u);
    // The lookup does not normalize: "1.2" finds nothing although "1.2.0" is in the table, and
    // neither does a trailing space.
    for (const char* missing : {"1.2", "1.3.0", "1.2.0 ", ""}) EXPECT_FALSE(WhatsNewNotes::release(missing)) << missing;
}

} // namespace
} // namespace orvane
