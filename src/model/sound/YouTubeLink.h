#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A YouTube video or playlist link, with where to start. A parsed link has at least one id.
struct YouTubeLink {
    std::optional<std::string> videoID;
    std::optional<std::string> playlistID;
    std::int64_t startSeconds = 0;   // 0…604800

    bool operator==(const YouTubeLink&) const = default;

    static constexpr std::int64_t maximumStartSeconds = 604800;   // seven days

    // A link pasted by the user or stored earlier; nothing when it is not a YouTube link.
    static std::optional<YouTubeLink> parse(std::string_view text);
    // Exactly 11 bytes of ASCII letters, digits, "-" and "_".
    static bool isValidVideoID(std::string_view text);
    // "90", "1h2m3s", "2M" … as whole seconds in 0…604800; 0 for anything unreadable.
    static std::int64_t parseStartTime(std::string_view text);

    // The canonical link on YouTube's web host: "/watch" with v, list and t, or "/playlist" with
    // list and t; t only when the start is above 0.
    std::string watchURL() const;
};

} // namespace orvane
