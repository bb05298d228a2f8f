#pragma once

// An alert presenter that records what it is asked to show, and the framework's updater as a test
// drives it: what the update controller is built on in tests of the shell and of the pages that
// show the updates.

#include "diagnostics/AlertPresenter.h"
#include "updates/UpdateConfiguration.h"
#include "updates/Updater.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

class RecordingAlerts final : public AlertPresenter {
public:
    struct Alert {
        std::string message;
        std::string informative;
        bool operator==(const Alert&) const = default;
    };
    std::vector<Alert> shown;
    void showAlert(const std::string& message, const std::string& informative) override { shown.push_back({message, informative}); }
};

// The framework's updater as a test drives it: it records what the program asks and lets the test
// answer through the delegate.
class FakeUpdater final : public Updater {
public:
    struct Record {
        std::optional<bool> automaticallyDownloads;
        std::optional<bool> sendsSystemProfile;
        bool automaticallyChecks = false;
        int starts = 0;
        int checks = 0;
        std::optional<std::string> startError;
        std::function<void(std::optional<bool>)> canCheckObserver;
        int observations = 0;
    };
    FakeUpdater(UpdaterDelegate& delegate, Record& record) : delegate(delegate), record(record) {}

    void setAutomaticallyDownloadsUpdates(bool enabled) override { record.automaticallyDownloads = enabled; }
    void setSendsSystemProfile(bool enabled) override { record.sendsSystemProfile = enabled; }
    std::optional<std::string> start() override {
        ++record.starts;
        return record.startError;
    }
    bool automaticallyChecksForUpdates() const override { return record.automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { record.automaticallyChecks = enabled; }
    platform::Subscription observeCanCheckForUpdates(std::function<void(std::optional<bool>)> onChange) override {
        ++record.observations;
        record.canCheckObserver = onChange;
        onChange(true);
        Record* r = &record;
        return platform::Subscription([r] { r->canCheckObserver = nullptr; });
    }
    void checkForUpdates() override { ++record.checks; }

    UpdaterDelegate& delegate;
    Record& record;
};

inline InfoDictionary validUpdateInfo() {
    // 32 bytes of key.
    return {{"SUFeedURL", "https://updates.orvane.app/appcast.xml"}, {"SUPublicEDKey", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="}};
}

} // namespace orvane::testing
