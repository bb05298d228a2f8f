#include "ReaderProperties.h"

#include "platform/system/HandedOverRequest.h"
#include "platform/system/RequestLine.h"

#include <algorithm>
#include <cstdint>

namespace orvane::fuzz {

using platform::system::HandedOverRequest;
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
    // What the line asks, written again as a later start writes it, asks the same: the command,
    // and each field either kept whole or, where the line would grow too long, left out.
    if (fits) {
        const HandedOverRequest asked = HandedOverRequest::parse(whole.request);
        const std::string line = asked.line(RequestLine::longestRequest - 1);
        // The fields never make a line too long (the command alone is what the start asks).
        if ((line.size() >= RequestLine::longestRequest && line.size() > asked.command.size()) || line.find('\n') != std::string::npos)
            return "a request written too long: " + shown(line);
        const HandedOverRequest again = HandedOverRequest::parse(line);
        if (again.command != asked.command) return "the command read again otherwise: " + shown(again.command);
        if (!again.startupId.empty() && again.startupId != asked.startupId) return "the startup id read again otherwise: " + shown(again.startupId);
        if (!again.activationToken.empty() && again.activationToken != asked.activationToken)
            return "the activation token read again otherwise: " + shown(again.activationToken);
        if (asked.line(SIZE_MAX).size() < RequestLine::longestRequest && !(again == asked)) return "a request that fits read again otherwise";
    }
    // Any bytes as a startup id or a token reach the running copy as they were.
    const std::string value(bytes.substr(0, 64));
    const HandedOverRequest carried{"quick-focus", value, value};
    if (!(HandedOverRequest::parse(carried.line(1024)) == carried)) return "a startup id or token not carried as it was: " + shown(value);
    return std::nullopt;
}

} // namespace orvane::fuzz
