#include "ReaderProperties.h"

#include "platform/system/RequestLine.h"

#include <algorithm>

namespace orvane::fuzz {

using platform::system::RequestLine;

Broken requestLineHolds(std::string_view bytes) {
    const RequestLine whole = RequestLine::in(bytes);
    const std::size_t end = bytes.find('\n');
    // A request is taken only once its line has ended, as it was sent, and no longer than any.
    const bool fits = end != std::string_view::npos && end <= RequestLine::longestRequest;
    if ((whole.state == RequestLine::State::ended) != fits) return "a line taken or left otherwise than its end and length say";
    if (fits && whole.request != bytes.substr(0, end)) return "the request is not the line as sent: " + shown(whole.request);
    const bool tooLong = !fits && (end != std::string_view::npos || bytes.size() > RequestLine::longestRequest);
    if ((whole.state == RequestLine::State::refused) != tooLong) return "a line refused otherwise than its length says";
    // However the bytes arrive, a few at a time or at once, what is read of them so far is
    // nothing yet, or what is read of them all. (Past twice the longest request the answer is
    // the same in any case.)
    for (std::size_t part = 0; part <= std::min(bytes.size(), 2 * RequestLine::longestRequest); ++part) {
        const RequestLine sofar = RequestLine::in(bytes.substr(0, part));
        if (sofar.state != RequestLine::State::waiting && (sofar.state != whole.state || sofar.request != whole.request))
            return "the first " + std::to_string(part) + " bytes read otherwise than all of them";
    }
    return std::nullopt;
}

} // namespace orvane::fuzz
