#pragma once

// The three texts of a completion: the status line, and the notification's title and body.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

struct FocusCompletionCopy {
    std::string inlineStatus;
    std::string notificationTitle;
    std::string notificationBody;

    bool operator==(const FocusCompletionCopy&) const = default;

    // "Oak planted. Short Break is ready." as status and body, titled "Focus complete".
    static FocusCompletionCopy focusComplete(std::string_view treeName, std::string_view nextBreak);
    // "Reading complete"; "Reading finished after 4 focus rounds."
    static FocusCompletionCopy presetComplete(std::string_view presetName, std::int64_t roundCount);
    // "Focus 2 of 4 ready"; "Reading: Focus 2 of 4 is ready when you are."
    static FocusCompletionCopy nextFocusReady(std::string_view presetName, std::int64_t round, std::int64_t roundCount);
};

} // namespace orvane
