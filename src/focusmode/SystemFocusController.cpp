#include "focusmode/SystemFocusController.h"

#include "focusmode/NoopShortcutRunner.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/shortcuts/ShortcutFolder.h"

#include <algorithm>
#include <exception>

namespace orvane {

namespace fs = std::filesystem;

struct SystemFocusController::InstallWatch {
    int polls = 0;
    bool cancelled = false;
    platform::Timer sleep;
};

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Adding the shortcut here is what the user's press of "Add Shortcut" asks for: the document
// goes into the shortcuts folder, where the tool lists it at once.
bool addToShortcutsFolder(const fs::path& document) {
    namespace shortcuts = platform::shortcuts;
    return shortcuts::addShortcutDocument(document, shortcuts::shortcutsDirectory());
}

} // namespace

SystemFocusController::SystemFocusController(std::unique_ptr<ShortcutRunning> runner, platform::UserDefaults* defaults,
                                             OpenShortcutFile openShortcutFile, double installPollInterval,
                                             platform::RunLoop* loop)
    : runner_(runner ? std::move(runner) : std::make_unique<NoopShortcutRunner>(loop)),
      defaults_(defaults),
      openShortcutFile_(openShortcutFile ? std::move(openShortcutFile) : addToShortcutsFolder),
      installPollInterval_(installPollInterval),
      loop_(loop) {
    bool engaged = false;
    if (defaults_) {
        settings_.set(SystemFocusSettings::fromStoredData(
            defaults_->dataValue(std::string(SystemFocusSettings::settingsDefaultsKey))));
        engaged = defaults_->boolValue(std::string(SystemFocusSettings::engagedDefaultsKey)).value_or(false);
    }
    isFocusOn_.set(engaged);
    target_ = attempted_ = engaged;
    // The program quit with the Focus still on: nothing wants it now, so this switches it off.
    reconcile();
}

SystemFocusController::~SystemFocusController() = default;

platform::RunLoop& SystemFocusController::loop() const { return loop_ ? *loop_ : platform::RunLoop::main(); }

std::function<void()> SystemFocusController::whileAlive(std::function<void()> action) {
    return [alive = std::weak_ptr<int>(alive_), action = std::move(action)] {
        if (alive.lock()) action();
    };
}

void SystemFocusController::storeEngaged(bool engaged) {
    if (defaults_) defaults_->set(std::string(SystemFocusSettings::engagedDefaultsKey), engaged);
}

std::string SystemFocusController::shortcutErrorMessage(const std::string& name, ShortcutRunError error) {
    std::string text = "The Shortcut \u201C" + name;
    switch (error) {
    case ShortcutRunError::missingShortcut:
        return text + "\u201D wasn't found. Check its name in Shortcuts.";
    case ShortcutRunError::timedOut:
        return text + "\u201D didn't finish in time.";
    case ShortcutRunError::failed:
        break;
    }
    return text + "\u201D couldn't run.";
}

std::optional<fs::path> SystemFocusController::focusShortcutURL(const fs::path& resourceFolder) {
    std::string fileName = std::string(focusShortcutName) + std::string(platform::shortcuts::documentExtension);
    for (const fs::path& candidate : {resourceFolder / fileName, resourceFolder / "Resources" / "Shortcuts" / fileName}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

fs::path SystemFocusController::shortcutsFolder() { return platform::shortcuts::shortcutsDirectory(); }

// ---- Switching ----

void SystemFocusController::sessionDidChange(const std::optional<FocusSession>& session) {
    bool wants = session && session->kind == SessionKind::focus && session->status == SessionStatus::running;
    if (wants == sessionWantsFocus_) return;
    sessionWantsFocus_ = wants;
    reconcile();
}

bool SystemFocusController::desiredFocusState() const {
    const SystemFocusSettings& s = settings_.get();
    if (s.source == SystemFocusSettings::Source::custom && (!s.onShortcut || !s.offShortcut)) return false;
    if (isShuttingDown_) return false;
    if (isTesting_.get()) return true;
    if (!s.isEnabled) return false;
    return sessionWantsFocus_;
}

void SystemFocusController::reconcile() {
    bool desired = desiredFocusState();
    if (desired == target_) return;
    target_ = desired;
    // A running worker sees the new target when its run returns.
    if (hasWorker_) return;
    hasWorker_ = true;
    runWorker();
}

// One pass after another until the state last set out for is the one wanted. Wishes that change
// while a run is in flight are coalesced into whatever is wanted when it returns, and a failed
// switch is not retried until the wish changes again.
void SystemFocusController::runWorker() {
    while (attempted_ != target_) {
        bool wanted = target_;
        attempted_ = wanted;
        if (wanted == isFocusOn_.get()) continue;

        // Chosen now, from the settings of this moment: a Focus switched on by one source is
        // switched off by whatever source is set when the off run starts.
        const SystemFocusSettings& s = settings_.get();
        std::string name;
        std::optional<std::string> input;
        if (s.source == SystemFocusSettings::Source::orvane) {
            name = focusShortcutName;
            input = wanted ? "on" : "off";
        } else {
            const std::optional<std::string>& chosen = wanted ? s.onShortcut : s.offShortcut;
            if (!chosen) {
                // Nothing can switch it off, so the program stops believing it is on.
                if (!wanted) {
                    publish(isFocusOn_, false);
                    storeEngaged(false);
                }
                continue;
            }
            name = *chosen;
        }
        runner_->run(name, input, [this, alive = std::weak_ptr<int>(alive_), name, wanted](std::optional<ShortcutRunError> error) {
            if (!alive.lock()) return;
            if (error) {
                publish(errorMessage_, std::optional<std::string>(shortcutErrorMessage(name, *error)));
            } else {
                publish(errorMessage_, std::optional<std::string>());
                publish(isFocusOn_, wanted);
                storeEngaged(wanted);
            }
            runWorker();
        });
        return;
    }
    // In the same turn as the last check, so no change of the target can fall in between.
    finishWorker();
}

void SystemFocusController::finishWorker() {
    hasWorker_ = false;
    auto waiters = std::move(workerWaiters_);
    workerWaiters_.clear();
    for (auto& waiter : waiters) waiter();
}

void SystemFocusController::whenNoWorker(std::function<void()> then) {
    if (!hasWorker_) return then();
    workerWaiters_.push_back([this, then = std::move(then)]() mutable { whenNoWorker(std::move(then)); });
}

void SystemFocusController::updateSettings(const SystemFocusSettings& newSettings) {
    SystemFocusSettings normalized = newSettings.normalized();
    if (normalized == settings_.get()) return;
    publish(settings_, normalized);
    publish(errorMessage_, std::optional<std::string>());
    if (defaults_) {
        // A record that cannot be encoded still applies; it is only not kept.
        try {
            defaults_->setData(std::string(SystemFocusSettings::settingsDefaultsKey), normalized.storedData());
        } catch (const std::exception&) {
        }
    }
    reconcile();
}

void SystemFocusController::shutDown(double budget, std::function<void()> done) {
    isShuttingDown_ = true;
    reconcile();
    if (!hasWorker_) {
        if (done) done();
        return;
    }
    // Whichever comes first, the end of the switch or the deadline, answers; the other finds
    // nothing left to do.
    auto pending = std::make_shared<std::function<void()>>(std::move(done));
    auto answer = [pending] {
        auto callback = std::move(*pending);
        *pending = nullptr;
        if (callback) callback();
    };
    whenNoWorker(answer);
    shutDownDeadlines_.push_back(loop().oneShot(budget, answer));
}

// ---- Setup ----

void SystemFocusController::refreshShortcuts(std::function<void()> done) {
    ++runningListings_;
    publish(isLoadingShortcuts_, true);
    runner_->listShortcuts([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)](
                               std::vector<std::string> names, std::optional<ShortcutRunError> error) {
        if (!alive.lock()) return;
        if (error) publish(errorMessage_, std::optional<std::string>("ORVANE couldn't read your Shortcuts."));
        else publish(availableShortcuts_, std::move(names));
        // Checked against the old list too when the listing failed.
        if (isAwaitingInstall_.get() && contains(availableShortcuts_.get(), focusShortcutName)) {
            publish(isAwaitingInstall_, false);
            // Where the desktop offers the shortcut nothing to switch, the feature stays off.
            if (isDoNotDisturbAvailable_.get() != false) {
                SystemFocusSettings enabled = settings_.get();
                enabled.isEnabled = true;
                enabled.source = SystemFocusSettings::Source::orvane;
                updateSettings(enabled);
            }
        }
        if (--runningListings_ == 0) publish(isLoadingShortcuts_, false);
        if (done) done();
    });
}

void SystemFocusController::checkDoNotDisturb() {
    runner_->checkDoNotDisturb([this, alive = std::weak_ptr<int>(alive_)](std::optional<bool> available) {
        if (!alive.lock()) return;
        // An answer that cannot tell keeps what an earlier one told.
        if (available) publish(isDoNotDisturbAvailable_, available);
    });
}

void SystemFocusController::installShortcut() {
    auto document = focusShortcutURL(platform::paths::resourceDirectory());
    if (!document || !openShortcutFile_(*document)) {
        publish(errorMessage_, std::optional<std::string>("ORVANE couldn't open its Shortcut."));
        return;
    }
    publish(errorMessage_, std::optional<std::string>());
    publish(isAwaitingInstall_, true);
    cancelInstallWatch();
    installWatch_ = std::make_shared<InstallWatch>();
    installWatchPoll(installWatch_);
}

void SystemFocusController::cancelInstallWatch() {
    auto watch = std::move(installWatch_);
    installWatch_.reset();
    if (!watch) return;
    watch->cancelled = true;
    // A watch asleep is woken: it still makes the listing of the poll it is in, then ends.
    if (watch->sleep.isScheduled()) {
        watch->sleep.cancel();
        loop().post(whileAlive([this, watch] { installWatchListing(watch); }));
    }
}

void SystemFocusController::installWatchPoll(const std::shared_ptr<InstallWatch>& watch) {
    if (watch->cancelled || !isAwaitingInstall_.get()) {
        if (installWatch_ == watch) installWatch_.reset();
        return;
    }
    ++watch->polls;
    // The watch owns its timer, so the timer holds it only weakly.
    watch->sleep = loop().oneShot(installPollInterval_, [this, weak = std::weak_ptr<InstallWatch>(watch)] {
        if (auto watch = weak.lock()) installWatchListing(watch);
    });
}

void SystemFocusController::installWatchListing(const std::shared_ptr<InstallWatch>& watch) {
    refreshShortcuts([this, watch] {
        if (watch->polls < installWatchPolls) return installWatchPoll(watch);
        // The user never added it. A watch replaced meanwhile leaves the new one's wait alone.
        if (!watch->cancelled) publish(isAwaitingInstall_, false);
        if (installWatch_ == watch) installWatch_.reset();
    });
}

void SystemFocusController::testFocus(std::function<void()> done) {
    auto finished = [done] {
        if (done) done();
    };
    const SystemFocusSettings& s = settings_.get();
    if (s.source == SystemFocusSettings::Source::custom && (!s.onShortcut || !s.offShortcut)) return finished();
    // One test at a time, and a running focus session owns the Focus.
    if (isTesting_.get() || sessionWantsFocus_) return finished();

    publish(errorMessage_, std::optional<std::string>());
    publish(isTesting_, true);
    reconcile();
    whenNoWorker([this, finished] {
        // A failed on run leaves the Focus off and its sentence shown: nothing to wait for.
        if (!isFocusOn_.get()) return finishTest(finished);
        testWait_ = loop().oneShot(testDuration, [this, finished] { finishTest(finished); });
    });
}

void SystemFocusController::finishTest(std::function<void()> done) {
    publish(isTesting_, false);
    reconcile();
    whenNoWorker(std::move(done));
}

} // namespace orvane
