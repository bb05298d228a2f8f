/*
 * Compares the running build number with the one kept in the user defaults and derives from it a
 * notice, a launch offer and a release notes address. evaluateLaunch reads the stored number and
 * acknowledge writes it; both end in the published flag, whose observer emits objectWillChange.
 * The launch offer is a plain field that stays false until evaluateLaunch has run.
 */
#include "updates/ReleaseNotice.h"

#include "BuildInfo.h"
#include "diagnostics/BundleVersionInfo.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/AsyncProcess.h"
#include "updates/WhatsNewNotes.h"

#include <algorithm>
#include <charconv>

namespace orvane {

namespace {

// A decimal integer literal: an optional sign, then one or more ASCII digits, within 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // Checking for digits after the sign is removed rejects "+-5" and a lone "-", and proves that
    // text is not empty before front() is read below.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars reads a minus sign itself (and so reaches the most negative value), never a plus.
    std::string_view parsed = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    // The end pointer must reach the end of the text, and a number beyond 64 bits arrives here as
    // an error. "+42" gives 42 and "-7" gives -7.
    if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
    return value;
}

} // namespace

std::string releaseVersionLabel(std::string_view version, std::int64_t build) {
    return "ORVANE " + std::string(version) + " (Build " + std::to_string(build) + ")";
}

ReleaseNotice::BundleVersion ReleaseNotice::bundleVersion(const BundleVersionInfo& info) {
    // Build 0 stands for an unreadable number: evaluateLaunch ignores it and releaseNotesURL adds
    // no fragment for it.
    return {info.shortVersionString.value_or(""), decimalInteger(info.bundleVersion.value_or("")).value_or(0)};
}

ReleaseNotice::ReleaseNotice(std::string version, std::int64_t build, platform::UserDefaults& defaults, platform::ProcessRunning& runner,
                             platform::RunLoop& loop)
    : version_(std::move(version)), build_(build), defaults_(defaults), runner_(runner), loop_(loop) {
    announcements_.push_back(isUpdated_.observe([this](const bool&) { objectWillChange.emit(); }));
    announcements_.push_back(availableVersion_.observe([this](const std::optional<std::string>&) { objectWillChange.emit(); }));
}

void ReleaseNotice::evaluateLaunch(bool hasUsedAppBefore) {
    if (build_ < 1) return;
    if (auto acknowledged = defaults_.integerValue(lastAcknowledgedBuildKey)) {
        // The same or a newer acknowledged build (an older program ran) stays as it is.
        isUpdated_.set(*acknowledged < build_);
    } else if (hasUsedAppBefore) {
        isUpdated_.set(true);
    } else {
        acknowledge();
    }
    // Notes are found by version text, not by build, so an updated build whose version has no
    // notes shows the notice without a launch offer.
    const WhatsNewNotes::Release* notes = isUpdated_.get() ? WhatsNewNotes::release(version_) : nullptr;
    announcesOnLaunch_ = notes && notes->announces;
}

void ReleaseNotice::acknowledge() {
    std::int64_t acknowledged = defaults_.integerValue(lastAcknowledgedBuildKey).value_or(0);
    // With 43 stored and build 42 running, 43 is kept, so going back to an older build does not
    // bring the notice up again for 43.
    defaults_.set(lastAcknowledgedBuildKey, std::max(acknowledged, build_));
    isUpdated_.set(false);
    announcesOnLaunch_ = false;
}

std::string ReleaseNotice::releaseNotesURL(std::int64_t build) {
    // The build checks the configured page: an https address without query or fragment.
    static const std::string page = buildinfo::changelogURL;
    if (build < 1) return page;
    return page + "#build-" + std::to_string(build);
}

void ReleaseNotice::openReleaseNotes(std::function<void()> opened) {
    platform::openWithDefaultApplication(runner_, loop_, releaseNotesURL(build_),
                                         [opened = std::move(opened)](bool) {
                                             // The opener's success flag is ignored: the callback
                                             // runs after a failure too.
                                             if (opened) opened();
                                         });
}

} // namespace orvane
