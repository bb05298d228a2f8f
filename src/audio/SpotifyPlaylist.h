#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A Spotify playlist by its 22-character id.
struct SpotifyPlaylist {
    std::string id;

    bool operator==(const SpotifyPlaylist&) const = default;

    static constexpr std::string_view webPlayerHost = "open.spotify.com";

    // A "spotify:playlist:" URI or the web player's https link; nothing for anything else.
    static std::optional<SpotifyPlaylist> parse(std::string_view text);

    // "spotify:playlist:" and the id, as the player sends it.
    std::string uri() const;
    // The web player's link, the form the settings store.
    std::string webLink() const;
};

} // namespace orvane
