#pragma once

#include "platform/foundation/JsonFwd.h"

#include <cstdint>
#include <string>

namespace orvane {

// A position in a YouTube video or playlist: the resume checkpoint.
struct YouTubeProgress {
    std::string videoID;              // empty when unknown or not a valid id
    std::int64_t playlistIndex = 0;   // from 0; never negative once cleaned
    double seconds = 0;               // finite and not negative once cleaned
    bool isLive = false;
    bool ended = false;

    bool operator==(const YouTubeProgress&) const = default;

    // Requires all five keys with their JSON types; does not clean.
    static YouTubeProgress fromJSON(const Json& json);
    Json toJSON() const;

    // An invalid video id becomes empty, a negative index 0, and seconds that are negative or not
    // finite 0. Every position taken in goes through this.
    YouTubeProgress cleaned() const;
};

} // namespace orvane
