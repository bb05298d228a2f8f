/*
 * Converts the YouTube sound settings and their resume checkpoint to and from JSON, and bounds
 * sound levels. Reading repairs in stages: the link is parsed and rewritten, the levels are
 * clamped, the checkpoint is decoded strictly and then cleaned, and last it is checked against the
 * link. Writing emits the fields as they stand, so the repairs belong to the way in.
 */
#include "model/sound/YouTubeSoundSettings.h"

#include "model/sound/YouTubeLink.h"
#include "platform/foundation/Json.h"

#include <cmath>

namespace orvane {

using platform::json::DecodingError;
using platform::json::ObjectReader;
using platform::json::ObjectWriter;

// The finite test is needed because NaN fails both comparisons and would be returned unchanged. It
// also sends positive infinity to 0 rather than 1, while a finite 1.7 becomes 1.
double clampedSoundLevel(double level) {
    if (!std::isfinite(level) || level < 0) return 0;
    return level > 1 ? 1 : level;
}

namespace {
std::map<std::string, double> clampedLevels(std::map<std::string, double> levels) {
    for (auto& [output, level] : levels) level = clampedSoundLevel(level);
    return levels;
}
} // namespace

YouTubeProgress YouTubeProgress::fromJSON(const Json& json) {
    ObjectReader r(json, "YouTubeProgress");
    YouTubeProgress p;
    p.videoID = r.required<std::string>("videoID");
    p.playlistIndex = r.required<std::int64_t>("playlistIndex");
    p.seconds = r.required<double>("seconds");
    p.isLive = r.required<bool>("isLive");
    p.ended = r.required<bool>("ended");
    return p;
}

Json YouTubeProgress::toJSON() const {
    return ObjectWriter("YouTubeProgress")
        .set("videoID", videoID)
        .set("playlistIndex", playlistIndex)
        .set("seconds", seconds)
        .set("isLive", isLive)
        .set("ended", ended)
        .take();
}

YouTubeProgress YouTubeProgress::cleaned() const {
    YouTubeProgress p = *this;
    if (!YouTubeLink::isValidVideoID(p.videoID)) p.videoID.clear();
    if (p.playlistIndex < 0) p.playlistIndex = 0;
    if (!std::isfinite(p.seconds) || p.seconds < 0) p.seconds = 0;
    return p;
}

YouTubeSoundSettings YouTubeSoundSettings::fromJSON(const Json& json) {
    ObjectReader r(json, "YouTubeSoundSettings");
    YouTubeSoundSettings s;
    auto link = YouTubeLink::parse(r.value<std::string>("link", ""));
    s.link = link ? link->watchURL() : std::string();
    s.hasConsented = r.value<bool>("hasConsented", false);
    s.levelsByOutput = clampedLevels(r.value<std::map<std::string, double>>("levelsByOutput", {}));
    // A broken checkpoint costs only the checkpoint, never the settings around it.
    if (const Json* progress = r.find("progress")) {
        // Only the checkpoint is decoded inside the try, so a decoding error from the fields above
        // still reaches the caller.
        try {
            s.progress = YouTubeProgress::fromJSON(*progress).cleaned();
        } catch (const DecodingError&) {
            s.progress.reset();
        }
    }
    // Has to run after the checkpoint is read, or one could survive beside a link that failed to
    // parse.
    if (s.link.empty()) s.progress.reset();
    return s;
}

Json YouTubeSoundSettings::toJSON() const {
    return ObjectWriter("YouTubeSoundSettings")
        .set("link", link)
        .set("hasConsented", hasConsented)
        .set("levelsByOutput", levelsByOutput)
        .setOptional("progress", progress)
        .take();
}

double YouTubeSoundSettings::level(const std::optional<std::string>& outputID) const {
    if (!outputID) return 0;
    auto it = levelsByOutput.find(*outputID);
    // Clamped again because the map is a public field that can be filled without fromJSON.
    return it == levelsByOutput.end() ? 0 : clampedSoundLevel(it->second);
}

} // namespace orvane
