/*
 * Runs the updater's life and holds its work back while a session is active. start builds the
 * updater with this object as its delegate, and the updater then asks it about channels, checks
 * and relaunches. A relaunch refused during a session is stored as a function, which
 * checkForUpdates later runs in place of a new check. The session test is called afresh at each
 * decision, so no answer is cached.
 */
#include "updates/UpdateController.h"

#include "diagnostics/AlertPresenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/RunLoop.h"

namespace orvane {

namespace {
constexpr const char* blockedSentence = "Finish or cancel the current session or preset before updating.";
} // namespace

UpdateController::UpdateController(platform::UserDefaults& defaults, std::function<bool()> isSessionActive, AlertPresenter& alerts,
                                   platform::RunLoop& loop, UpdaterFactory makeUpdater, InfoDictionary info)
    : defaults_(defaults), isSessionActive_(std::move(isSessionActive)), alerts_(alerts), loop_(loop),
      makeUpdater_(std::move(makeUpdater)), info_(std::move(info)) {}

UpdateController::~UpdateController() {
    // The observation goes first: the updater may report while it is torn down.
    checkObservation_ = {};
    updater_.reset();
}

void UpdateController::setAutomaticallyChecksForUpdates(bool enabled) {
    automaticallyChecksForUpdates_.set(enabled);
    if (updater_) updater_->setAutomaticallyChecksForUpdates(enabled);
}

void UpdateController::start() {
    if (updater_) return;
    if (!UpdateConfiguration::fromInfoDictionary(info_)) return;
    if (!makeUpdater_) return;
    updater_ = makeUpdater_(*this);
    if (!updater_) return;
    updater_->setAutomaticallyDownloadsUpdates(false);
    updater_->setSendsSystemProfile(false);
    // A result that tests true means the start failed. Dropping the updater keeps updater_ set
    // only for a running one and lets a later start try again.
    if (updater_->start()) {
        status_.set("Updates could not start. Please try again after restarting ORVANE.");
        updater_.reset();
        return;
    }
    isAvailable_.set(true);
    status_.set("Installation always asks for confirmation.");
    // Publishes the updater's own setting, so observers begin with the value it holds.
    setAutomaticallyChecksForUpdates(updater_->automaticallyChecksForUpdates());
    // The callback may run on another thread, so it copies the loop pointer and leaves this alone;
    // the weak pointer is tested only inside the posted work. An absent value counts as not being
    // able to check.
    std::weak_ptr<int> alive = lifetime_;
    checkObservation_ = updater_->observeCanCheckForUpdates([this, alive, loop = &loop_](std::optional<bool> value) {
        // The updater may report from any thread: only the main loop touches published state.
        loop->post([this, alive, value] {
            if (alive.lock()) canCheckForUpdates_.set(value.value_or(false));
        });
    });
}

void UpdateController::checkForUpdates() {
    // Comes before the postponed installation, so asking during a session neither runs nor loses
    // it.
    if (isSessionActive_()) {
        status_.set(blockedSentence);
        alerts_.showAlert("Your focus comes first.", status_.get());
        return;
    }
    if (deferredInstallation_) {
        // The stored function and its flag are cleared before the call, so an installation that
        // calls back into the controller does not find itself still pending. The explicit null is
        // needed because a moved-from std::function has an unspecified state.
        auto installation = std::move(deferredInstallation_);
        deferredInstallation_ = nullptr;
        hasDeferredInstallation_.set(false);
        installation();
        return;
    }
    if (updater_) updater_->checkForUpdates();
}

std::set<std::string> UpdateController::allowedChannels() const {
    if (defaults_.stringValue(updateChannelKey) == "staging") return {"staging"};
    return {};
}

std::optional<UpdateCheckRefusal> UpdateController::mayPerformUpdateCheck() const {
    // The same test as in checkForUpdates, but the refusal goes back to the caller without an
    // alert or a status change.
    if (!isSessionActive_()) return std::nullopt;
    return UpdateCheckRefusal{"ORVANE.Updates", 1, blockedSentence};
}

bool UpdateController::shouldPostponeRelaunch(std::function<void()> installation) {
    if (!isSessionActive_()) return false;
    // Only one installation is held: a later one replaces it, and didAbort discards it.
    deferredInstallation_ = std::move(installation);
    hasDeferredInstallation_.set(true);
    status_.set("Update ready. Finish or cancel the session or preset, then choose Install Update\u2026");
    return true;
}

void UpdateController::didAbort(const std::string&) {
    installationRequested_ = false;
    deferredInstallation_ = nullptr;
    hasDeferredInstallation_.set(false);
    status_.set("The update did not finish. You can check again.");
}

} // namespace orvane
