/*
 * Recognises YouTube links and reduces them to a video id, a playlist id and a start time, from
 * which watchURL() builds one uniform link. parse() checks length, scheme and host first, then
 * lets the path decide where the video id comes from, and last reads the playlist and start time
 * from the query. A failed check on the address or an id gives no link at all, whereas an
 * unreadable start time merely becomes 0.
 */
#include "model/sound/YouTubeLink.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/URLComponents.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace orvane {

namespace {
// Must also be listed in siteHosts, or parse() would refuse the links that watchURL() builds.
constexpr std::string_view webHost = "www.youtube.com";
constexpr std::array<std::string_view, 4> siteHosts{"youtube.com", "www.youtube.com", "m.youtube.com", "music.youtube.com"};
constexpr std::array<std::string_view, 2> shortLinkHosts{"youtu.be", "www.youtu.be"};
constexpr std::size_t maximumLinkCharacters = 2048;

bool isIDCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isValidPlaylistID(std::string_view text) {
    return text.size() >= 2 && text.size() <= 128 && std::all_of(text.begin(), text.end(), isIDCharacter);
}

// Changes ASCII letters only and does not depend on the locale; other bytes pass through
// untouched.
std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Empty pieces are dropped, so "/watch", "/watch/" and "//watch" all give the single piece
// "watch". An empty path gives no pieces.
std::vector<std::string> pathComponents(const std::string& path) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The value of the first query item named `key`; an item without a value counts as missing.
std::optional<std::string> queryValue(const std::vector<platform::URLQueryItem>& items, std::string_view key) {
    for (const auto& item : items)
        if (item.name == key) return item.value;
    return std::nullopt;
}

// The whole text must be one number that fits in 64 bits. from_chars takes a leading minus but no
// plus, which is why parseStartTime() strips the sign and puts back only a minus.
std::optional<std::int64_t> parseInt64(std::string_view digits) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}
} // namespace

bool YouTubeLink::isValidVideoID(std::string_view text) {
    return text.size() == 11 && std::all_of(text.begin(), text.end(), isIDCharacter);
}

std::int64_t YouTubeLink::parseStartTime(std::string_view text) {
    // A plain decimal number, with an optional sign, counts as seconds.
    if (!text.empty()) {
        std::string_view digits = text;
        bool negative = false;
        if (digits.front() == '+' || digits.front() == '-') {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (allDigits) {
            // Parsing with the sign keeps -9223372036854775808 within range.
            std::string signedText = (negative ? "-" : "") + std::string(digits);
            // A negative number is readable but held at 0, so "-5" starts at the beginning;
            // "700000" is held at 604800.
            if (auto value = parseInt64(signedText)) return std::clamp<std::int64_t>(*value, 0, maximumStartSeconds);
        }
    }

    // Otherwise runs of digits, each closed by a unit: "1h2m3s".
    std::string lower = asciiLowercased(text);
    // Holds the digits seen since the last unit. For "1h2m3s" the total goes 3600, 3720, 3723.
    std::string run;
    std::int64_t total = 0;
    for (char c : lower) {
        if (c >= '0' && c <= '9') {
            run.push_back(c);
            continue;
        }
        auto amount = run.empty() ? std::nullopt : parseInt64(run);
        // A unit without digits before it, or a run too large for 64 bits, makes the whole text 0,
        // even after readable parts: "1hm" gives 0, not 3600.
        if (!amount) return 0;
        std::int64_t unit = c == 'h' ? 3600 : c == 'm' ? 60 : c == 's' ? 1 : 0;
        if (unit == 0) return 0;
        // The amount is cut before it is multiplied, so the product is at most 604800 * 3600 =
        // 2177280000; multiplying first could overflow.
        total += std::min(*amount, maximumStartSeconds) * unit;
        // The total never shrinks, so holding it at the limit early gives the same answer and
        // keeps the sum from overflowing however many runs the text holds.
        total = std::min(total, maximumStartSeconds);
        run.clear();
    }
    return std::clamp<std::int64_t>(total, 0, maximumStartSeconds);
}

std::optional<YouTubeLink> YouTubeLink::parse(std::string_view text) {
    std::string trimmed = platform::text::trimmed(text);
    // A text never has more characters than bytes, so the cheap byte count settles ordinary links.
    // Only longer ones are counted by character, and a link with many multi-byte characters may
    // still fit.
    if (trimmed.size() > maximumLinkCharacters && platform::text::characterCount(trimmed) > maximumLinkCharacters)
        return std::nullopt;
    auto url = platform::URLComponents::parse(trimmed);
    if (!url) return std::nullopt;

    std::string scheme = asciiLowercased(url->scheme.value_or(""));
    if (scheme != "https" && scheme != "http") return std::nullopt;
    // Any explicit port is refused, even the scheme's usual one, as is a user name or password.
    if (url->user || url->password || url->port) return std::nullopt;
    if (!url->host) return std::nullopt;
    std::string host = asciiLowercased(*url->host);
    bool shortLink = contains(shortLinkHosts, host);
    // The complete host has to match a list entry, so other subdomains and longer names that
    // merely contain one are refused.
    if (!shortLink && !contains(siteHosts, host)) return std::nullopt;

    std::vector<std::string> path = pathComponents(url->percentDecodedPath());
    std::vector<platform::URLQueryItem> query = url->queryItems();

    std::optional<std::string> video;
    if (shortLink) {
        // On a short-link host the single path piece is itself the video id.
        if (path.size() != 1) return std::nullopt;
        video = path[0];
    } else if (path.size() == 1 && path[0] == "watch") {
        video = queryValue(query, "v");
    } else if (path.size() == 1 && path[0] == "playlist") {
        // A playlist page plays the list; its v item is not read.
    } else if (path.size() == 2 && (path[0] == "shorts" || path[0] == "live" || path[0] == "embed")) {
        video = path[1];
    } else {
        return std::nullopt;
    }

    // Read for every accepted path, so a video link can carry its playlist along, and "/watch"
    // with only a list becomes a plain playlist link.
    std::optional<std::string> playlist = queryValue(query, "list");
    // An id that is present but malformed refuses the whole link, even when the other id is good.
    if (video && !isValidVideoID(*video)) return std::nullopt;
    if (playlist && !isValidPlaylistID(*playlist)) return std::nullopt;
    // Keeps the rule that a parsed link has an id: "/watch" with neither v nor list ends here.
    if (!video && !playlist) return std::nullopt;

    std::optional<std::string> start = queryValue(query, "t");
    // start counts only when t is missing; a t that cannot be read gives 0 and does not fall back
    // to start.
    if (!start) start = queryValue(query, "start");
    return YouTubeLink{video, playlist, parseStartTime(start.value_or("0"))};
}

// The ids are joined without escaping, which relies on the character set that parse() enforces; a
// link filled in by hand must keep to it. The start is written as plain seconds, 3723 as "t=3723",
// which parse() reads back to the same value.
std::string YouTubeLink::watchURL() const {
    std::string url = "https://" + std::string(webHost) + "/" + (videoID ? "watch" : "playlist");
    std::vector<std::string> items;
    if (videoID) items.push_back("v=" + *videoID);
    if (playlistID) items.push_back("list=" + *playlistID);
    if (startSeconds > 0) items.push_back("t=" + std::to_string(startSeconds));
    for (std::size_t i = 0; i < items.size(); ++i) url += (i == 0 ? "?" : "&") + items[i];
    return url;
}

} // namespace orvane
