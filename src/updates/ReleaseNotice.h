#pragma once

// Which build of the program the user has last acknowledged, and from that whether the running
// build is news: the tray's badge and the popover's bar show the notice, What's New may be offered
// after launch, and the release notes of this build have an address. Every surface that shows What's
// New goes through `presentWhatsNew` after acknowledging. One instance for the life of the process.
// Main thread only.

#include "platform/observe/Published.h"
#include "platform/observe/Signal.h"
#include "platform/observe/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
struct BundleVersionInfo;
}
namespace orvane::platform {
class ProcessRunning;
class RunLoop;
class UserDefaults;
} // namespace orvane::platform

namespace orvane {

// "ORVANE 1.2.0 (Build 42)".
std::string releaseVersionLabel(std::string_view version, std::int64_t build);

class ReleaseNotice {
public:
    // The highest build the user has acknowledged, an integer.
    static constexpr const char* lastAcknowledgedBuildKey = "ORVANELastAcknowledgedBuild";

    struct BundleVersion {
        std::string version;
        std::int64_t build = 0;
        bool operator==(const BundleVersion&) const = default;
    };
    // The version text as it is (empty when missing), and the build text read as a decimal integer
    // literal (an optional sign, then digits only, within 64 bits); anything else is build 0.
    static BundleVersion bundleVersion(const BundleVersionInfo& info);

    // Not updated and not announcing. Release notes open through `runner` (off the main thread),
    // whose answer comes back on `loop`.
    ReleaseNotice(std::string version, std::int64_t build, platform::UserDefaults& defaults, platform::ProcessRunning& runner,
                  platform::RunLoop& loop);
    ReleaseNotice(const ReleaseNotice&) = delete;
    ReleaseNotice& operator=(const ReleaseNotice&) = delete;

    const std::string& version() const { return version_; }
    std::int64_t build() const { return build_; }
    // The running build has not been acknowledged.
    const platform::Published<bool>& isUpdated() const { return isUpdated_; }
    // A newer version on offer, as display text. Nothing offers one yet.
    const platform::Published<std::optional<std::string>>& availableVersion() const { return availableVersion_; }
    void setAvailableVersion(std::optional<std::string> version) { availableVersion_.set(std::move(version)); }
    // What's New is to be offered automatically after this launch.
    bool announcesOnLaunch() const { return announcesOnLaunch_; }
    // Announced after `isUpdated` or `availableVersion` changed.
    platform::Signal<> objectWillChange;

    // Once per launch: an existing user with an older (or no) acknowledged build gets the notice;
    // a first run records the running build, so a new user is never told about an update.
    void evaluateLaunch(bool hasUsedAppBefore);
    bool hasNotice() const { return isUpdated_.get() || availableVersion_.get().has_value(); }
    // Records the running build as acknowledged (the stored build never decreases) and ends the
    // notice and the launch offer.
    void acknowledge();

    // The changelog page, with the fragment "build-<build>" for a build of 1 or more.
    static std::string releaseNotesURL(std::int64_t build);
    // Opens this build's notes in the user's browser.
    // `opened` runs on the loop once the opener has finished (the worker no longer needs the loop).
    void openReleaseNotes(std::function<void()> opened = nullptr);

    // Shows What's New (the shell installs it at launch; it does nothing before).
    std::function<void()> whatsNewPresenter;
    void presentWhatsNew() {
        if (whatsNewPresenter) whatsNewPresenter();
    }

private:
    std::string version_;
    std::int64_t build_;
    platform::UserDefaults& defaults_;
    platform::ProcessRunning& runner_;
    platform::RunLoop& loop_;
    platform::Published<bool> isUpdated_{false};
    platform::Published<std::optional<std::string>> availableVersion_;
    bool announcesOnLaunch_ = false;
    std::vector<platform::Subscription> announcements_;
};

} // namespace orvane
