#pragma once

// The line a later start of the program sends to the copy that runs (SingleInstanceLock::listen).

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::platform::system {

// What the bytes a caller has sent so far say.
struct RequestLine {
    enum class State {
        waiting,  // no whole line yet: more may come
        ended,    // `request` is the line, without its end; what follows it is not read
        refused,  // longer than any request: no start of the program sends it
    };
    State state = State::waiting;
    std::string request;

    // Longer requests are refused, however the line arrives: at once or a few bytes at a time.
    static constexpr std::size_t longestRequest = 256;

    static RequestLine in(std::string_view received) {
        const std::size_t end = received.find('\n');
        if (end != std::string_view::npos && end <= longestRequest) return {State::ended, std::string(received.substr(0, end))};
        if (end != std::string_view::npos || received.size() > longestRequest) return {State::refused, {}};
        return {};
    }
};

} // namespace orvane::platform::system
