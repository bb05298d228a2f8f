// The pure rules of the embedded YouTube player: the page it writes, how it reads the page's
// messages, its error sentences and its link to YouTube.

#include "audio/YouTubeEmbeddedPlayer.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/URLComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvane {

namespace {

// Seconds become whole numbers for the page and for the link's "t"; YouTube reads them as 32-bit
// numbers, and a stored position could hold any finite value.
constexpr std::int64_t maximumWholeSeconds = std::numeric_limits<std::int32_t>::max();

// Truncates toward zero, so 754.9 gives 754. NaN, infinities, zero and negative values give 0. The
// limit is applied while the value is still a double, because casting a double that does not fit
// the integer type is undefined; 1e12 therefore gives 2147483647.
std::int64_t wholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return static_cast<std::int64_t>(std::min(std::trunc(seconds), double(maximumWholeSeconds)));
}

// A number of the page as a whole number, or none when it is not a finite number within range.
std::optional<std::int64_t> wholeNumber(const Json& value) {
    // Integers are handled apart from floats because a double holds whole numbers exactly only up
    // to 2^53. An unsigned value above the signed maximum must be refused before it is read as
    // signed, or it could come out negative.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (!value.is_number_float()) return std::nullopt;
    double number = value.get<double>();
    // 2^63 itself is out of range; everything below it converts exactly after truncation.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(number));
}

// Accepts 1 to 128 letters, digits, hyphens and underscores. None of these can close a string or a
// tag in the page. The ranges are spelled out so that the result does not depend on the locale.
bool isPlaylistID(std::string_view id) {
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Reads an optional flag without ever rejecting the message: a missing key, a string or null
// counts as false, and a number counts as true unless it is 0.
bool flag(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return false;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number()) return found->get<double>() != 0;
    return false;
}

// Percent-encodes each byte outside the unreserved set of URLs, so a space becomes %20 and the two
// UTF-8 bytes of "é" become %C3%A9. The loop variable must be unsigned: with a signed char, a byte
// above 0x7F would shift to a negative index into the hex digits.
std::string queryEscaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Stops in the middle of a script statement: the configuration JSON that follows is read as a
// JavaScript object literal, and the next piece begins with the semicolon that ends it.
constexpr std::string_view pageHead = R"page(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#player { position: absolute; inset: 0; width: 100%; height: 100%; }
</style>
</head>
<body>
<div id="player"></div>
<script>
const config = )page";

// The page never starts playing by itself: the program plays it once it reported ready.
constexpr std::string_view pageTailBeforeHost = R"page(;
const post = m => window.webkit.messageHandlers.orvane.postMessage(Object.assign({token: config.token}, m));
let player = null;
let lastState = -1;
function orvaneProgress() {
  try {
    const data = player.getVideoData() || {};
    const list = config.list ? (player.getPlaylist() || []) : [];
    const index = config.list ? Math.max(player.getPlaylistIndex() || 0, 0) : 0;
    const ended = lastState === 0 && (!config.list || index >= list.length - 1);
    return {video: data.video_id || '', seconds: player.getCurrentTime() || 0, index: index, live: !!data.isLive, ended: ended};
  } catch (e) {
    return null;
  }
}
function report() { const value = orvaneProgress(); if (value) post(Object.assign({event: 'progress'}, value)); }
function onYouTubeIframeAPIReady() {
  const vars = {playsinline: 1, rel: 0, controls: 1, enablejsapi: 1, origin: config.origin, start: config.seconds};
  if (config.list) { vars.list = config.list; vars.listType = 'playlist'; if (config.index) vars.index = config.index; }
  const options = {
    host: ')page";

// Begins by closing the quote around the host. In onStateChange the order matters: lastState is
// set first because orvaneProgress reads it, and the position is posted before the state, so the
// owner has the final position when it learns of the end or pause. With a list of 5 videos, state
// 0 at index 4 reports ended as true, at index 3 as false.
constexpr std::string_view pageTailBeforeScript = R"page(',
    width: '100%',
    height: '100%',
    playerVars: vars,
    events: {
      onReady: () => { player.setVolume(config.volume); post({event: 'ready'}); setInterval(report, 1000); },
      onStateChange: e => { lastState = e.data; if (e.data === 0 || e.data === 2) report(); post({event: 'state', state: e.data}); },
      onError: e => post({event: 'error', code: e.data})
    }
  };
  if (config.video) options.videoId = config.video;
  player = new YT.Player('player', options);
}
</script>
<script src=")page";

// If the API script cannot load, the player's own onError never exists, so the tag's onerror posts
// the code "network" itself, which errorText turns into the connection message. It can call post
// because the earlier script block has already run.
constexpr std::string_view pageEnd = R"page(" onerror="post({event: 'error', code: 'network'})"></script>
</body>
</html>
)page";

} // namespace

// Serialises the configuration for pasting into a script element. A failure to serialise gives
// none instead of an exception, so a caller must be ready to have no page.
std::optional<std::string> YouTubePageConfiguration::scriptJSON() const {
    Json object{{"token", token}, {"origin", origin}, {"video", video}, {"list", list},
                {"index", index}, {"seconds", seconds}, {"volume", volume}};
    std::string text;
    try {
        text = platform::json::dump(object);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // These characters appear only inside strings, where an escape means the same character.
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') safe += "\\u003c";
        else if (c == '>') safe += "\\u003e";
        else if (c == '&') safe += "\\u0026";
        else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // U+2028 and U+2029 are the UTF-8 bytes E2 80 A8 and E2 80 A9. Older JavaScript
            // engines take them for line ends, which would break a string literal, although JSON
            // allows them unescaped.
            safe += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // Together with the loop's own increment this passes all three bytes of the character.
            i += 2;
        } else {
            safe += c;
        }
    }
    return safe;
}

// Turns a level of 0 to 1 into the player's 0 to 100, rounding to the nearest: 0.456 gives 46.
// Levels above 1 give 100; negative ones and NaN give 0.
int YouTubeEmbeddedPlayer::volumePercent(double level) {
    if (!std::isfinite(level) || level < 0) return 0;
    return static_cast<int>(std::lround(std::min(level, 1.0) * 100));
}

std::optional<YouTubePageConfiguration> YouTubeEmbeddedPlayer::pageConfiguration(
    const YouTubeLink& link, const std::optional<YouTubeProgress>& progress, double level, std::string token) {
    // The stored link was checked when it was parsed; it is checked again here because its ids
    // are written into the page.
    if (link.videoID && !YouTubeLink::isValidVideoID(*link.videoID)) return std::nullopt;
    if (link.playlistID && !isPlaylistID(*link.playlistID)) return std::nullopt;
    // A link needs a video, a playlist or both; with neither the page would have nothing to play.
    if (!link.videoID && !link.playlistID) return std::nullopt;

    YouTubePageConfiguration config;
    config.token = std::move(token);
    // A web origin has no trailing slash, so this relies on baseURL being the origin plus exactly
    // one character.
    config.origin = std::string(baseURL.substr(0, baseURL.size() - 1));
    config.list = link.playlistID.value_or("");
    config.volume = volumePercent(level);
    std::optional<YouTubeProgress> usable = progress ? std::optional(progress->cleaned()) : std::nullopt;
    // A finished video starts over from the link's own start, and a live stream has no position to
    // return to.
    if (usable && (usable->ended || usable->isLive)) usable.reset();
    // A usable position wins over the link's start time even when it is 0. For a link that starts
    // at 90 seconds, a position of 12.7 loads at 12, while an ended one is dropped above and loads
    // at 90.
    if (usable) {
        config.video = !usable->videoID.empty() ? usable->videoID : link.videoID.value_or("");
        config.index = usable->playlistIndex;
        config.seconds = wholeSeconds(usable->seconds);
    } else {
        config.video = link.videoID.value_or("");
        config.index = 0;
        config.seconds = std::clamp<std::int64_t>(link.startSeconds, 0, maximumWholeSeconds);
    }
    return config;
}

// Joins the pieces in the one order that forms a valid page. The JSON is inserted as it stands, so
// it must already be escaped as scriptJSON does. The 3000 only reserves room; a longer page still
// fits.
std::string YouTubeEmbeddedPlayer::pageText(std::string_view configurationJSON) {
    std::string page;
    page.reserve(pageHead.size() + configurationJSON.size() + 3000);
    page += pageHead;
    page += configurationJSON;
    page += pageTailBeforeHost;
    page += embedHost;
    page += pageTailBeforeScript;
    page += apiScriptURL;
    page += pageEnd;
    return page;
}

// Video and seconds are essential: without a valid id and a finite number there is no position.
// The rest falls back to defaults, so a missing or unreadable index becomes 0 and does not lose
// the position. Negative values are raised to 0.
std::optional<YouTubeProgress> YouTubeEmbeddedPlayer::parseProgress(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto video = value.find("video");
    auto seconds = value.find("seconds");
    if (video == value.end() || !video->is_string() || !YouTubeLink::isValidVideoID(video->get_ref<const std::string&>()))
        return std::nullopt;
    if (seconds == value.end() || !seconds->is_number()) return std::nullopt;
    double position = seconds->get<double>();
    if (!std::isfinite(position)) return std::nullopt;
    std::int64_t index = 0;
    if (auto found = value.find("index"); found != value.end())
        index = wholeNumber(*found).value_or(0);
    YouTubeProgress progress;
    progress.videoID = video->get<std::string>();
    progress.playlistIndex = std::max<std::int64_t>(index, 0);
    progress.seconds = position >= 0 ? position : 0;
    progress.isLive = flag(value, "live");
    progress.ended = flag(value, "ended");
    return progress;
}

// The token is compared before anything else is read, so a message with a different token is
// dropped however well formed it is, and without a token every message is. Unknown events and
// incomplete ones also give none.
std::optional<YouTubePlayerEvent> YouTubeEmbeddedPlayer::parseMessage(const Json& body,
                                                                      const std::optional<std::string>& token) {
    if (!body.is_object() || !token) return std::nullopt;
    auto sent = body.find("token");
    if (sent == body.end() || !sent->is_string() || sent->get_ref<const std::string&>() != *token) return std::nullopt;
    auto event = body.find("event");
    if (event == body.end() || !event->is_string()) return std::nullopt;
    const std::string& name = event->get_ref<const std::string&>();
    if (name == "ready") return YouTubePlayerEvent::ready();
    if (name == "state") {
        auto state = body.find("state");
        if (state == body.end()) return std::nullopt;
        auto raw = wholeNumber(*state);
        if (!raw) return std::nullopt;
        auto known = youTubePlayerState(*raw);
        if (!known) return std::nullopt;
        return YouTubePlayerEvent::changed(*known);
    }
    if (name == "progress") {
        // The whole body is passed because the page merges the position's fields into the same
        // object as the token and event.
        auto progress = parseProgress(body);
        if (!progress) return std::nullopt;
        return YouTubePlayerEvent::reported(*progress);
    }
    if (name == "error") {
        auto code = body.find("code");
        // A missing code still reports a failure, with the general sentence, so the user is not
        // left waiting.
        return YouTubePlayerEvent::failed(errorText(code == body.end() ? nullptr : &*code));
    }
    return std::nullopt;
}

std::string YouTubeEmbeddedPlayer::errorText(const Json* code) {
    if (code && code->is_string() && code->get_ref<const std::string&>() == "network")
        return "YouTube could not be reached. Check your connection and try again.";
    // Any code that is not a number in range becomes -1, which has no case of its own and so
    // reaches the default sentence.
    std::optional<std::int64_t> number = code ? wholeNumber(*code) : std::nullopt;
    switch (number.value_or(-1)) {
    case 2: return "YouTube did not accept this link. Check it and try again.";
    case 5: return "This video cannot be played here. Open it on YouTube instead.";
    case 100: return "This video is unavailable or private. Choose another link.";
    case 101:
    case 150:
        return "This video can only be played on YouTube, or it is unavailable. Choose another video or open it on "
               "YouTube.";
    case 152:
    case 153: return "YouTube rejected the embedded player. Open the video on YouTube instead.";
    default: return "YouTube could not play this link. Try again or open it on YouTube.";
    }
}

// Rebuilds the link's watch address around the last position. The old "v" and "t" are removed
// first so that neither appears twice, and other items such as "list" stay. If the address holds
// list=PL1 and v=A, and the last position is video B at 75.9 seconds, the query becomes
// list=PL1&v=B&t=75. A live video gets no "t".
std::optional<std::string> YouTubeEmbeddedPlayer::youTubePageURL(const std::optional<YouTubeLink>& link,
                                                                 const std::optional<YouTubeProgress>& lastProgress) {
    if (!link) return std::nullopt;
    auto watch = platform::URLComponents::parse(link->watchURL());
    if (!watch || !watch->scheme || !watch->host) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& item : watch->queryItems())
        if (item.name != "v" && item.name != "t") items.emplace_back(item.name, item.value.value_or(""));
    std::string path = watch->path;
    if (lastProgress && YouTubeLink::isValidVideoID(lastProgress->videoID)) {
        items.emplace_back("v", lastProgress->videoID);
        if (!lastProgress->isLive) items.emplace_back("t", std::to_string(wholeSeconds(lastProgress->seconds)));
        path = "/watch";
    } else if (link->videoID) {
        items.emplace_back("v", *link->videoID);
    }
    std::string url = *watch->scheme + "://" + *watch->host + path;
    for (std::size_t i = 0; i < items.size(); ++i)
        url += (i == 0 ? "?" : "&") + queryEscaped(items[i].first) + "=" + queryEscaped(items[i].second);
    return url;
}

} // namespace orvane
