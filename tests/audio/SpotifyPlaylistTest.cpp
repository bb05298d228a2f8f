/*
 * Pins which texts count as a Spotify playlist and what a failure to control Spotify says to the
 * user. Accepted spellings must all yield the same bare id, from which the web link and the URI
 * are built again. The tests work on plain values, so they need no running Spotify and no fixed
 * order.
 */
#include "audio/SpotifyControlError.h"
#include "audio/SpotifyPlaylist.h"
#include "model/sound/SpotifySoundSettings.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace spotify_playlist_test {

using namespace orvane;

namespace {
const std::string ID = "37i9dQZF1DXcBWIGoYBM5M";
} // namespace

// An intl- segment may stand before /playlist/ but not after it, doubled and trailing slashes are
// tolerated, and upper-case schemes are refused. The id must be exactly 22 letters or digits:
// ID.substr(1) has 21 characters, ID + "x" has 23, and the variants with _ and - keep 22 but use
// refused characters.
TEST(SpotifyPlaylistParse, AcceptedAndRefused) {
    const std::pair<std::string, bool> cases[] = {
        {"spotify:playlist:" + ID, true},
        {"  spotify:playlist:" + ID + "\n", true},
        {"https://open.spotify.com/playlist/" + ID, true},
        {"https://open.spotify.com/playlist/" + ID + "?si=abc123", true},
        {"https://open.spotify.com/playlist/" + ID + "/", true},
        {"https://open.spotify.com/playlist//" + ID, true},
        {"https://open.spotify.com/intl-de/playlist/" + ID, true},
        {"https://open.spotify.com/intl-pt-BR/playlist/" + ID + "#x", true},
        {"https://open.spotify.com/playlist/intl-de/" + ID, false},
        {"http://open.spotify.com/playlist/" + ID, false},
        {"HTTPS://open.spotify.com/playlist/" + ID, false},
        {"https://open.spotify.com:443/playlist/" + ID, false},
        {"https://me@open.spotify.com/playlist/" + ID, false},
        {"https://spotify.com/playlist/" + ID, false},
        {"https://open.spotify.com/album/" + ID, false},
        {"https://open.spotify.com/track/" + ID, false},
        {"https://open.spotify.com/playlist/" + ID + "/tracks", false},
        {"spotify:album:" + ID, false},
        {"SPOTIFY:PLAYLIST:" + ID, false},
        {"spotify:playlist:" + ID.substr(1), false},
        {"spotify:playlist:" + ID + "x", false},
        {"spotify:playlist:37i9dQZF1DXcBWIGoYBM_M", false},
        {"spotify:playlist:37i9dQZF1DXcBWIGoYBM-M", false},
        {"", false},
    };
    for (const auto& [text, ok] : cases) {
        auto playlist = SpotifyPlaylist::parse(text);
        EXPECT_EQ(playlist.has_value(), ok) << text;
        // A refused text has no value, so the id is compared only behind this guard; a wrong
        // refusal was already reported above.
        if (playlist) {
            EXPECT_EQ(playlist->id, ID) << text;
        }
    }
}

TEST(SpotifyPlaylistParse, StoredLinkParsesBackAndSettingsCompareAsText) {
    SpotifyPlaylist p{ID};
    EXPECT_EQ(p.webLink(), "https://open.spotify.com/playlist/" + ID);
    EXPECT_EQ(p.uri(), "spotify:playlist:" + ID);
    EXPECT_EQ(SpotifyPlaylist::parse(p.webLink()), p);
    // Both values name the same playlist, yet they differ: settings compare the stored text, not
    // the parsed id.
    EXPECT_NE((SpotifySoundSettings{p.webLink(), true}), (SpotifySoundSettings{p.uri(), true}));
}

TEST(SpotifyControlError, Descriptions) {
    const std::pair<SpotifyControlError::Code, const char*> cases[] = {
        {SpotifyControlError::missingApp, "Install the Spotify app and sign in to use this source."},
        {SpotifyControlError::denied, "ORVANE could not control Spotify: the session bus refused access."},
        {SpotifyControlError::failed, "Spotify could not be controlled. Open Spotify and try again."},
        {SpotifyControlError::timedOut, "Spotify did not respond. Open Spotify and try again."},
        {SpotifyControlError::didNotStart, "Spotify did not start playback. Check the playlist and your Spotify account."},
    };
    // Five distinct codes must stay five entries; two errors that compared equal would collapse
    // into one and make the size 4.
    std::unordered_set<SpotifyControlError> seen;
    for (const auto& [code, text] : cases) {
        SpotifyControlError error(code);
        EXPECT_EQ(error.description(), text);
        EXPECT_STREQ(error.what(), text);
        seen.insert(error);
    }
    EXPECT_EQ(seen.size(), 5u);
}

} // namespace spotify_playlist_test
