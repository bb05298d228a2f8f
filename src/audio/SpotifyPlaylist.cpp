/*
 * Reads a playlist from pasted text, either a URI or a web player link, and writes it back in both
 * forms. Both kinds of input are reduced to a candidate id that must pass the same check. The
 * sentences for control errors are also kept here.
 */
#include "audio/SpotifyPlaylist.h"
#include "audio/SpotifyControlError.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/URLComponents.h"

#include <algorithm>
#include <vector>

namespace orvane {

namespace {
constexpr std::string_view uriPrefix = "spotify:playlist:";

bool isValidPlaylistID(std::string_view id) {
    return id.size() == 22 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

std::optional<std::string> webPlayerCandidate(const std::string& text) {
    auto url = platform::URLComponents::parse(text);
    if (!url) return std::nullopt;
    if (url->scheme != "https") return std::nullopt;
    if (url->host != SpotifyPlaylist::webPlayerHost) return std::nullopt;
    // A link with a user, password or port is refused. A query or fragment is not looked at, so it
    // does not prevent a match.
    if (url->user || url->password || url->port) return std::nullopt;

    std::vector<std::string> pieces;
    std::string path = url->percentDecodedPath();
    std::size_t start = 0;
    // Empty pieces are skipped: "/intl-de/playlist/X/" gives "intl-de", "playlist" and "X". At the
    // end of the path, `end` equals the size, and the step past it stops the loop.
    while (start <= path.size()) {
        std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // The web player's language segment ("intl-de") may lead the path.
    if (!pieces.empty() && pieces.front().starts_with("intl-")) pieces.erase(pieces.begin());
    // Exactly two pieces must remain, so a longer path is refused even if it contains a playlist.
    if (pieces.size() != 2 || pieces[0] != "playlist") return std::nullopt;
    return pieces[1];
}
} // namespace

std::optional<SpotifyPlaylist> SpotifyPlaylist::parse(std::string_view text) {
    std::string trimmed = platform::text::trimmed(text);
    std::optional<std::string> candidate;
    if (trimmed.starts_with(uriPrefix))
        candidate = trimmed.substr(uriPrefix.size());
    else
        candidate = webPlayerCandidate(trimmed);
    if (!candidate || !isValidPlaylistID(*candidate)) return std::nullopt;
    return SpotifyPlaylist{*candidate};
}

std::string SpotifyPlaylist::uri() const { return std::string(uriPrefix) + id; }

std::string SpotifyPlaylist::webLink() const { return "https://" + std::string(webPlayerHost) + "/playlist/" + id; }

std::string_view SpotifyControlError::description() const {
    switch (code_) {
    case missingApp: return "Install the Spotify app and sign in to use this source.";
    case denied: return "ORVANE could not control Spotify: the session bus refused access.";
    case failed: return "Spotify could not be controlled. Open Spotify and try again.";
    case timedOut: return "Spotify did not respond. Open Spotify and try again.";
    case didNotStart: return "Spotify did not start playback. Check the playlist and your Spotify account.";
    }
    return "Spotify could not be controlled. Open Spotify and try again.";
}

// description returns string literals in every branch, so the data ends with a null character. A
// text assembled at run time would break this.
const char* SpotifyControlError::what() const noexcept { return description().data(); }

} // namespace orvane
