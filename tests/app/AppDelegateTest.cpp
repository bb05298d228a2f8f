// The application delegate on a headless display and a manual run loop: the launch in its order,
// the fatal paths, the tray item and popover, the menu, system events and the quit.

#include "app/AppDelegate.h"
#include "app/InstanceAlerts.h"
#include "AppFixture.h"
#include "ShellFixture.h"
#include "WindowProbe.h"
#include "app/MainMenu.h"
#include "app/MainMenuBar.h"
#include "app/StatusImage.h"
#include "app/StatusPopover.h"
#include "app/notices/WhatsNewWindowController.h"
#include "app/services/GlobalHotKeyMonitor.h"
#include "app/windows/DashboardWindowController.h"
#include "app/windows/DisplaySetupWindowController.h"
#include "app/windows/ForegroundWindowLifecycle.h"
#include "app/windows/QuickFocusWindowController.h"
#include "audio/SpotifyPlaybackController.h"
#include "audio/SpotifyPlaying.h"
#include "diagnostics/SavePanel.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/display/StatusItem.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/observe/NotificationCenter.h"
#include "platform/system/SystemEvents.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/ViewGraph.h"
#include "session/ControllerFixture.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "support/SnapshotSupport.h"
#include "support/TempDirectory.h"
#include "support/InChildProcess.h"
#include "support/ScopedMount.h"
#include "support/TestPaths.h"

#include <cmath>
#include <functional>
#include <map>
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "updates/UpdateController.h"
#include "wallpaper/WallpaperWindowController.h"

#include <cairo.h>

#include <atomic>
#include <thread>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace orvane::app_delegate_test {
namespace {

using namespace testing;
namespace display = platform::display;
using Destination = DashboardNavigationState::Destination;
using Reply = AppDelegate::TerminateReply;

// Stands in for the alert windows so that a launch does not wait for a person. Each alert is
// stored and answered at once with 0, the index of its first button. The two vectors grow
// together, so eventsWhenShown[i] tells how many diagnostic events had been recorded when shown[i]
// appeared; tests use that to prove an alert came before or after a certain step.
class RecordingModalAlerts final : public ModalAlertPresenter {
public:
    std::vector<ModalAlert> shown;
    std::vector<std::size_t> eventsWhenShown;
    std::function<std::size_t()> countEvents;
    int runModal(const ModalAlert& alert) override {
        shown.push_back(alert);
        // Without a counter the entry is 0, which keeps both vectors the same length.
        eventsWhenShown.push_back(countEvents ? countEvents() : 0);
        return 0;
    }
};

// Answers inside begin() itself, so a test can look at the written file right after the menu
// action. An empty answer is reported as not accepted, as when the person cancels; a test sets a
// path to accept.
class FakeSavePanel final : public SavePanel {
public:
    std::optional<std::filesystem::path> answer;
    std::vector<SavePanelRequest> requests;
    void begin(const SavePanelRequest& request, std::function<void(const SavePanelResponse&)> completion) override {
        requests.push_back(request);
        completion({answer.has_value(), answer});
    }
};

// Starts nothing and reports a default result, so no test here runs a real program through the
// delegate.
class NoProcesses final : public platform::ProcessRunning {
public:
    platform::ProcessResult run(const platform::ProcessRequest&) override { return {}; }
};

struct DelegateFixture : ControllerFixture {
    // The primary screen is 1440 by 900 with a panel of 28 along the bottom, which leaves a
    // visible frame starting at y 28 and 872 high. The second screen lies to its right, starting
    // at x 1440, and has no panel. Many expected positions below are worked out from these
    // numbers.
    std::vector<display::Screen> screens{
        {1, "DP-1", "AAAA", {0, 0, 1440, 900}, {0, 28, 1440, 872}, true, 2, std::nullopt},
        {2, "HDMI-1", "BBBB", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, false, 1, std::nullopt},
    };
    // Built from screens, which is why that list is declared first. The host keeps its own state:
    // a test that edits screens later also calls setScreens.
    display::HeadlessHost host{engine.loop, screens};
    platform::system::SystemEvents events;
    RecordingModalAlerts alerts;
    FakeSavePanel savePanel;
    NoProcesses runner;
    FakeUpdater::Record updater;
    std::vector<std::string> arguments;
    platform::system::SingleInstanceLock::Result lockResult = platform::system::SingleInstanceLock::Result::acquired;
    // A real lock for the launch to take, where a test gives a folder for it.
    std::optional<std::filesystem::path> lockFolder;
    // What later starts handed to the copy that runs, and whether it took them.
    std::vector<std::string> handedOver;
    bool runningCopyTakes = true;
    std::optional<std::string> storeError;
    // The program's defaults where a test gives a file of its own for them.
    platform::UserDefaults* launchDefaults = nullptr;
    std::vector<std::string> steps;  // what the environment was asked, in order
    std::function<void()> whileTheStoreOpens;  // what happens meanwhile, where a test says
    ReleaseNotice::BundleVersion version{"1.2.0", 120};
    std::filesystem::path iconFile = resourcePath("OrvaneMenuBarIcon.png");
    // The program applies the stored theme to the whole application.
    ScopedStandardDefaults standard{defaults};
    ScopedAppearance appearance;
    std::unique_ptr<AppDelegate> delegate;
    bool terminated = false;

    static std::filesystem::path resourcePath(const std::string& name);

    // Counts through the engine at the moment an alert appears, not when the test looks, since the
    // launch goes on recording after the alert.
    DelegateFixture() { alerts.countEvents = [this] { return engine.events().size(); }; }
    // Destroys the delegate while the fixture and its base are still whole, because closing down
    // still uses the loop, the host and the defaults.
    ~DelegateFixture() override { delegate.reset(); }

    // Reads the fixture's fields at the time of the call: most changes made afterwards do not
    // reach this delegate, while the lambdas look at theirs when they run. The assignment further
    // down destroys an earlier delegate only after the new one is built, so a test that launches
    // twice resets the old one first.
    AppDelegate& make() {
        AppEnvironment environment{
            .loop = engine.loop,
            .display = host,
            .events = events,
            .defaults = launchDefaults ? *launchDefaults : defaults,
            .diagnostics = engine.diagnostics,
            .alerts = alerts,
            .savePanel = savePanel,
            .runner = runner,
            .arguments = arguments,
            .openStore =
                [this] {
                    // The desktop is asked for the hot key before the slow steps of the launch.
                    if (delegate && delegate->globalHotKeyMonitor()) steps.push_back("hot key");
                    // Recorded on entry, before the failure below is thrown, so a store that
                    // cannot be opened still shows up among the steps.
                    steps.push_back("store");
                    if (whileTheStoreOpens) whileTheStoreOpens();
                    // Thrown in place of opening, so the delegate meets the failure as an
                    // exception from its openStore call, with this text as the cause.
                    if (storeError) throw std::runtime_error(*storeError);
                    openStore();
                    return std::move(store);
                },
            .makeController =
                [this](WorldStore& opened) {
                    steps.push_back("controller");
                    // Ownership is lent for a moment. The delegate owns the opened store and
                    // passes a reference, while launch() expects it in the fixture's unique_ptr.
                    // The pointer is released right after launch(); otherwise two owners would
                    // delete the same store.
                    store.reset(&opened);  // launch() builds on the fixture's store
                    launch();
                    (void)store.release();
                    return std::move(controller);
                },
            .acquireInstanceLock =
                [this] {
                    steps.push_back("lock");
                    // With a folder given, the lock is a real one and other starts can find it and
                    // hand requests over. Without it, the test's chosen result is returned with no
                    // lock behind it.
                    if (lockFolder) return platform::system::SingleInstanceLock::acquire("Kestrune", *lockFolder);
                    platform::system::SingleInstanceLock::Attempt attempt;
                    attempt.result = lockResult;
                    return attempt;
                },
            .makeWatchdog =
                [this](const MainThreadHangWatchdog::Configuration& c) -> std::unique_ptr<MainThreadHangWatchdog> {
                    // Checks the limits the delegate asks for and returns no watchdog, so that a
                    // test which stands still, for example in a debugger, is not ended as a hang.
                    steps.push_back("watchdog");
                    EXPECT_EQ(c.blockedLimit, 20);
                    EXPECT_EQ(c.busyLimit, 180);
                    return nullptr;
                },
            .registerFonts = [this] { steps.push_back("fonts"); },
            .makeUpdater = [this](UpdaterDelegate& d) { return std::make_unique<FakeUpdater>(d, updater); },
            .updateInfo = validUpdateInfo(),
            .version = version,
            .statusIconFile = iconFile,
            .logoFile = resourcePath("OrvaneLogo.png"),
        };
        // Keeps the request and answers as the test decided: true means the running copy took it,
        // false that the launch must fall back to its alert.
        environment.handOverToRunningCopy = [this](const std::string& request) {
            handedOver.push_back(request);
            return runningCopyTakes;
        };
        delegate = std::make_unique<AppDelegate>(std::move(environment));
        // The test process has to live on after a quit, so the end of the program is only noted in
        // a flag.
        delegate->onTerminated = [this] { terminated = true; };
        return *delegate;
    }

    // Launches without turning the loop afterwards. Work the launch put off to the next turn is
    // still waiting when this returns, which several tests rely on; they call turn() when they
    // want it done.
    AppDelegate& launched() {
        make().finishLaunching();
        return *delegate;
    }
    // Runs what is ready and moves no time forward. Timers need engine.loop.advance() with the
    // seconds to pass.
    void turn() { engine.loop.runUntilIdle(); }
    // Writes the stored flag of a finished setup, so the first-run window stays away. It has to be
    // called before the launch that should see it.
    void completeOnboarding() {
        defaults.set("orvane.displaySetupCompleted.v1", true);
    }
    display::StatusItem& item() { return *delegate->statusItem(); }
};

std::filesystem::path DelegateFixture::resourcePath(const std::string& name) { return orvane::test::resourceDirectory() / name; }

using AppDelegateTest = DelegateFixture;

// MARK: launch

TEST_F(AppDelegateTest, LaunchBuildsEverythingInOrderAndRecordsALaunch) {
    auto& d = launched();
    // The order matters. The lock comes before the store, so that a second copy cannot open the
    // same data, and the hot key is registered before the slow opening of the store. "hot key" is
    // not an environment call: the fixture adds it when the monitor already exists as the store is
    // opened.
    EXPECT_EQ(steps, (std::vector<std::string>{"fonts", "lock", "watchdog", "hot key", "store", "controller"}));
    EXPECT_EQ(engine.events().front(), DiagnosticEvent::appLaunched);
    EXPECT_EQ(engine.count(DiagnosticEvent::recoveredFromHang), 0);
    EXPECT_TRUE(d.controller() && d.updateController() && d.whatsNewWindowController() && d.wallpaperController() &&
                d.quickFocusWindowController() && d.dashboardWindowController() && d.statusItem() && d.globalHotKeyMonitor());
    ASSERT_TRUE(d.mainMenu());
    EXPECT_TRUE(isOwnMainMenu(d.mainMenu()));
    EXPECT_TRUE(d.globalHotKeyMonitor()->isRegistered());
    // The wallpaper is on its screen; the program starts as an accessory.
    EXPECT_EQ(d.wallpaperController()->renderWindows().size(), 1u);
    EXPECT_FALSE(host.listsNormalWindows());
}

// The argument must match as a whole: the variant with "=1" attached launches normally and records
// no recovery. Both rounds expect appLaunched first, with the recovery directly after it when
// there is one.
TEST_F(AppDelegateTest, OnlyTheExactRecoveryArgumentRecordsTheRecovery) {
    for (auto [argument, recorded] : {std::pair{"--recovered-from-hang", 1}, std::pair{"--recovered-from-hang=1", 0}}) {
        arguments = {argument};
        // Switching recording off and on again starts the event list afresh. Without it the second
        // round would find the first round's launch and recovery still listed, and its expected
        // count of 0 could not hold.
        engine.diagnostics.setEnabled(false);
        engine.diagnostics.setEnabled(true);
        launched();
        auto list = engine.events();
        EXPECT_EQ(list.at(0), DiagnosticEvent::appLaunched) << argument;
        EXPECT_EQ(engine.count(DiagnosticEvent::recoveredFromHang), recorded) << argument;
        if (recorded) {
            EXPECT_EQ(list.at(1), DiagnosticEvent::recoveredFromHang);
        }
        delegate.reset();
    }
}

// The order shows in the numbers: no event had been recorded when the alert appeared, and the only
// one afterwards is the termination. appLaunched is missing on purpose, since this start did not
// become a running program.
TEST_F(AppDelegateTest, AnotherCopyRunningAlertsBeforeAnythingIsRecordedAndQuits) {
    lockResult = platform::system::SingleInstanceLock::Result::heldByAnother;
    auto& d = launched();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Another copy of ORVANE is running.");
    EXPECT_NE(alerts.shown[0].informative.find("Quit it from its tray icon, then open this copy again."), std::string::npos);
    EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"Quit"});
    EXPECT_EQ(alerts.eventsWhenShown[0], 0u);
    EXPECT_EQ(d.statusItem(), nullptr);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(engine.events(), std::vector<DiagnosticEvent>{DiagnosticEvent::appTerminating});
}

// The desktop's hot key starts the program with "--quick-focus": where a copy holds the lock, it
// takes the request (to show Quick Focus: that copy may be starting and showing it itself) and
// this start quits without a word; a copy that does not take it leaves the alert.
TEST_F(AppDelegateTest, AStartForQuickFocusHandsItToTheCopyThatRuns) {
    // The lock's result is set by hand, so no second copy exists. What would be sent to it lands
    // in handedOver.
    lockResult = platform::system::SingleInstanceLock::Result::heldByAnother;
    arguments = {"--quick-focus"};
    launched();
    // The argument is "--quick-focus" but the request sent is "show-quick-focus", the form that
    // shows without toggling.
    EXPECT_EQ(handedOver, std::vector<std::string>{"show-quick-focus"});
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(terminated);
    EXPECT_EQ(engine.events(), std::vector<DiagnosticEvent>{DiagnosticEvent::appTerminating});

    // The second start needs a clean slate: the old delegate goes first and the flag is lowered,
    // or the later check for termination would pass on the first start's quit.
    delegate.reset();
    terminated = false;
    runningCopyTakes = false;
    launched();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Another copy of ORVANE is running.");
    EXPECT_TRUE(terminated);

    // Without the argument nothing is handed over.
    delegate.reset();
    handedOver.clear();
    arguments.clear();
    launched();
    EXPECT_TRUE(handedOver.empty());
}

// The copy that runs shows or hides Quick Focus for each hot-key request handed to it, and shows
// it (never hides it) for a start that found it starting; started with the argument while none
// ran, it opens Quick Focus itself.
TEST_F(AppDelegateTest, TheRunningCopyOpensQuickFocusForEachRequestHandedToIt) {
    orvane::testing::TempDirectory folder;
    lockFolder = folder.path();
    auto& d = launched();
    auto panelShown = [&] { return d.quickFocusWindowController()->panel() && d.quickFocusWindowController()->panel()->isVisible(); };
    // Plays a later start against the running copy. handOver() blocks until the copy answers or 30
    // seconds pass, and the answer can come only from this thread's loop, so the call is made on a
    // second thread while this one keeps polling. After the join, turn() runs whatever the request
    // left queued, so the panel's state can be read at once. Called on this thread alone, it would
    // wait for itself.
    auto handOver = [&](const std::string& request) {
        std::atomic<bool> done{false}, taken{false};
        std::thread later([&] {
            taken = platform::system::SingleInstanceLock::handOver("Kestrune", folder.path(), request, 30);
            done = true;
        });
        while (!done) {
            engine.loop.pollWatches();
            engine.loop.waitForWork(0.01);  // the start's end is looked at again so often
        }
        later.join();
        turn();
        return bool(taken);
    };
    EXPECT_FALSE(panelShown());
    struct Step {
        const char* request;
        bool shownAfter;
    };
    // Traced from a hidden panel: "quick-focus" shows it, "show-quick-focus" leaves it shown, the
    // next "quick-focus" hides it, and "show-quick-focus" brings it back. The unknown "elsewhere"
    // is still taken, as the handover reports, but leaves the panel as it was.
    for (auto [request, shownAfter] : {Step{"quick-focus", true}, Step{"show-quick-focus", true}, Step{"quick-focus", false},
                                       Step{"show-quick-focus", true}, Step{"elsewhere", true}}) {
        EXPECT_TRUE(handOver(request)) << request;
        EXPECT_EQ(panelShown(), shownAfter) << request;
    }

    // Destroying the first delegate gives its lock back, so the next launch in the same folder can
    // acquire it and become the running copy instead of handing its argument over.
    delegate.reset();
    arguments = {"--quick-focus"};
    auto& started = launched();
    EXPECT_TRUE(started.quickFocusWindowController()->panel() && started.quickFocusWindowController()->panel()->isVisible());
}

// The copy that runs is busy past the limit a later start waits for its answer (a loaded
// machine): each start is told the copy has its request, so it ends rather than launching and
// handing the request over again, and the copy shows or hides Quick Focus once per press when it
// gets to them, however many came meanwhile.
TEST_F(AppDelegateTest, RequestsTheBusyCopyAnswersTooLateToggleQuickFocusOncePerPress) {
    orvane::testing::TempDirectory folder;
    lockFolder = folder.path();
    auto& d = launched();
    auto panelShown = [&] { return d.quickFocusWindowController()->panel() && d.quickFocusWindowController()->panel()->isVisible(); };
    // The copy's loop does not turn while the start waits: its answer comes after the limit.
    auto pressWhileBusy = [&] {
        // Called on the loop's own thread, so nothing can answer within the 0.1 seconds. The
        // expected result is still true: the request counts as taken once the copy is sure to read
        // it.
        return platform::system::SingleInstanceLock::handOver("Kestrune", folder.path(),
                                                              AppDelegate::handedOverLine(AppDelegate::quickFocusRequest, {}), 0.1);
    };
    // Counts requests that were carried out rather than sent, which tells the loop below when the
    // copy has caught up.
    auto requests = [&] { return engine.count(DiagnosticEvent::quickFocusRequested); };
    struct Step {
        int presses;
        bool shownAfter;
    };
    int pressed = 0;
    // Each press toggles, so the parity of the total decides. 1 press shows the panel; 2 more hide
    // and show it; 1 more, the fourth, hides it; 3 more show, hide and show it. After totals of 1,
    // 3, 4 and 7 the panel is shown, shown, hidden and shown. A lost or doubled press would flip
    // one of these.
    for (auto [presses, shownAfter] : {Step{1, true}, Step{2, true}, Step{1, false}, Step{3, true}}) {
        for (int press = 0; press < presses; ++press) EXPECT_TRUE(pressWhileBusy()) << "the start would launch beside the copy";
        pressed += presses;
        // The copy gets to them.
        while (requests() < pressed && engine.loop.waitForWork(30)) {
            // One round may deliver only some of the waiting requests, so the loop repeats until
            // all are counted. waitForWork gives up after 30 seconds without work, which turns a
            // lost request into a failed count instead of an endless test.
            engine.loop.pollWatches();
            turn();
        }
        EXPECT_EQ(requests(), pressed);
        EXPECT_EQ(panelShown(), shownAfter) << "after " << pressed << " presses";
    }
}

// The hot key pressed again while the copy it started still launches (two starts at once): each
// later start reaches the copy while its loop cannot turn, and its press, made before Quick Focus
// could show, leaves the panel shown, however soon the copy reads it once launched.
TEST_F(AppDelegateTest, PressesReachingTheCopyWhileItLaunchesForQuickFocusLeaveItShown) {
    // One press and two presses give different parities. If the presses were applied as toggles
    // after the launch, one of the two rounds would end with the panel hidden.
    for (int presses : {1, 2}) {
        SCOPED_TRACE(presses);
        // The previous round's delegate still holds a lock in the previous round's folder, so it
        // is destroyed before the new folder is set.
        delegate.reset();
        orvane::testing::TempDirectory folder;
        lockFolder = folder.path();
        arguments = {"--quick-focus"};
        // Runs inside openStore, after the lock is held but before the launch is over. The loop is
        // not turning then, so each handover waits out its 0.1 seconds and the request stays in
        // the socket until later.
        whileTheStoreOpens = [&] {
            for (int press = 0; press < presses; ++press)
                EXPECT_TRUE(platform::system::SingleInstanceLock::handOver(
                    "Kestrune", folder.path(), AppDelegate::handedOverLine(AppDelegate::quickFocusRequest, {}), 0.1));
        };
        auto& d = launched();
        // The function refers to this round's folder and count, so it is taken away before they go
        // out of scope.
        whileTheStoreOpens = nullptr;
        // Whatever the socket still holds is read.
        for (int turns = 0; turns < 10 && engine.loop.waitForWork(0.5); ++turns) {
            // Up to ten rounds, ending early when half a second brings no work. A request read
            // late would otherwise be missed, and the check below would look too soon.
            engine.loop.pollWatches();
            turn();
        }
        auto* panel = d.quickFocusWindowController()->panel();
        EXPECT_TRUE(panel && panel->isVisible());
    }
}

// Without the lock beside the store, a second copy could open the store beside this one, and one
// started later could not find it: the launch says why and stops before the store.
TEST_F(AppDelegateTest, ALockThatCannotBeHeldBesideTheStoreIsSaidWithItsCauseAndStopsBeforeTheStore) {
    orvane::testing::TempDirectory folder;
    // The mode is set by a separate call after creation because the process's umask would take
    // bits away from a mode given at creation. 0777 lets other users write to the folder, and that
    // is the reason the lock gives for refusing it.
    std::filesystem::create_directory(folder / "Instance");
    ::chmod((folder / "Instance").c_str(), 0777);
    lockFolder = folder / "Instance";
    auto& d = launched();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "ORVANE cannot make sure that only one copy of it runs.");
    EXPECT_NE(alerts.shown[0].informative.find((folder / "Instance").string() + ": other users may write to it"), std::string::npos)
        << alerts.shown[0].informative;
    EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"Quit"});
    // The list ends with "lock": neither the watchdog nor the store was asked for.
    EXPECT_EQ(steps, (std::vector<std::string>{"fonts", "lock"}));
    EXPECT_EQ(d.statusItem(), nullptr);
    EXPECT_TRUE(terminated);
}

// Another copy holds the lock on the same store, started from another home that keeps its forest
// in the same data folder: the alert names that home, and tells no copy it keeps a forest of its
// own.
TEST_F(AppDelegateTest, AnotherCopyFromAnotherHomeIsToldAsSharingTheForest) {
    orvane::testing::TempDirectory folder;
    lockFolder = folder.path();
    // Declared outside the block so that the lock lives until the end of the test; only the
    // changed environment ends with the block.
    platform::system::SingleInstanceLock::Attempt other;
    {
        // HOME is changed just while the other copy takes its lock, so the lock remembers
        // /home/other as its holder's home. The launch below runs with the usual HOME again and
        // therefore sees a different one.
        orvane::testing::ScopedEnvironment environment;
        environment.set("HOME", "/home/other");
        other = platform::system::SingleInstanceLock::acquire("Kestrune", folder.path());
    }
    ASSERT_TRUE(other.lock) << other.error;
    launched();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Another copy of ORVANE is running.");
    EXPECT_EQ(alerts.shown[0].informative,
              "ORVANE is already open for the home folder /home/other, which keeps its forest in the same data folder as this one (" +
                  platform::paths::applicationSupportDirectory().string() + "). Quit it there from its tray icon, then open this copy again.");
    EXPECT_TRUE(terminated);
}

// The copy that holds the lock works on this copy's forest, whoever it is: what the alert says of
// it follows what it said of itself, and never that each copy keeps a forest of its own.
TEST(OtherCopyAlert, TheOtherCopyIsDescribedByWhatItSaidOfItself) {
    using Holder = platform::system::SingleInstanceLock::Holder;
    // The program, the home folder and the data folder of the copy that shows the alert. The cases
    // vary the holder against these.
    const ThisCopy self{"/usr/bin/orvane", "/home/a", "/shared/Kestrune"};
    const std::string quitHere = " Quit it from its tray icon, then open this copy again.";
    struct Case {
        const char* holder;
        std::optional<Holder> said;
        std::string informative;
    };
    // Two independent comparisons shape the text. A different program path adds "from a different
    // download"; a different home names that home and the shared data folder. The trailing slash
    // in "/home/a/" does not make it another home. A holder that gave no paths is described like
    // one that said nothing, since an empty path proves no difference.
    const Case cases[] = {
        {"says nothing", std::nullopt, "ORVANE is already open." + quitHere},
        {"the same program in the same home", Holder{7, "/usr/bin/orvane", "/home/a/"}, "ORVANE is already open." + quitHere},
        {"another download in the same home", Holder{7, "/opt/orvane/bin/orvane", "/home/a"},
         "ORVANE from a different download is already open." + quitHere + " Both copies keep the same forest."},
        {"the same program in another home", Holder{7, "/usr/bin/orvane", "/home/b"},
         "ORVANE is already open for the home folder /home/b, which keeps its forest in the same data folder as this one "
         "(/shared/Kestrune). Quit it there from its tray icon, then open this copy again."},
        {"another download in another home", Holder{7, "/opt/orvane/bin/orvane", "/home/b"},
         "ORVANE from a different download is already open for the home folder /home/b, which keeps its forest in the same data "
         "folder as this one (/shared/Kestrune). Quit it there from its tray icon, then open this copy again."},
        {"only its process", Holder{7, "", ""}, "ORVANE is already open." + quitHere},
    };
    for (const auto& c : cases) {
        ModalAlert alert = otherCopyRunningAlert(c.said, self);
        // Compares the complete alert, so style, title and button are held the same across all
        // cases and only the informative text changes.
        EXPECT_EQ(alert, (ModalAlert{ModalAlert::Style::warning, "Another copy of ORVANE is running.", c.informative, {"Quit"}}))
            << c.holder;
    }
}

// The exception's text ends up as the last paragraph of the alert. The launch was already recorded
// by then, so the events read launched, store failed, terminating. Controller, tray item and menu
// must be absent, because nothing may offer a session that could not be saved.
TEST_F(AppDelegateTest, AStoreThatCannotBeOpenedAlertsAndQuitsAtOnce) {
    storeError = "The disk is full.";
    auto& d = launched();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0],
              (ModalAlert{ModalAlert::Style::critical, "ORVANE could not open local data.",
                          "No focus session was started and no volatile fallback was used.\n\nThe disk is full.", {"Quit"}}));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(engine.events(), (std::vector<DiagnosticEvent>{DiagnosticEvent::appLaunched, DiagnosticEvent::storeOpenFailed,
                                                             DiagnosticEvent::appTerminating}));
    EXPECT_EQ(d.controller(), nullptr);
    EXPECT_EQ(d.statusItem(), nullptr);
    EXPECT_EQ(d.mainMenu(), nullptr);
}

TEST_F(AppDelegateTest, ASettingsFileThatCannotBeUsedIsSaidAtLaunchAndTheProgramRunsOn) {
    orvane::testing::TempDirectory folder;
    // The text breaks off in the middle of "true". The theme before it is complete and can be
    // recovered; pet.enabled has no whole value and goes back to its default.
    auto file = folder.write("defaults.json", "{\"appearance.theme\":\"cream\",\"pet.enabled\":tr");
    platform::UserDefaults settings(file);
    // Hands the damaged settings to the program in place of the fixture's own defaults. It is a
    // plain pointer to a local, so the object must outlive the launch.
    launchDefaults = &settings;
    auto& d = launched();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].style, ModalAlert::Style::warning);
    EXPECT_EQ(alerts.shown[0].message, "ORVANE could not read all of your settings.");
    EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(alerts.shown[0].informative,
              "Some of the settings in " + file.string() + " cannot be used: it is cut off before its end. It is kept as " +
                  file.string() + ".damaged; the settings that could still be read are kept, and the others are back at their defaults.");
    // Said before the store opens: a store that fails ends the run with its own alert.
    EXPECT_EQ(alerts.eventsWhenShown[0], 1u);
    EXPECT_TRUE(d.controller() && d.statusItem());
    EXPECT_EQ(settings.stringValue("appearance.theme"), "cream");
}

// A change to the settings that cannot be written, the settings folder gone read-only before the
// launch or while the program runs: the change holds for the run, and the person is told once, in
// words that name the cause.
TEST_F(AppDelegateTest, SettingsThatCannotBeSavedHoldForTheRunAndAreSaidOnce) {
    // The first round changes a setting before the launch, so the failure already exists when the
    // delegate starts. The second makes the folder read-only under a running program, so the
    // failure has to be noticed as it happens.
    for (bool atLaunch : {true, false}) {
        SCOPED_TRACE(atLaunch ? "failing at launch" : "failing while running");
        orvane::testing::TempDirectory folder;
        const auto file = folder.write("Kestrune/defaults.json", R"({"appearance.theme":"cream"})");
        platform::UserDefaults settings(file);
        ScopedStandardDefaults standardSettings{settings};
        launchDefaults = &settings;
        std::unique_ptr<ScopedMount> readOnly;
        // Keeps the mount in readOnly, outside the lambda, so that it lasts for the round, and
        // returns the reason when there is none. Making a mount may not be permitted where the
        // tests run; the callers then skip the test instead of failing it.
        auto makeReadOnly = [&] {
            std::string problem;
            readOnly = ScopedMount::readOnly(folder / "Kestrune", &problem);
            return problem;
        };
        if (atLaunch) {
            if (auto problem = makeReadOnly(); !readOnly) GTEST_SKIP() << problem;
            settings.set(orvaneAppearanceThemeKey, "dark");
        }
        alerts.shown.clear();
        launched();
        turn();
        if (!atLaunch) {
            EXPECT_TRUE(alerts.shown.empty());
            if (auto problem = makeReadOnly(); !readOnly) GTEST_SKIP() << problem;
            // The change returns with no alert shown; the alert appears in the turn that follows.
            // Showing it at once would open a modal window inside whatever code was changing the
            // setting.
            settings.set(orvaneAppearanceThemeKey, "dark");
            EXPECT_TRUE(alerts.shown.empty()) << "said on the main loop, not inside the change";
            turn();
        }
        ASSERT_EQ(alerts.shown.size(), 1u);
        ASSERT_TRUE(settings.lastWriteFailure());
        // The informative text is taken from the settings object itself, and the check after it
        // makes sure that this sentence names the folder and the cause.
        EXPECT_EQ(alerts.shown[0], (ModalAlert{ModalAlert::Style::warning, "ORVANE cannot save your settings.",
                                               settings.lastWriteFailure()->sentence(), {"OK"}}));
        EXPECT_NE(alerts.shown[0].informative.find((folder / "Kestrune").string() + " is on a read-only file system"), std::string::npos)
            << alerts.shown[0].informative;
        EXPECT_EQ(storedOrvaneAppearanceTheme(), OrvaneAppearanceTheme::dark) << "the change holds for the run";

        // Two more changes that fail in the same way. They take effect in memory but bring no
        // second alert.
        settings.set("pet.enabled", false);
        settings.set(orvaneAppearanceThemeKey, "system");
        turn();
        EXPECT_EQ(alerts.shown.size(), 1u) << "once a run";
        EXPECT_EQ(storedOrvaneAppearanceTheme(), OrvaneAppearanceTheme::system);
        // A new object reads the file afresh, which separates what is on disk from what the
        // running program holds: the disk still has "cream" and knows nothing of pet.enabled.
        platform::UserDefaults onDisk(file);
        EXPECT_EQ(onDisk.stringValue(orvaneAppearanceThemeKey), "cream");
        EXPECT_FALSE(onDisk.contains("pet.enabled"));
        delegate.reset();
    }
}

// Settings that could not be saved are saved once they can, with no further change: a folder
// given back its write access or a disk given room is written within the retry's longest wait,
// and a quit right after room came back writes them on its way out.
TEST_F(AppDelegateTest, SettingsThatCouldNotBeSavedAreSavedOnceTheyCanWithoutAnotherChange) {
    struct Case {
        const char* name;
        bool fullDisk;
        bool quitAtOnce;  // else the program runs on
    };
    // Two causes of failure, each met with two ways to recover: waiting for the retry and
    // quitting. The quit needs its own rounds because it must write without waiting for the timer.
    for (auto [name, fullDisk, quitAtOnce] : {Case{"read-only folder, running on", false, false},
                                              Case{"read-only folder, quit", false, true},
                                              Case{"full disk, running on", true, false},
                                              Case{"full disk, quit", true, true}}) {
        SCOPED_TRACE(name);
        orvane::testing::TempDirectory folder;
        const auto settingsFolder = folder / "Kestrune";
        const auto file = folder.write("Kestrune/defaults.json", R"({"appearance.theme":"cream"})");
        platform::UserDefaults settings(file);
        ScopedStandardDefaults standardSettings{settings};
        launchDefaults = &settings;
        alerts.shown.clear();
        terminated = false;
        launched();
        turn();

        std::string problem;
        std::unique_ptr<ScopedMount> mount;
        std::function<void()> giveBack;
        if (fullDisk) {
            // A disk of its own under the settings, holding what was there.
            mount = ScopedMount::smallDisk(settingsFolder, 64 << 10, &problem);
            if (mount) {
                // The new disk is mounted over the settings folder and hides the file written
                // earlier, so the same content is written again before the disk is filled up.
                std::ofstream(file) << R"({"appearance.theme":"cream"})";
                auto filler = mount->fill();
                // Removing the filler makes room while the disk stays mounted. The path is
                // captured by value because the local variable is gone by the time giveBack runs.
                giveBack = [filler] { std::filesystem::remove(filler); };
            }
        } else {
            mount = ScopedMount::readOnly(settingsFolder, &problem);
            // Ending the mount uncovers the writable folder. The pointer is captured by reference,
            // so the reset further down finds it empty and does nothing more.
            giveBack = [&] { mount.reset(); };
        }
        if (!mount) GTEST_SKIP() << problem;
        settings.set(orvaneAppearanceThemeKey, "dark");
        settings.set("pet.enabled", false);
        turn();
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].message, AppDelegate::unsavedSettingsMessage);
        EXPECT_NE(alerts.shown[0].informative.find("saved as soon as the file can be written again"), std::string::npos);
        // Lets the retries run for 60 seconds while the obstacle is still there. The file must
        // stay readable with its old value, so a failed attempt may not damage it.
        engine.loop.advance(60);
        EXPECT_EQ(platform::UserDefaults(file).stringValue(orvaneAppearanceThemeKey), "cream") << "nothing can be written yet";

        giveBack();
        if (quitAtOnce) {
            delegate->terminate();
            ASSERT_TRUE(terminated);
        } else {
            // The longest pause between two attempts. Whatever stage the retry has reached, its
            // next attempt falls within this time.
            engine.loop.advance(platform::WriteRetry::longestDelay);
        }
        platform::UserDefaults onDisk(file);
        EXPECT_EQ(onDisk.stringValue(orvaneAppearanceThemeKey), "dark");
        EXPECT_EQ(onDisk.boolValue("pet.enabled"), false);
        EXPECT_TRUE(settings.lastWriteSucceeded());
        EXPECT_EQ(alerts.shown.size(), 1u) << "said once";
        // The delegate goes before the mount, so that anything it still writes while closing down
        // meets the same file system as before.
        delegate.reset();
        mount.reset();
    }
}

// A store the person may read but not write (its file of mode 0444, as another user's would be)
// opens, and is said at launch with its cause and what it leaves unsaved; the program runs on with
// it, and a save names the same cause.
TEST_F(AppDelegateTest, AStoreThatCannotBeWrittenIsSaidAtLaunchWithItsCause) {
    // Opens the store once so that its file exists with proper contents, then closes it. The modes
    // are changed only after that, since the launch is meant to find an existing store it may read
    // but not write.
    openStore();
    store.reset();
    const auto storeFile = folder / "Kestrune" / WorldStore::storeFileName;
    ::chmod(folder.path().c_str(), 0755);
    ::chmod((folder / "Kestrune").c_str(), 0777);
    ::chmod(storeFile.c_str(), 0444);
    // Runs in a child process because giving up root cannot be undone, and the remaining tests
    // need the rights they started with. The child gathers what it saw into one string, and the
    // parent compares it.
    const std::string report = inChildProcess([&] {
        // Root may write a file of any mode, so the test would prove nothing as root. The group is
        // changed first: once the user id is given up, the process may no longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("cannot drop root");
        auto& d = launched();
        std::string out;
        for (const auto& alert : alerts.shown) out += alert.message + " / " + alert.informative + "\n";
        if (!d.controller()) return out + "no controller";
        out += "banner: " + d.controller()->persistenceErrorMessage().get().value_or("none") + "\n";
        // A focus is attempted to show that it does not start when it cannot be saved, and that
        // its message names the same cause as the alert.
        d.controller()->startFocus();
        out += std::string(d.controller()->activeSession().get() ? "started" : "not started") + ": " +
               d.controller()->persistenceErrorMessage().get().value_or("none");
        delegate.reset();
        return out;
    });
    // The cause appears in the alert, the banner and the failed start, while the sentence about
    // unsaved work belongs to the first two only. Building the expected report from these parts
    // keeps the three in step.
    const std::string cause = "ORVANE has no permission to write " + storeFile.string() + ". Once that is mended, quit and reopen ORVANE to save again.";
    const std::string unsaved = " Focus sessions you complete, their trees and your changes are not saved while this lasts.";
    EXPECT_EQ(report, "ORVANE cannot save your progress. / " + cause + unsaved + "\n" +
                          "banner: ORVANE cannot save your progress. " + cause + unsaved + "\n" +
                          "not started: ORVANE could not save the current session. " + cause + " No focus session was started.");
}

// Temporary files of settings writes that were cut off (the program killed half-way) are removed
// at the next launch; a live writer's, and the person's own files of similar names, are left.
TEST_F(AppDelegateTest, ALaunchRemovesTheTemporaryFilesOfCutOffSettingsWrites) {
    // Provides a process id that belongs to nobody: the child ends at once and waitpid() collects
    // it. Its number then stands for a program that was killed half-way, while getpid() stands for
    // one still writing.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child), own = std::to_string(::getpid());
    const auto config = platform::paths::configDirectory(), saved = config / "SavedDesktopSettings";
    // The settings file's leftovers lie in the configuration folder and those of the saved desktop
    // settings in the folder below it. Each name ends in the process id and a further number.
    std::vector<std::filesystem::path> cutOff = {config / ("defaults.json.tmp-" + gone + "-40213"),
                                                 saved / ("HotKey.json.tmp-" + gone + "-7"),
                                                 saved / ("Backdrop.json.tmp-" + gone + "-8"),
                                                 saved / ("DoNotDisturb.json.tmp-" + gone + "-9")};
    // Each of these fails one condition. The first belongs to a living process. Others have no
    // process id and number after ".tmp-", or a base name the program does not write. The last two
    // have a proper name in the wrong folder: HotKey.json is not kept in the configuration folder,
    // nor defaults.json in the one for saved desktop settings.
    std::vector<std::filesystem::path> others = {config / ("defaults.json.tmp-" + own + "-1"), config / "defaults.json.tmp-notes",
                                                 config / ("notes.tmp-" + gone), config / "my-notes.txt.tmp-2025-12",
                                                 config / "settings-backup.tmp-20251201", config / "defaults.json.tmp-20251201",
                                                 config / ("HotKey.json.tmp-" + gone + "-1"), saved / ("defaults.json.tmp-" + gone + "-1")};
    auto place = [](const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "{}";
    };
    for (const auto& path : cutOff) place(path);
    for (const auto& path : others) place(path);
    // A second name the person gave one of their files, in our naming.
    const auto notes = config / "my-notes.txt", linked = config / ("defaults.json.tmp-" + gone + "-2");
    // The second name matches the pattern of a leftover exactly, but the file behind it has two
    // names. A temporary file of the program has just one, so the link count is what marks this as
    // the person's own.
    std::ofstream(notes) << "the person's notes";
    std::filesystem::create_hard_link(notes, linked);
    others.push_back(linked);
    launched();
    for (const auto& path : cutOff) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : others) {
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        std::filesystem::remove(path);
    }
    // The loop above has just removed the linked name itself, which leaves one link. That confirms
    // the two names really shared a file during the launch.
    EXPECT_EQ(std::filesystem::hard_link_count(notes), 1u);
    std::filesystem::remove(notes);
}

// What the program saved of the person's keyboard shortcuts cannot be used (the hot key's desktop
// keybinding): said once a run, with the file's sentence and what to do.
TEST_F(AppDelegateTest, AnUnusableMemoryOfTheKeyboardShortcutsIsSaidOnce) {
    auto& d = launched();
    auto& monitor = *d.globalHotKeyMonitor();
    ASSERT_TRUE(monitor.onUnusableLoans);
    // The callback is called directly, in place of a monitor that found a damaged file. An empty
    // list means nothing was wrong.
    monitor.onUnusableLoans({});
    EXPECT_TRUE(alerts.shown.empty()) << "nothing wrong, nothing said";
    const std::string sentence = "The saved desktop settings in /home/p/.config/Kestrune/SavedDesktopSettings/HotKey.json cannot be "
                                 "used: it is not valid JSON. It is kept as /home/p/.config/Kestrune/SavedDesktopSettings/"
                                 "HotKey.json.damaged, and the settings it covers are left as they are until it is removed.";
    monitor.onUnusableLoans({sentence});
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0],
              (ModalAlert{ModalAlert::Style::warning, "ORVANE could not read what it saved of your keyboard shortcuts.",
                          sentence + " If \"ORVANE Quick Focus\" is still listed among your custom shortcuts in Settings > "
                                     "Keyboard, remove it there, then remove that file.",
                          {"OK"}}));
    // The same report again stays silent, since one message is enough for a run.
    monitor.onUnusableLoans({sentence});
    EXPECT_EQ(alerts.shown.size(), 1u) << "once a run";
}

// The window is missing right after the launch and appears with the first turn, so the launch
// finishes before any window opens. While it is open, the program counts as a regular one and its
// windows are listed; the set of open roles holds just the setup window.
TEST_F(AppDelegateTest, FirstRunOpensTheSetupWindowOnTheNextTurnAtTheRightStep) {
    auto& d = launched();
    EXPECT_EQ(d.displaySetupWindowController(), nullptr);
    turn();
    ASSERT_NE(d.displaySetupWindowController(), nullptr);
    ASSERT_TRUE(d.displaySetupWindowController()->window());
    EXPECT_TRUE(d.displaySetupWindowController()->window()->isVisible());
    // The program is a regular one while the setup window is open.
    EXPECT_TRUE(host.listsNormalWindows());
    EXPECT_EQ(d.foregroundWindows().openWindows(), std::set{ForegroundWindowLifecycle::WindowRole::setup});
}

// A session carried over from the last run means the person is already working, so no setup window
// may come in between even though the setup flag was not stored.
TEST_F(AppDelegateTest, TheSetupCheckSkipsARestoredSession) {
    openStore();
    storeSession(runningSession(engine.now() - 60, 1500));
    // The store with its session is set aside while the delegate is built and put back before the
    // launch, whose openStore call then passes it on.
    auto restored = std::move(store);
    auto& d = make();
    // Hand over the store with its session.
    store = std::move(restored);
    d.finishLaunching();
    turn();
    EXPECT_EQ(d.displaySetupWindowController(), nullptr);
}

TEST_F(AppDelegateTest, WhatsNewWaitsForOnboardingThenPresentsAtTheNextRetry) {
    // The last acknowledged build is 110 and the running one is 120, so there is news to announce.
    // It stays back at 2.1 seconds and again 10 seconds later, with its timer still running,
    // because onboarding is not complete. Once the setup window is closed and onboarding done, the
    // next 10 seconds bring the window, store 120 as acknowledged and end the timer.
    defaults.set(ReleaseNotice::lastAcknowledgedBuildKey, std::int64_t{110});
    defaults.set("orvane.displaySetupCompleted.v1", true);
    auto& d = launched();
    ASSERT_TRUE(d.releaseNotice().announcesOnLaunch());
    engine.loop.advance(2.1);
    EXPECT_FALSE(d.whatsNewWindowController()->window());
    EXPECT_TRUE(d.hasWhatsNewLaunchTimer());
    engine.loop.advance(10);
    EXPECT_FALSE(d.whatsNewWindowController()->window());
    if (auto* setup = d.displaySetupWindowController(); setup && setup->window()) setup->window()->close();
    d.controller()->completeOnboarding();
    engine.loop.advance(10);
    ASSERT_TRUE(d.whatsNewWindowController()->window());
    EXPECT_EQ(defaults.integerValue(ReleaseNotice::lastAcknowledgedBuildKey), std::optional<std::int64_t>(120));
    EXPECT_FALSE(d.hasWhatsNewLaunchTimer());
}

// The notice is acknowledged while the retry is waiting. Onboarding is completed as well, so
// nothing else holds the window back: only the lost reason to announce explains why it does not
// open. The timer must end too, or it would go on for the rest of the run.
TEST_F(AppDelegateTest, ANoticeThatStopsAnnouncingStopsTheRetryWithoutPresenting) {
    defaults.set(ReleaseNotice::lastAcknowledgedBuildKey, std::int64_t{110});
    auto& d = launched();
    engine.loop.advance(2.1);
    ASSERT_TRUE(d.hasWhatsNewLaunchTimer());
    d.releaseNotice().acknowledge();
    d.controller()->completeOnboarding();
    engine.loop.advance(10);
    EXPECT_FALSE(d.hasWhatsNewLaunchTimer());
    EXPECT_FALSE(d.whatsNewWindowController()->window());
}

TEST(AppDelegateHang, TheHangHandlerExitsWithStatusOneWithAndWithoutARelaunch) {
    TempDirectory folder;
    for (bool budgetLeft : {true, false}) {
        auto plan = MainThreadHangWatchdog::RelaunchPlan::make(folder.path() / (budgetLeft ? "a.json" : "b.json"));
        // A harmless program takes the place of the relaunch, so the round with budget left does
        // not start the application.
        plan.arguments = {"/bin/true"};
        if (!budgetLeft) {
            // Three relaunches within the last minutes use the budget up.
            double now = platform::SystemClock::shared().now().unixSeconds();
            // Writes the times 10, 5 and 1 seconds ago, all recent enough to count against the
            // budget. The handler reads them from this file, so nothing has to be passed to the
            // child.
            std::ofstream(plan.defaultsFile) << "{\"" << MainThreadHangWatchdog::relaunchTimesKey << "\": [" << now - 10 << ","
                                             << now - 5 << "," << now - 1 << "]}";
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The handler ends the process it runs in, so it gets a forked child. The parent checks
        // for a normal exit with status 1, which also rules out an end by a signal.
        if (child == 0) AppDelegate::handleMainThreadHang(plan);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << budgetLeft;
    }
}

// MARK: foreground windows

TEST(ForegroundWindowLifecycleTest, PolicyChangesOnlyWithTheFirstOpenAndTheLastClose) {
    using Role = ForegroundWindowLifecycle::WindowRole;
    std::vector<ActivationPolicy> calls;
    ForegroundWindowLifecycle lifecycle([&](ActivationPolicy p) { calls.push_back(p); });
    // Closing a role that was not open must not count below zero or switch to the accessory
    // policy.
    lifecycle.setOpen(false, Role::dashboard);  // never opened: nothing
    EXPECT_TRUE(calls.empty());
    struct Step {
        bool open;
        Role role;
        std::vector<ActivationPolicy> after;
    };
    using P = ActivationPolicy;
    // The expected list holds all calls so far, so an unchanged list means no new call. Opening
    // the dashboard switches to regular; opening it again or adding the setup window changes
    // nothing. Closing the dashboard leaves the setup window open, and closing that one, the last,
    // switches to accessory. Closing it again is silent.
    for (const Step& s : std::vector<Step>{{true, Role::dashboard, {P::regular}},
                                           {true, Role::dashboard, {P::regular}},
                                           {true, Role::setup, {P::regular}},
                                           {false, Role::dashboard, {P::regular}},
                                           {false, Role::setup, {P::regular, P::accessory}},
                                           {false, Role::setup, {P::regular, P::accessory}}}) {
        lifecycle.setOpen(s.open, s.role);
        EXPECT_EQ(calls, s.after);
    }
}

// MARK: tray item and popover

TEST_F(AppDelegateTest, LeftClicksTogglePopoverAndAnnounceEachOpeningOnce) {
    auto& d = launched();
    turn();
    // Counts the notifications as they arrive. The popover is up right after the click, yet the
    // count is still 0: the notification goes out on the next turn, when those who listen find the
    // popover in place. Closing adds nothing, so the count reaches 2 only with the second opening.
    int opened = 0;
    auto sub = platform::NotificationCenter::defaultCenter().observe(AppDelegate::popoverDidOpenNotification,
                                                                     [&](const platform::Notification&) { ++opened; });
    host.clickStatusItem(item(), display::PointerButton::left);
    EXPECT_TRUE(d.isPopoverShown());
    EXPECT_TRUE(d.timerSurfaceLimits().isPresented.get());
    EXPECT_EQ(opened, 0);
    turn();
    EXPECT_EQ(opened, 1);
    host.clickStatusItem(item(), display::PointerButton::left);
    turn();
    EXPECT_FALSE(d.isPopoverShown());
    EXPECT_FALSE(d.timerSurfaceLimits().isPresented.get());
    EXPECT_EQ(opened, 1);
    host.clickStatusItem(item(), display::PointerButton::left);
    turn();
    EXPECT_TRUE(d.isPopoverShown());
    EXPECT_EQ(opened, 2);
}

// A tray menu can come about in two ways, and both are tried. Here the program opens a menu window
// of its own on a right click; on some desktops the tray draws the rows from item().menu()
// instead. Both have to close the popover first.
TEST_F(AppDelegateTest, ARightClickClosesThePopoverAndOpensTheMenuThatEndsWithQuit) {
    auto& d = launched();
    d.showPopover();
    host.clickStatusItem(item(), display::PointerButton::right);
    EXPECT_FALSE(d.isPopoverShown());
    ASSERT_NE(d.statusMenuWindow(), nullptr);
    auto content = std::dynamic_pointer_cast<platform::ui::ViewContent>(d.statusMenuWindow()->content());
    content->graph().update();
    platform::ui::Inspected root(content->graph().root());
    // Searches the drawn menu by accessibility label, so the test sees the rows as a screen reader
    // would and does not depend on how they are laid out.
    auto labelled = [&](const std::string& title) {
        return bool(root.find([&](const platform::ui::Node& n) { return n.accessibility.label && *n.accessibility.label == title; }));
    };
    EXPECT_TRUE(labelled("Settings…"));
    EXPECT_TRUE(labelled("What's New…"));
    EXPECT_TRUE(labelled("Quit ORVANE"));
    EXPECT_FALSE(labelled("Open ORVANE")) << "a left click opens the popover here";
    // A tray that draws the menu itself may open it on a left click: its first row opens the
    // popover.
    std::vector<std::string> titles;
    for (const auto& row : item().menu()) titles.push_back(row.isSeparator ? "—" : row.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Open ORVANE", "—", "Settings…", "What's New…", "—", "Quit ORVANE"}));
    // The tray's own menu opening closes the popover too; its first row opens it again.
    d.showPopover();
    item().menuWillOpen.emit();
    EXPECT_FALSE(d.isPopoverShown());
    item().menu()[0].action();
    EXPECT_TRUE(d.isPopoverShown());
    // Its last row quits, as the main menu's "Quit ORVANE" does.
    item().menu().back().action();
    turn();
    EXPECT_TRUE(terminated);
}

// The click a panel reports on the button's release is the one whose press closed the popover
// when it is that press's own click, however late the program takes either; where the display
// dates neither, when the program took them a click's length apart at most.
TEST(StatusPopoverClosingClick, IsTheClickOfThePressThatClosedThePopover) {
    // The place of the press on the screen. The first point reported below, (1003, 762), is only 3
    // and 2 away from it, as for two reports of the same click.
    const display::Point onIcon{1000, 760};
    struct Case {
        const char* name;
        PopoverClosingPress press;
        IconClickReport click;
        bool closing;
    };
    const display::Rect point{1003, 762, 1, 1};
    const display::Rect icon{990, 750, 24, 24};
    // Each case gives the closing press with its place, display time and the time it was taken,
    // then the same for the click. Equal display times decide for the same click even 4 seconds
    // late; 5000 against 5300 decides against it. If either is undated, the time between taking
    // them counts: 0.2 seconds passes, 0.7 does not. The places must also fit, unless the tray
    // gave none.
    const Case cases[] = {
        {"its own click, taken at once", {onIcon, 5000, 10}, {point, 5000, 10.05}, true},
        {"its own click, taken seconds late", {onIcon, 5000, 10}, {point, 5000, 14}, true},
        {"a later click, taken at once", {onIcon, 5000, 10}, {point, 5300, 10.05}, false},
        {"a later click, taken seconds late", {onIcon, 5000, 10}, {point, 9000, 14}, false},
        {"its own click as the server's clock wraps", {onIcon, 0xffffff00u, 10}, {point, 0xffffff00u, 11}, true},
        {"undated, taken at once", {onIcon, std::nullopt, 10}, {point, 5000, 10.2}, true},
        {"undated, taken late", {onIcon, std::nullopt, 10}, {point, 5000, 10.7}, false},
        {"the click undated, taken at once", {onIcon, 5000, 10}, {point, std::nullopt, 10.2}, true},
        {"a press elsewhere on the screen", {{600, 300}, 5000, 10}, {point, 5000, 10.05}, false},
        {"a press on the icon's frame", {{1000, 770}, 5000, 10}, {icon, 5000, 10.05}, true},
        {"a press beside the icon's frame", {{1040, 770}, 5000, 10}, {icon, 5000, 10.05}, true},
        {"a press beyond an icon's reach", {{1080, 770}, 5000, 10}, {icon, 5000, 10.05}, false},
        {"a tray that says nowhere", {{600, 300}, 5000, 10}, {std::nullopt, 5000, 10.05}, true},
    };
    // A plain function is tested here, so the awkward timings need neither a tray nor a running
    // loop.
    for (const auto& c : cases) EXPECT_EQ(isClickOfClosingPress(c.press, c.click), c.closing) << c.name;
}

// The expected x is the right edge of the visible frame less 40: 1440 gives 1400, and with the
// dock at the side 1440 + 1860 = 3300 gives 3260. The height follows the panel: the visible top
// where there is one above, the visible bottom where the only panel is below, and the screen's top
// without a panel. With panels at both ends the top one wins, at 28 + 844 = 872.
TEST(StatusPopoverPlacement, WithoutTheIconsPlaceThePopoverOpensBesideThePanel) {
    struct Case {
        const char* name;
        display::Rect frame, visible;
        display::Rect anchor;
    };
    const Case cases[] = {
        {"panel at the top", {0, 0, 1440, 900}, {0, 0, 1440, 872}, {1400, 872, 24, 0}},
        {"panel at the bottom", {0, 0, 1440, 900}, {0, 28, 1440, 872}, {1400, 28, 24, 0}},
        {"no panel", {0, 0, 1440, 900}, {0, 0, 1440, 900}, {1400, 900, 24, 0}},
        {"panels at both", {0, 0, 1440, 900}, {0, 28, 1440, 844}, {1400, 872, 24, 0}},
        {"a dock at the side", {1440, 0, 1920, 1080}, {1440, 0, 1860, 1080}, {3260, 1080, 24, 0}},
    };
    for (const auto& c : cases) {
        display::Screen screen;
        screen.frame = c.frame;
        screen.visibleFrame = c.visible;
        EXPECT_EQ(panelCornerAnchor(screen), c.anchor) << c.name;
    }
}

TEST_F(AppDelegateTest, APopoverOpenedBeforeTheTraySaysWhereItsIconIsOpensAtThePanelsCorner) {
    host.setTrayAvailable(false);  // a tray that never tells where the icon is
    auto& d = launched();
    // The primary screen's panel runs along the bottom: the popover opens above it, at the right.
    d.showPopover();
    ASSERT_TRUE(d.isPopoverShown());
    display::Rect shown = d.popoverWindow()->frame();
    EXPECT_EQ(shown.maxX(), 1440);
    // The anchor lies on the panel's edge at 28 and the popover keeps a gap of 4 from it. With the
    // panel at the top the same gap is taken off 872.
    EXPECT_EQ(shown.minY(), 28 + 4);
    // Closes the popover before the screens change, so that the next opening works out its place
    // anew.
    d.togglePopover();
    // With the panel at the top it opens below it.
    screens[0].visibleFrame = {0, 0, 1440, 872};
    host.setScreens(screens);
    d.showPopover();
    shown = d.popoverWindow()->frame();
    EXPECT_EQ(shown.maxX(), 1440);
    EXPECT_EQ(shown.maxY(), 872 - 4);
}

// The popover grows in eased steps of fractional sizes. At every step its pixels are those of its
// content drawn whole over the window's background, as a new window of that size draws them: the
// soft bottom edge included, which a clip through the last pixel row used to fade.
TEST_F(AppDelegateTest, AGrowingPopoverShowsAFullDrawingAtEveryStep) {
    namespace ui = platform::ui;
    // A function rather than a view, because the same content is built twice: once inside the
    // popover and once for each comparison drawing. The spacer and the unlimited frame make it
    // fill whatever size it is given.
    auto content = [] {
        return ui::View(ui::VStack(ui::HorizontalAlignment::leading, 8, {ui::Text("Focus"), ui::Spacer()})
                            .padding(12)
                            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                            .background(ui::RoundedRectangle(12).fill(ui::Color::rgb(0.15, 0.19, 0.13))));
    };
    TempDirectory folder;
    // Goes through a PNG file to get what the window really shows. The caller owns the returned
    // surface and destroys it.
    auto shown = [&](display::Window& window) {
        auto file = folder.path() / "popover.png";
        EXPECT_TRUE(window.writePNG(file));
        return cairo_image_surface_create_from_png(file.c_str());
    };
    // The content in the popover's own environment (its appearance, its fonts).
    auto fullDrawing = [&](display::Window& window) {
        // Takes the window's current size, which may be fractional in mid-growth. The image is
        // rounded up to whole pixels, so a height of 400.3 gives 401 rows, the last of them only
        // partly covered.
        display::Size size = window.frame().size();
        display::Color background = window.options().background;
        auto* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(size.width)), int(std::ceil(size.height)));
        cairo_t* cr = cairo_create(image);
        // The window's background comes first. The content's rounded corners and its partial last
        // row let it show through, so leaving it out would make those pixels differ.
        cairo_set_source_rgba(cr, background.red, background.green, background.blue, background.alpha);
        cairo_paint(cr);
        ui::ViewGraph graph(content(), dynamic_cast<ui::ViewContent&>(*window.content()).graph().environment());
        graph.setSize(size);
        graph.update();
        graph.render(cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        return image;
    };
    // Pixels whose colour differs in some channel by more than rounding.
    auto differing = [](cairo_surface_t* a, cairo_surface_t* b) {
        int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
        // Images of different size cannot be compared pixel by pixel, so all pixels are reported
        // as different.
        if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) return width * height;
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto at = [&](cairo_surface_t* s) {
                    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
                };
                // Goes through the four 8-bit channels of a pixel. A difference of 1 is allowed
                // for rounding, and the break counts a pixel once however many of its channels
                // differ.
                for (int shift : {0, 8, 16, 24})
                    if (std::abs(int((at(a) >> shift) & 0xff) - int((at(b) >> shift) & 0xff)) > 1) {
                        ++count;
                        break;
                    }
            }
        return count;
    };

    StatusPopover popover(host, engine.loop);
    popover.makeContent = content;
    popover.setContentSize({320, 326});
    popover.show({1400, 872, 24, 0});
    turn();
    // Grows from 326 to 412.6 in a quarter of a second. The 20 steps of a sixtieth below cover a
    // third of a second, so about 15 fall within the growth and the rest show that it has come to
    // rest at the exact height.
    popover.setContentSize({320, 412.6}, 0.25);
    for (int step = 0; step < 20; ++step) {
        engine.loop.advance(1.0 / 60);
        turn();
        display::Window& window = *popover.window();
        auto* seen = shown(window);
        auto* full = fullDrawing(window);
        EXPECT_EQ(differing(seen, full), 0) << "at a height of " << window.frame().height;
        cairo_surface_destroy(seen);
        cairo_surface_destroy(full);
    }
    EXPECT_EQ(popover.window()->frame().height, 412.6);
    popover.performClose();
}

TEST_F(AppDelegateTest, APopoverOpenedByAClickAtAPointOpensBesideThatPointAndThePanel) {
    // Panels that tell no icon geometry give the point clicked: the popover opens beside it, on the
    // screen's side of the panel.
    struct Case {
        const char* panel;
        display::Rect visible;
        display::Point clicked;
    };
    const Case cases[] = {
        {"at the bottom", {0, 28, 1440, 872}, {1100, 14}},
        {"at the top", {0, 0, 1440, 872}, {700, 886}},
    };
    host.setTrayAvailable(false);  // a tray that never tells where the icon is
    auto& d = launched();
    for (const auto& c : cases) {
        screens[0].visibleFrame = c.visible;
        host.setScreens(screens);
        // Reports the click as a rectangle one unit wide and high at the point clicked, the shape
        // in which a tray passes on a place without an icon's frame. The popover is expected to be
        // centred on its middle, half a unit to the right of the point.
        item().clicked.emit(display::StatusClick{display::PointerButton::left, {c.clicked.x, c.clicked.y, 1, 1}});
        ASSERT_TRUE(d.isPopoverShown()) << c.panel;
        display::Rect shown = d.popoverWindow()->frame();
        EXPECT_NEAR(shown.midX(), c.clicked.x + 0.5, 0.5) << c.panel;
        // Against the panel's edge, within the gap a popover keeps from its anchor.
        double fromPanel = c.visible.minY() > 0 ? shown.minY() - c.visible.minY() : c.visible.maxY() - shown.maxY();
        // The distance is measured on the side of the panel. Below 0 the popover would cover the
        // panel; above 4 it would float away from it.
        EXPECT_GE(fromPanel, 0) << c.panel;
        EXPECT_LE(fromPanel, 4) << c.panel;
        d.togglePopover();
    }
}

// Panels that report a click on the icon as its button comes up (xfce4-panel): the press, beside
// the point the popover was anchored to, closes it as an outside click first. That click closes it
// for good; the next opens it, as does a click on the icon after a press elsewhere closed it.
TEST_F(AppDelegateTest, AClickOnTheIconWhosePressClosedThePopoverLeavesItClosed) {
    host.setTrayAvailable(false);
    auto& d = launched();
    // With pressCloses the press comes first, at (1106, 10) near the icon, and closes the popover
    // as any press outside does. The click is reported 0.15 seconds later at (1100, 14), like a
    // button held for a moment. Without it there is only the click.
    auto clickTheIcon = [&](bool pressCloses) {
        if (pressCloses) host.pressOutside({1106, 10});
        engine.loop.advance(0.15);
        item().clicked.emit(display::StatusClick{display::PointerButton::left, {1100, 14, 1, 1}});
    };
    clickTheIcon(false);
    ASSERT_TRUE(d.isPopoverShown());
    clickTheIcon(true);
    EXPECT_FALSE(d.isPopoverShown()) << "the click's press closed the popover, and the click opened it again";
    // The closing press was used up by the click before, so this one counts as a new click and
    // opens the popover.
    clickTheIcon(false);
    EXPECT_TRUE(d.isPopoverShown());

    // A press elsewhere, then the icon clicked at once or a while later.
    for (double after : {0.0, 2.0}) {
        // This press at (300, 400) is far from the icon. Even the click that follows it almost at
        // once must open the popover, so being close in time is not enough to take the two for
        // one.
        host.pressOutside({300, 400});
        ASSERT_FALSE(d.isPopoverShown());
        engine.loop.advance(after);
        clickTheIcon(false);
        EXPECT_TRUE(d.isPopoverShown()) << "a click on the icon " << after << " s after a press elsewhere";
    }
    d.togglePopover();
}

// Both are places to start a focus, so opening one puts the other away. The panel object itself
// stays and is only hidden.
TEST_F(AppDelegateTest, OpeningThePopoverHidesQuickFocus) {
    auto& d = launched();
    d.perform(MenuAction::showQuickFocus);
    ASSERT_TRUE(d.quickFocusWindowController()->panel()->isVisible());
    d.showPopover();
    EXPECT_FALSE(d.quickFocusWindowController()->panel()->isVisible());
}

TEST_F(AppDelegateTest, ABadgeAndLabelFollowTheNoticeOnTheNextTurn) {
    defaults.set(ReleaseNotice::lastAcknowledgedBuildKey, std::int64_t{110});
    defaults.set("orvane.displaySetupCompleted.v1", true);
    auto& d = launched();
    EXPECT_TRUE(d.statusItemHasNotice());
    EXPECT_EQ(item().accessibilityLabel(), "ORVANE, update notice");
    d.releaseNotice().acknowledge();
    // The badge is still there just after the acknowledgement and goes with the next turn. The
    // label changes with it, so that a screen reader does not announce a notice that is no longer
    // shown.
    EXPECT_TRUE(d.statusItemHasNotice());
    turn();
    EXPECT_FALSE(d.statusItemHasNotice());
    EXPECT_EQ(item().accessibilityLabel(), "ORVANE");
}

TEST(StatusImageTest, TheSymbolStandsInForAMissingIconAndTheBadgeCutsARing) {
    auto drawn = [](const StatusImage& image) {
        // Drawn at twice the size, so that whole pixels lie inside the ring.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 36, 36);
        cairo_t* cr = cairo_create(s);
        image.paint(cr, {36, 36}, {1, 1, 1, 1});
        cairo_destroy(cr);
        cairo_surface_flush(s);
        auto alpha = [s](int x, int y) {
            // A pixel takes four bytes, and in this format the alpha is the highest of them. On a
            // little-endian machine that is the byte at offset 3. Rows are reached through the
            // stride, which may be larger than the width times four.
            return cairo_image_surface_get_data(s)[y * cairo_image_surface_get_stride(s) + x * 4 + 3];
        };
        int covered = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x) covered += alpha(x, y) > 0;
        // (30, 8) is the badge's centre; (23.5, 8.5) lies in the cut-out ring.
        std::tuple result{covered, alpha(30, 8), alpha(23, 8)};
        cairo_surface_destroy(s);
        return result;
    };
    // The path leads nowhere, so the image must fall back to its symbol. More than 20 covered
    // pixels show that something was drawn and not just an empty picture.
    StatusImage missing{"/nonexistent/OrvaneMenuBarIcon.png", false};
    EXPECT_EQ(missing.source(), StatusImage::Source::symbol);
    EXPECT_GT(std::get<0>(drawn(missing)), 20);
    StatusImage asset{DelegateFixture::resourcePath("OrvaneMenuBarIcon.png"), true};
    EXPECT_EQ(asset.source(), StatusImage::Source::asset);
    auto [covered, dot, ring] = drawn(asset);
    EXPECT_GT(covered, 20);
    // The centre of the badge is fully opaque and the ring around it fully clear, which keeps the
    // dot apart from the icon on any background.
    EXPECT_EQ(dot, 255);
    EXPECT_EQ(ring, 0);
}

// The popover opens at the size its page asks for, without growing into it from the size it had:
// meanwhile it would show the page clipped and off-centre, and a screen reader reads the popover
// as it takes the keyboard. A page that changes while the popover is open still grows smoothly.
TEST_F(AppDelegateTest, ThePopoverOpensAtTheSizeItsPageAsksFor) {
    // Onboarding is marked as finished both in the defaults and on the controller, so that the
    // popover opens on its normal start page.
    completeOnboarding();
    auto& d = launched();
    d.controller()->completeOnboarding();
    turn();
    // Opens the popover and gives its content a chance to measure itself. The window must then
    // have exactly the size the page asked for. The check against the initial size makes sure a
    // page was measured at all, since two unmeasured sizes would be equal as well.
    auto opened = [&](const char* page) {
        d.showPopover();
        turn();
        d.popoverWindow()->updateContentIfNeeded();
        turn();
        ASSERT_TRUE(d.popoverWindow());
        EXPECT_EQ(d.popoverWindow()->frame().size(), d.popoverContentSize()) << page;
        EXPECT_NE(d.popoverContentSize(), AppDelegate::initialPopoverSize) << page;
    };
    opened("the start page");
    const display::Size idle = d.popoverContentSize();
    d.togglePopover();
    d.controller()->startFocus();
    turn();
    opened("a focus");
    const display::Size running = d.popoverContentSize();
    ASSERT_NE(running, idle);
    // Cancelled with the popover open: the start page comes back in steps.
    d.controller()->cancelSession();
    turn();
    d.popoverWindow()->updateContentIfNeeded();
    turn();
    // Read directly after the page has changed: a window already at the idle size would mean the
    // growth was skipped. The full duration and a little more then bring it there.
    EXPECT_NE(d.popoverWindow()->frame().size(), idle) << "changed at once";
    engine.loop.advance(AppDelegate::popoverResizeDuration + 0.05);
    turn();
    EXPECT_EQ(d.popoverWindow()->frame().size(), idle);
}

TEST_F(AppDelegateTest, PopoverSizesFollowTheContentAndTheScreen) {
    auto& d = launched();
    d.showPopover();
    ASSERT_TRUE(d.popoverWindow());
    auto before = d.popoverWindow()->frame();
    d.resizePopover(d.popoverContentSize());  // unchanged: nothing happens
    EXPECT_EQ(d.popoverWindow()->frame(), before);
    // With reduced motion the new size applies at once, so the next line can check it without
    // moving time forward.
    events.reduceMotion.set(true);
    d.resizePopover({300, 400});
    EXPECT_EQ(d.popoverWindow()->frame().size(), (display::Size{300, 400}));
    // A screen change gives the popover its screen's visible frame less (40, 32).
    screens[0].visibleFrame = {0, 30, 1280, 770};
    host.setScreens(screens);
    d.screenParametersDidChange();
    // 1280 less 40 is 1240 and 770 less 32 is 738. The limits follow the new visible frame, not
    // the screen's full size.
    EXPECT_EQ(d.timerSurfaceLimits().availableSize.get(), (display::Size{1240, 738}));
}

// MARK: main menu

struct Titles {
    std::string start;
    bool startEnabled;
    std::string pause;
    bool pauseEnabled;
    std::string cancel;
    bool cancelEnabled;
};

// Reads the rows by position: the second menu is Focus, and its rows 2, 3 and 4 are start, pause
// and cancel. The menu is asked for anew on each call, because titles and enabled states are
// worked out when it is validated. Inserting a row above these means changing the numbers here.
Titles focusMenu(AppDelegate& d) {
    MainMenu menu = d.validatedMainMenu();
    auto& items = menu.items[1].submenu->items;
    return {items[2].title, items[2].enabled, items[3].title, items[3].enabled, items[4].title, items[4].enabled};
}

TEST_F(AppDelegateTest, TheFocusMenuFollowsTheSession) {
    auto& d = launched();
    auto t = focusMenu(d);
    EXPECT_EQ(std::tuple(t.start, t.startEnabled, t.pauseEnabled, t.cancel, t.cancelEnabled),
              std::tuple("Start Focus", true, false, "Cancel Session", false));
    // Ctrl+Return starts a focus from any window of the program.
    d.perform(MenuAction::openDashboard);
    host.focus(d.dashboardWindowController()->window());
    // The key goes through the display to the focused window and from there to the menu, so this
    // covers the whole way and not just the action.
    host.sendKey({display::KeyEvent::Kind::press, display::keys::returnKey, "", display::Modifier::control});
    ASSERT_TRUE(d.controller()->activeSession().get());
    t = focusMenu(d);
    EXPECT_EQ(std::tuple(t.startEnabled, t.pause, t.pauseEnabled, t.cancelEnabled), std::tuple(false, "Pause Focus", true, true));
    d.perform(MenuAction::togglePauseCommand);
    EXPECT_EQ(focusMenu(d).pause, "Resume Focus");
}

// The strip of menus over the first-run window and the dashboard shows focus rings as the rest of
// its window does: from a navigation key until the next press anywhere in the window.
TEST_F(AppDelegateTest, TheMenuStripsFocusRingGoesWithAPressInTheWindow) {
    auto& d = launched();
    turn();
    // Finds the strip by its first menu title and reads whether focus rings are on in the
    // environment it is drawn with.
    auto ringsShown = [](const WindowProbe& probe) {
        auto strip = probe.labelled("ORVANE");
        EXPECT_TRUE(strip) << "no menu strip";
        return strip && strip.node().environment().focusEffectEnabled;
    };
    auto check = [&](const std::shared_ptr<display::Window>& window, const char* name) {
        // Names the window in each failure, since the same checks run for two windows.
        SCOPED_TRACE(name);
        WindowProbe probe{&host, window};
        host.focus(window.get());
        EXPECT_FALSE(ringsShown(probe));
        host.sendKey({display::KeyEvent::Kind::press, display::keys::tab, "", {}});
        turn();
        EXPECT_TRUE(ringsShown(probe));
        display::PointerEvent press;
        press.kind = display::PointerEvent::Kind::press;
        press.button = display::PointerButton::left;
        press.clickCount = 1;
        // 8 in from the far corner, a spot without a control. The ring must go because of the
        // press itself, not because something else took the focus.
        press.location = {window->frame().width - 8, window->frame().height - 8};  // in the content, on nothing
        // Press and release are sent as a pair, so the window is not left with a button held down
        // for the checks that follow.
        host.sendPointer(*window, press);
        press.kind = display::PointerEvent::Kind::release;
        host.sendPointer(*window, press);
        turn();
        EXPECT_FALSE(ringsShown(probe));
    };
    ASSERT_TRUE(d.displaySetupWindowController() && d.displaySetupWindowController()->window());
    check(d.displaySetupWindowController()->window()->shared_from_this(), "the first-run window");
    d.perform(MenuAction::openDashboard);
    turn();
    ASSERT_TRUE(d.dashboardWindowController()->window());
    check(d.dashboardWindowController()->window()->shared_from_this(), "the dashboard");
}

TEST_F(AppDelegateTest, DiagnosticsItemShowsRecordingAndFlipsIt) {
    auto& d = launched();
    // First menu, fifth row, first row of its submenu. The lambda fetches a freshly validated menu
    // each time; a copy kept from before the action would still show the old check mark.
    auto recordItem = [&] { return d.validatedMainMenu().items[0].submenu->items[4].submenu->items[0]; };
    EXPECT_TRUE(recordItem().checked);
    d.perform(MenuAction::toggleDiagnostics);
    EXPECT_FALSE(engine.diagnostics.isEnabled());
    EXPECT_FALSE(recordItem().checked);
}

TEST_F(AppDelegateTest, UpdatesItemOffersADeferredInstallation) {
    auto& d = launched();
    turn();
    auto updatesItem = [&] { return d.validatedMainMenu().items[0].submenu->items[3]; };
    EXPECT_EQ(updatesItem().title, "Check for Updates…");
    EXPECT_TRUE(updatesItem().enabled);
    // Tells the program, as the updater would, that no check is possible at the moment. The menu
    // follows after a turn.
    updater.canCheckObserver(false);
    turn();
    EXPECT_FALSE(updatesItem().enabled);
    d.controller()->startFocus();
    // While a session runs, the relaunch for an update is put off. The row then offers the
    // installation in place of the check, and is enabled although checking is still impossible.
    ASSERT_TRUE(d.updateController()->shouldPostponeRelaunch([] {}));
    EXPECT_EQ(updatesItem().title, "Install Update…");
    EXPECT_TRUE(updatesItem().enabled);
}

TEST_F(AppDelegateTest, OpenProjectFolderNeedsAFolderThatResolves) {
    auto& d = launched();
    auto folderItem = [&] { return d.validatedMainMenu().items[1].submenu->items[8]; };
    ASSERT_EQ(folderItem().title, "Open Project Folder");
    EXPECT_FALSE(folderItem().enabled);   // the selected project has no folder

    ProjectDraft linked = ProjectDraft::newProject(engine.now());
    linked.project.name = "Notes";
    linked.project.folderLink = ProjectFolderLink{"bookmark-1", "/home/me/Notes"};
    // The bookmark is what gets resolved; the path stored in the link is only a note of it.
    // Removing this entry later makes the folder unreachable while the project keeps its link, and
    // the menu row has to notice that.
    folders["bookmark-1"] = "/home/me/Notes";
    ASSERT_TRUE(d.controller()->saveProject(linked));
    ASSERT_EQ(d.controller()->selectedProjectID().get(), linked.project.id);
    EXPECT_TRUE(folderItem().enabled);
    d.perform(MenuAction::openProjectFolderCommand);
    EXPECT_EQ(openedFolders, std::vector<std::string>{"/home/me/Notes"});

    folders.erase("bookmark-1");   // moved away or deleted since
    EXPECT_FALSE(folderItem().enabled);
}

// Opening the dashboard by itself leaves the panel alone, so both can be used side by side. Going
// to a certain page, here the settings, hides it, because the person has moved on to something
// else.
TEST_F(AppDelegateTest, OpenDashboardLeavesQuickFocusOpenButNavigatingHidesIt) {
    auto& d = launched();
    d.perform(MenuAction::showQuickFocus);
    d.perform(MenuAction::openDashboard);
    EXPECT_TRUE(d.quickFocusWindowController()->panel()->isVisible());
    ASSERT_TRUE(d.dashboardWindowController()->window());
    EXPECT_TRUE(host.listsNormalWindows());
    d.perform(MenuAction::openSettings);
    EXPECT_FALSE(d.quickFocusWindowController()->panel()->isVisible());
    EXPECT_EQ(d.dashboardWindowController()->navigationState().destination(), Destination::settings);
}

TEST_F(AppDelegateTest, ExportDiagnosticsWritesTheReportWhereThePanelSaysAndMakesNoFolder) {
    auto& d = launched();
    // The answer is given in advance, so the action runs from the request to the written file
    // without a pause.
    savePanel.answer = folder.path() / "report.json";
    d.perform(MenuAction::exportDiagnostics);
    ASSERT_EQ(savePanel.requests.size(), 1u);
    EXPECT_EQ(savePanel.requests[0].suggestedFileName, "ORVANE-diagnostics.json");
    EXPECT_TRUE(std::filesystem::exists(*savePanel.answer));

    // A place in a folder that is not there is said, and nothing is made.
    savePanel.answer = folder.path() / "missing" / "report.json";
    d.perform(MenuAction::exportDiagnostics);
    // The missing folder must still be missing afterwards. Creating it silently would put a report
    // where the person may not have meant it to go.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.back().message, "Could not save diagnostics.");
}

TEST(MainMenuTest, OnlyTheThreeSubmenuTitlesInOrderMakeTheMenuOurs) {
    MainMenu menu = makeMainMenu();
    EXPECT_TRUE(isOwnMainMenu(&menu));
    EXPECT_FALSE(isOwnMainMenu(nullptr));
    // Copying the menu copies its list of items, so rows added to the copy leave the original as
    // it was for the next case.
    MainMenu extra = menu;
    extra.items.push_back({.title = "", .submenu = std::make_shared<MainMenu>(MainMenu{"Window", {}})});
    EXPECT_FALSE(isOwnMainMenu(&extra));
    MainMenu plain = menu;
    // A row without a submenu does not count towards the titles, so this menu still passes,
    // whereas the extra "Window" submenu above does not.
    plain.items.push_back(MainMenuItem{.title = "no submenu"});
    EXPECT_TRUE(isOwnMainMenu(&plain));
}

TEST(MainMenuTest, KeyEquivalentsUseControlForCommandAndControlShiftForOptionCommand) {
    MainMenu menu = makeMainMenu();
    using display::Modifier;
    // Looks a key up in the menu and gives the title found, or an empty text when the menu leaves
    // the key alone. The empty results below are as important as the titles: those keys must pass
    // through to the focused field or to the desktop.
    auto key = [&](std::uint32_t sym, display::Modifiers m) -> std::string {
        auto* found = itemForKey(menu, {display::KeyEvent::Kind::press, sym, "", m});
        return found ? found->title : "";
    };
    EXPECT_EQ(key(',', Modifier::control), "Settings…");
    EXPECT_EQ(key('q', Modifier::control), "Quit ORVANE");
    // Desktops take Ctrl+Alt+letter (a terminal, the file manager): those never reach a window.
    EXPECT_EQ(key('F', Modifier::control | Modifier::shift), "Quick Focus…");
    EXPECT_EQ(key('T', Modifier::control | Modifier::shift), "Toggle Pibbet");
    EXPECT_EQ(key('O', Modifier::control | Modifier::shift), "Open Project Folder");
    EXPECT_EQ(key('t', Modifier::control | Modifier::alt), "");
    EXPECT_EQ(key('f', Modifier::control | Modifier::alt), "");
    EXPECT_EQ(key(display::keys::returnKey, Modifier::control), "Start Focus");
    EXPECT_EQ(key('.', Modifier::control), "Cancel Session");
    EXPECT_EQ(key('Z', Modifier::control | Modifier::shift), "Redo");
    EXPECT_EQ(key('z', Modifier::control), "Undo");
    EXPECT_EQ(key('f', Modifier::control), "");
    EXPECT_EQ(key('q', {}), "");
}

TEST(MainMenuTest, EachItemNamesItsKeysAsTheyArePressedHere) {
    MainMenu menu = makeMainMenu();
    std::map<std::string, std::string> shown;
    // A std::function because the lambda calls itself for submenus, which a lambda stored with
    // auto cannot do by its own name. Separators have no title worth listing and are left out.
    std::function<void(const MainMenu&)> collect = [&](const MainMenu& m) {
        for (const auto& item : m.items) {
            if (item.submenu) collect(*item.submenu);
            else if (!item.isSeparator) shown[item.title] = item.shortcutText();
        }
    };
    collect(menu);
    EXPECT_EQ(shown["Quick Focus…"], "Ctrl+Shift+F");
    EXPECT_EQ(shown["Toggle Pibbet"], "Ctrl+Shift+T");
    EXPECT_EQ(shown["Open Project Folder"], "Ctrl+Shift+O");
    EXPECT_EQ(shown["Start Focus"], "Ctrl+Enter");
    EXPECT_EQ(shown["Settings…"], "Ctrl+,");
    EXPECT_EQ(shown["Redo"], "Ctrl+Shift+Z");
    EXPECT_EQ(shown["Open Dashboard"], "Ctrl+1");
    EXPECT_EQ(shown["What's New…"], "");
    // Every shortcut shown is one the menu answers to.
    for (const auto& [title, text] : shown) EXPECT_EQ(text.find("Alt"), std::string::npos) << title;
}

// MARK: system events

TEST_F(AppDelegateTest, SleepPausesARunningSessionAndWakeResumesIt) {
    auto& d = launched();
    // Runs once with a running session and once with one the person had paused. Sleep leaves both
    // paused, so their status no longer tells them apart; wasRunningBeforeSleep does, and only the
    // session that was running is resumed on waking.
    for (bool paused : {false, true}) {
        // The first round leaves its session behind. It is cancelled so that the second starts
        // from a session of its own.
        if (d.controller()->activeSession().get()) d.controller()->cancelSession();
        d.controller()->startFocus();
        if (paused) d.controller()->togglePause();
        events.willSleep.emit();
        EXPECT_EQ(d.wasRunningBeforeSleep(), !paused);
        EXPECT_EQ(d.controller()->activeSession().get()->status, SessionStatus::paused);
        EXPECT_TRUE(d.controller()->isRenderingThrottled().get());
        events.didWake.emit();
        EXPECT_EQ(d.controller()->activeSession().get()->status, paused ? SessionStatus::paused : SessionStatus::running);
        EXPECT_FALSE(d.controller()->isRenderingThrottled().get());
    }
}

TEST_F(AppDelegateTest, ThrottlingFollowsLowPowerModeAndTheUserSession) {
    auto& d = launched();
    events.sessionActive.set(false);
    EXPECT_TRUE(d.controller()->isRenderingThrottled().get());
    events.willSleep.emit();
    // Waking works the throttle out anew from low power mode. That mode is off here, so throttling
    // ends although the user session was last reported inactive; with the mode on, further down,
    // the same sleep and wake leave it throttled.
    events.didWake.emit();
    EXPECT_FALSE(d.controller()->isRenderingThrottled().get());
    events.lowPowerMode.set(true);
    EXPECT_TRUE(d.controller()->isRenderingThrottled().get());
    events.willSleep.emit();
    events.didWake.emit();
    EXPECT_TRUE(d.controller()->isRenderingThrottled().get());
    // Display sleep alone changes nothing.
    events.lowPowerMode.set(false);
    d.controller()->startFocus();
    // Only the displays go dark: the session keeps running and nothing is throttled.
    events.screensDidSleep.emit();
    EXPECT_EQ(d.controller()->activeSession().get()->status, SessionStatus::running);
    EXPECT_FALSE(d.controller()->isRenderingThrottled().get());
}

TEST_F(AppDelegateTest, ReduceMotionFollowsTheSystem) {
    auto& d = launched();
    events.reduceMotion.set(true);
    EXPECT_TRUE(d.controller()->systemReduceMotionEnabled().get());
    events.reduceMotion.set(false);
    EXPECT_FALSE(d.controller()->systemReduceMotionEnabled().get());
}

TEST_F(AppDelegateTest, AScreenChangeKeepsAVisibleQuickFocusPanelCentredOnItsScreen) {
    auto& d = launched();
    d.perform(MenuAction::showQuickFocus);
    auto* panel = d.quickFocusWindowController()->panel();
    // Removes the second screen and shrinks the first one's visible frame in the same change, so
    // that the panel's old place no longer fits.
    screens.erase(screens.begin() + 1);
    screens[0].visibleFrame = {0, 28, 1280, 772};
    host.setScreens(screens);
    d.screenParametersDidChange();
    auto frame = panel->frame();
    // The middle of the new visible frame is 1280 / 2 = 640 across and 28 + 772 / 2 = 414 up. One
    // unit of tolerance leaves room for rounding to whole positions.
    EXPECT_NEAR(frame.midX(), 640, 1);
    EXPECT_NEAR(frame.midY(), 28 + 386, 1);
}

TEST_F(AppDelegateTest, TheCompanionTogglesAndGivesQuickFocusItsPlaceAcrossScreenChanges) {
    auto& d = launched();
    auto& pet = *d.fennoluxPetWindowController();
    EXPECT_FALSE(pet.isVisible.get());
    d.perform(MenuAction::toggleFennolux);
    ASSERT_TRUE(pet.isVisible.get() && pet.panel() && pet.panel()->isVisible());
    d.perform(MenuAction::showQuickFocus);
    auto* panel = d.quickFocusWindowController()->panel();
    // Works the expected frame out from where the companion stands now, using the same fitting
    // function and the panel's present size. The check therefore stays right after the screen
    // change, when the anchor itself may have moved.
    auto anchored = [&] {
        auto anchor = pet.quickFocusAnchor();
        return anchor && panel->frame() == QuickFocusWindowController::fittedFrame(panel->frame().size(), *anchor);
    };
    EXPECT_TRUE(anchored()) << "opens beside the companion";
    screens[0].visibleFrame = {0, 28, 1440, 800};
    host.setScreens(screens);
    d.screenParametersDidChange();
    EXPECT_TRUE(anchored()) << "and stays beside it";
    d.perform(MenuAction::toggleFennolux);
    EXPECT_FALSE(pet.isVisible.get());
    // A hidden companion gives no anchor, so Quick Focus does not open next to an empty spot.
    EXPECT_FALSE(pet.quickFocusAnchor());
}

TEST_F(AppDelegateTest, CtrlShiftTInAnyWindowShowsTheCompanionAndCtrlAltTIsLeftToTheDesktop) {
    auto& d = launched();
    auto& pet = *d.fennoluxPetWindowController();
    d.perform(MenuAction::openDashboard);
    // The keys are sent to whichever window has the focus, so the dashboard has to be open and
    // focused first.
    host.focus(d.dashboardWindowController()->window());
    host.sendKey({display::KeyEvent::Kind::press, 't', "", display::Modifier::control | display::Modifier::alt});
    EXPECT_FALSE(pet.isVisible.get());
    host.sendKey({display::KeyEvent::Kind::press, 'T', "", display::Modifier::control | display::Modifier::shift});
    EXPECT_TRUE(pet.isVisible.get());
}

TEST_F(AppDelegateTest, TheCompanionHearsWhetherTheDisplayIsAwakeAndTheUserSessionActive) {
    auto& d = launched();
    // Bound once for all steps, since the same playback object receives each change.
    auto& spotify = d.controller()->sessionAudio().spotify();
    d.controller()->startFocus();
    struct Step {
        const char* what;
        std::function<void()> happen;
        bool available;
    };
    // Three pairs, each switching availability off and on again: displays, system and user
    // session. Each pair restores the state before the next begins, so a step that failed to do so
    // would show under its own name.
    for (const auto& step : std::vector<Step>{
             {"displays sleep", [&] { events.screensDidSleep.emit(); }, false},
             {"displays wake", [&] { events.screensDidWake.emit(); }, true},
             {"system sleeps", [&] { events.willSleep.emit(); }, false},
             {"system wakes", [&] { events.didWake.emit(); }, true},
             {"another user takes over", [&] { events.sessionActive.set(false); }, false},
             {"the user comes back", [&] { events.sessionActive.set(true); }, true},
         }) {
        step.happen();
        EXPECT_EQ(spotify.available, step.available) << step.what;
    }
    // The system's sleep paused the session and its waking resumed it, so after all six steps it
    // runs as it did at the start.
    EXPECT_EQ(d.controller()->activeSession().get()->status, SessionStatus::running);
}

TEST_F(AppDelegateTest, ASpaceChangeIsRecordedOnlyWhileRecordingAndKeepsTheWallpaper) {
    auto& d = launched();
    events.activeSpaceChanged.emit();
    EXPECT_EQ(engine.count(DiagnosticEvent::spaceChanged), 1);
    // With recording off the same signal is sent again. The wallpaper must keep its one window
    // through this, and the 3 seconds give any delayed work the time to run.
    engine.diagnostics.setEnabled(false);
    events.activeSpaceChanged.emit();
    engine.loop.advance(3);
    EXPECT_EQ(d.wallpaperController()->renderWindows().size(), 1u);
}

TEST_F(AppDelegateTest, TheEditMenuWorksOnTheFocusedFieldOfTheWindowWithTheKeyboard) {
    auto& d = launched();
    // Shared, because the bindings inside the windows keep using the text for as long as the views
    // live, while the test reads the same strings.
    auto first = std::make_shared<std::string>("Plant a tree"), second = std::make_shared<std::string>();
    // Builds a window with one text field bound to the given text, then focuses the window and
    // presses the field. Both are needed: an edit action goes to the window with the keyboard and,
    // in there, to the field that has the focus.
    auto fieldWindow = [&](std::shared_ptr<std::string> text, const std::string& label) {
        auto window = host.createWindow(display::WindowOptions::normal(label, {300, 60}));
        platform::ui::Binding<std::string> binding([text] { return *text; }, [text](std::string v) { *text = std::move(v); });
        window->setContent(std::make_shared<platform::ui::ViewContent>(platform::ui::TextField(label, binding)));
        window->showAndActivate();
        host.focus(window.get());
        WindowProbe{&host, window}.press(label);  // the field takes the keyboard focus
        return window;
    };
    auto from = fieldWindow(first, "From");
    auto to = fieldWindow(second, "To");

    // The second window was opened last and still has the keyboard, so the focus is moved back
    // before copying. The field remembers its own focus within the window.
    host.focus(from.get());
    d.perform(MenuAction::selectAll);
    d.perform(MenuAction::copy);
    EXPECT_EQ(host.clipboard().text(), "Plant a tree");
    host.focus(to.get());
    d.perform(MenuAction::paste);
    EXPECT_EQ(*second, "Plant a tree");
    EXPECT_EQ(*first, "Plant a tree") << "only the window with the keyboard is edited";
    // Undo takes back the whole paste in one step, and redo brings it back. The first window's
    // text is out of reach of both, as it has its own field.
    d.perform(MenuAction::undo);
    EXPECT_EQ(*second, "");
    d.perform(MenuAction::redo);
    EXPECT_EQ(*second, "Plant a tree");
    host.focus(from.get());
    d.perform(MenuAction::selectAll);
    d.perform(MenuAction::cut);
    EXPECT_EQ(*first, "");
    EXPECT_EQ(*second, "Plant a tree");
}

TEST_F(AppDelegateTest, AboutShowsOneWindowWithTheLogoNameVersionAndBuild) {
    auto& d = launched();
    // Looks for visible windows by title each time. A closed window that still exists somewhere is
    // therefore not counted, which the last check relies on.
    auto abouts = [&] {
        std::vector<std::shared_ptr<display::Window>> found;
        for (auto& w : host.windows())
            if (w->options().title == "About ORVANE" && w->isVisible()) found.push_back(w);
        return found;
    };
    d.perform(MenuAction::orderFrontStandardAboutPanel);
    // Asked for a second time while the window is open: the count of 1 below shows that the
    // existing window is used again.
    d.perform(MenuAction::orderFrontStandardAboutPanel);
    ASSERT_EQ(abouts().size(), 1u);
    WindowProbe about{&host, abouts()[0]};
    EXPECT_TRUE(about.shows("ORVANE"));
    EXPECT_TRUE(about.shows("Version 1.2.0 (Build 120)"));
    abouts()[0]->displayIfNeeded();
    snapshotImage([&](const std::filesystem::path& file) { ASSERT_TRUE(abouts()[0]->writePNG(file)); }, "about");  // the logo above
    abouts()[0]->close();
    // Lets the closing finish before the window is asked for once more.
    turn();
    d.perform(MenuAction::orderFrontStandardAboutPanel);
    EXPECT_EQ(abouts().size(), 1u) << "opens again after closing";
}

// MARK: quit

TEST_F(AppDelegateTest, AQuitWithNothingToCleanUpProceedsAtOnceAndTearsDown) {
    auto& d = launched();
    d.perform(MenuAction::openDashboard);
    d.perform(MenuAction::showQuickFocus);
    d.perform(MenuAction::toggleFennolux);
    // Asking does not quit by itself: the windows are still there, and only the action on the next
    // line takes them down.
    EXPECT_EQ(d.shouldTerminate(), Reply::now);
    d.perform(MenuAction::terminate);
    EXPECT_TRUE(terminated);
    // The termination is the last event recorded, so the teardown after it adds nothing to the
    // diagnostics.
    EXPECT_EQ(engine.events().back(), DiagnosticEvent::appTerminating);
    EXPECT_TRUE(d.wallpaperController()->renderWindows().empty());
    EXPECT_FALSE(d.dashboardWindowController()->window());
    EXPECT_FALSE(d.globalHotKeyMonitor()->isRegistered());
    EXPECT_FALSE(d.fennoluxPetWindowController()->panel()) << "the companion's panel is closed and released";
    EXPECT_FALSE(host.listsNormalWindows());
}

TEST_F(AppDelegateTest, AQuitCleansUpSpotifyFirstAndTearsDownOnce) {
    auto& d = launched();
    auto& spotify = d.controller()->sessionAudio().spotify();
    spotify.startPreview("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M", true);
    ASSERT_TRUE(spotify.isEngaged());
    // The preview has left calls of its own in the list. Clearing them makes the first entry below
    // the first thing the quit does.
    audioCalls.clear();
    d.perform(MenuAction::terminate);
    EXPECT_TRUE(d.isCleaningUpForQuit());
    // The quit is under way but held back until Spotify has been dealt with. The program has to
    // stay alive for that, since the answers arrive on its loop.
    EXPECT_FALSE(terminated);
    EXPECT_EQ(audioCalls.front(), "spotify.stop");  // all session audio stops at once
    d.terminate();  // asked again meanwhile: no second clean-up
    // Long enough for the clean-up to finish. The single termination event then shows that the
    // second request did not start another teardown.
    engine.loop.advance(3.5);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(engine.count(DiagnosticEvent::appTerminating), 1);
}

// Spotify that takes every command and answers only when the test says.
class SlowSpotifyPlayer final : public SpotifyPlaying {
public:
    // Each command leaves its completion here unanswered. The test decides when and how to answer,
    // which makes a worker that waits for Spotify last as long as needed.
    std::vector<std::function<void(std::optional<SpotifyControlError>)>> waiting;
    void state(std::function<void(StateResult)> done) override {
        // Wraps the differently typed completion of a state request so that it fits the same list
        // as the others. With no error it reports a stopped player.
        waiting.push_back([done](std::optional<SpotifyControlError> error) {
            done(error ? StateResult(*error) : StateResult(SpotifyPlayerState::stopped));
        });
    }
    void play(const SpotifyPlaylist&, Completion done) override { waiting.push_back(done); }
    void pause(Completion done) override { waiting.push_back(done); }
    void resume(Completion done) override { waiting.push_back(done); }
    void openApp() override {}
    // Every command so far fails, as when Spotify went away.
    void failAll() {
        // Takes the whole list away before answering. An answer may make the worker ask again,
        // which adds to waiting; walking the same vector at that moment would leave the iterators
        // invalid. New questions stay for a later call.
        auto answers = std::move(waiting);
        for (auto& answer : answers) answer(SpotifyControlError::failed);
    }
};

struct SpotifyQuitTest : DelegateFixture {
    SlowSpotifyPlayer* player = nullptr;
    SpotifyQuitTest() {
        // Set in the constructor, so it is in place before a launch builds the session audio. The
        // controller owns the player; the plain pointer kept here is valid only as long as the
        // controller lives.
        makeSpotify = [this] {
            auto made = std::make_unique<SlowSpotifyPlayer>();
            player = made.get();
            return std::make_unique<SpotifyPlaybackController>(std::move(made), false, &engine.loop);
        };
    }
    // Quits while a Spotify worker waits for Spotify's answer.
    void quitDuringATest() {
        auto& d = launched();
        auto& spotify = d.controller()->sessionAudio().spotify();
        spotify.startPreview("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M", true);
        turn();
        // Makes sure the situation is the intended one: a worker exists and its question to
        // Spotify is open. Otherwise the quit below would have nothing to wait for and the tests
        // would pass for the wrong reason.
        ASSERT_TRUE(spotify.worker() && !player->waiting.empty());
        d.perform(MenuAction::terminate);
        turn();
        ASSERT_FALSE(terminated);
    }
};

// One second passes without an answer and the program is still there. Once the open questions
// fail, a single turn is enough for the worker to end and the quit to follow, with no need to wait
// for the time limit.
TEST_F(SpotifyQuitTest, TheQuitEndsAsSoonAsTheSpotifyWorkerDoes) {
    quitDuringATest();
    engine.loop.advance(1);
    EXPECT_FALSE(terminated);
    player->failAll();  // the worker's last pass asks Spotify nothing more
    turn();
    EXPECT_FALSE(delegate->controller()->sessionAudio().spotify().worker());
    EXPECT_TRUE(terminated);
}

TEST_F(SpotifyQuitTest, ASpotifyWorkerThatNeverEndsHoldsTheQuitFiveSecondsAtMost) {
    quitDuringATest();
    // Stops a tenth of a second short of the limit and then goes a tenth past it, which pins the
    // end of the wait between the two. The worker still exists afterwards, so it was the limit
    // that let the program go.
    engine.loop.advance(AppDelegate::spotifyQuitPatience - 0.1);
    EXPECT_FALSE(terminated);
    engine.loop.advance(0.2);
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(delegate->controller()->sessionAudio().spotify().worker()) << "still waiting for Spotify";
    EXPECT_EQ(engine.count(DiagnosticEvent::appTerminating), 1);
}

TEST_F(AppDelegateTest, AnUpdateInstallationIsRefusedDuringASession) {
    auto& d = launched();
    d.controller()->startFocus();
    // Marks the coming quit as one for an installation. Such a quit is refused while a session
    // runs, as it would cut the session off; the same question is answered with yes as soon as the
    // session is cancelled.
    d.updateController()->willInstallUpdate();
    EXPECT_EQ(d.shouldTerminate(), Reply::cancel);
    d.controller()->cancelSession();
    EXPECT_EQ(d.shouldTerminate(), Reply::now);
}

// MARK: looks

// The tray popover, the tray's menu, the menu bar and its Focus menu in both stored themes, drawn
// by their own windows as the display shows them (tests/app/snapshots).
struct ShellLooks : DelegateFixture {
    // The stored name of each theme with the ending its pictures get. The tests walk through both,
    // so a further theme needs one entry here and its pictures.
    static constexpr std::pair<const char*, const char*> themes[] = {{"cream", "-light"}, {"dark", "-dark"}};

    void look(display::Window* window, const std::string& name) {
        ASSERT_TRUE(window && window->isVisible()) << name;
        snapshotImage([&](const std::filesystem::path& file) { ASSERT_TRUE(window->writePNG(file)); }, name);
    }
    // The pop-up that opened last.
    display::Window* newestPopup() {
        // Keeps overwriting the result while walking through the windows, so the last visible
        // pop-up in the host's list remains. Without any it is null, and look() then fails with
        // the picture's name.
        display::Window* found = nullptr;
        for (auto& w : host.windows())
            if (w->kind() == display::WindowKind::popup && w->isVisible()) found = w.get();
        return found;
    }
};

TEST_F(ShellLooks, TrayPopoverAndTrayMenu) {
    completeOnboarding();
    auto& d = launched();
    turn();
    for (auto [theme, suffix] : themes) {
        // The theme is changed in the defaults while the program runs, so the pictures also depend
        // on open windows following the change.
        defaults.set(orvaneAppearanceThemeKey, theme);
        host.clickStatusItem(item(), display::PointerButton::left);
        turn();
        // The popover grows from its opening size to what its page measures.
        engine.loop.advance(AppDelegate::popoverResizeDuration + 0.05);
        look(d.popoverWindow(), std::string("tray-popover") + suffix);
        // The right click closes the popover and opens the menu, so the second picture needs no
        // extra step to clear the first away.
        host.clickStatusItem(item(), display::PointerButton::right);
        turn();
        look(d.statusMenuWindow(), std::string("tray-menu") + suffix);
        // Escape closes the menu, so the next theme starts with nothing open and its left click
        // opens the popover rather than closing it.
        host.sendKey({display::KeyEvent::Kind::press, display::keys::escape, "", {}});
        turn();
    }
}

TEST_F(ShellLooks, MenuBarWithTheFocusMenuRunningAndPaused) {
    completeOnboarding();
    auto& d = launched();
    d.perform(MenuAction::openDashboard);
    turn();
    auto* dashboard = d.dashboardWindowController()->window();
    ASSERT_TRUE(dashboard);
    WindowProbe bar{&host, dashboard->shared_from_this()};
    d.controller()->startFocus();
    turn();
    for (auto [theme, suffix] : themes) {
        defaults.set(orvaneAppearanceThemeKey, theme);
        // The strip is drawn on its own at a fixed width, which keeps its picture independent of
        // the dashboard's size. The menus are still opened from the real window through the probe.
        platform::ui::ViewDriver strip(makeMenuBar(d), {720, AppDelegate::menuBarHeight}, platform::ui::Environment{}.withRunLoop(engine.loop));
        // The strip stands outside any window, so it does not receive the stored theme by itself
        // and is given the matching colour scheme here.
        strip.setColorScheme(std::string(theme) == "dark" ? platform::ui::ColorScheme::dark : platform::ui::ColorScheme::light);
        turn();
        strip.update();
        snapshot(strip, std::string("menu-bar") + suffix);
        // The session starts out running. The toggle at the end of each pass pauses it after the
        // first picture and resumes it after the second, so the next theme finds it running again.
        for (const char* state : {"-running", "-paused"}) {
            bar.press("Focus");
            turn();
            auto* menu = newestPopup();
            look(menu, std::string("focus-menu") + state + suffix);
            host.sendKey({display::KeyEvent::Kind::press, display::keys::escape, "", {}});
            d.perform(MenuAction::togglePauseCommand);
            turn();
        }
    }
}

// MARK: the alerts themselves

// The program's own alerts, as a person sees them: every word of their message and informative
// text inside the window, none cut off, however long the path or the cause they name.
TEST(DialogAlert, ItsWholeTextShowsInsideItsWindow) {
    platform::ManualRunLoop loop;
    display::HeadlessHost host(loop, {{1, "DP-1", "AAAA", {0, 0, 1440, 900}, {0, 28, 1440, 872}, true, 1, std::nullopt}});
    DialogAlertPresenter alerts(host, loop);
    // A long folder name without spaces makes the path hard to wrap, which is where text would be
    // cut off or run out of the window.
    const std::string deepFolder = "/home/ada-lovelace-byron/.local/share/a-rather-long-folder-name-of-hers/Kestrune";
    const ModalAlert cases[] = {
        {ModalAlert::Style::warning, "ORVANE cannot save your progress.",
         "ORVANE has no permission to write " + deepFolder + "/Kestrune.store. Once that is mended, quit and reopen ORVANE to save "
         "again. Focus sessions you complete, their trees and your changes are not saved while this lasts.",
         {"OK"}},
        {ModalAlert::Style::critical, "ORVANE could not open local data.",
         "No focus session was started and no volatile fallback was used.\n\nThe local data in " + deepFolder +
             "/Kestrune.store cannot be opened: the disk is full (database or disk is full).",
         {"Quit"}},
        {ModalAlert::Style::warning, "ORVANE cannot make sure that only one copy of it runs, because its lock cannot be made.",
         "ORVANE has no permission to write in " + deepFolder + ".", {"OK"}},
    };
    const auto pictures = orvane::test::pictureFolder("modal-alerts");
    int shown = 0;
    for (const auto& alert : cases) {
        SCOPED_TRACE(alert.message);
        // Posted before the alert is run, because runModal() does not return until a button is
        // pressed. The loop it runs meanwhile executes this block, which examines the window and
        // finally presses the button.
        loop.post([&] {
            std::shared_ptr<display::Window> window;
            for (const auto& w : host.windows())
                if (w->isVisible()) window = w;
            ASSERT_TRUE(window);
            testing::WindowProbe probe{&host, window};
            const display::Rect bounds{0, 0, window->contentSize().width, window->contentSize().height};
            // Message and informative text are looked for by their complete wording, so a
            // shortened label would not be found. After that the text must not be truncated, and
            // its frame must lie within the window's content on all four sides.
            for (const std::string& text : {alert.message, alert.informative}) {
                auto found = probe.labelled(text);
                ASSERT_TRUE(found) << "not shown: " << text;
                EXPECT_FALSE(found.isTruncated()) << text;
                const auto frame = found.frame();
                EXPECT_TRUE(frame.x >= bounds.x && frame.y >= bounds.y && frame.x + frame.width <= bounds.width &&
                            frame.y + frame.height <= bounds.height)
                    << text << " lies at " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height << " in "
                    << bounds.width << "x" << bounds.height;
            }
            for (const auto& file : host.writeVisibleWindows(pictures))
                std::filesystem::rename(file, pictures / ("alert-" + std::to_string(shown) + ".png"));
            ++shown;
            // Ends the alert. Its single button is the first one, which is why runModal() is
            // expected to return 0.
            probe.press(alert.buttons.front());
        });
        EXPECT_EQ(alerts.runModal(alert), 0);
    }
    // Proves that the posted checks ran to their end for all three alerts, since the count goes up
    // only after a window's texts have been examined.
    EXPECT_EQ(shown, 3);
}

} // namespace
} // namespace orvane::app_delegate_test
