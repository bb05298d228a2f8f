#include "platform/display/LaunchActivation.h"
#include "platform/system/HandedOverRequest.h"
#include "platform/system/RequestLine.h"

#include <gtest/gtest.h>

using orvane::platform::display::LaunchActivation;
using orvane::platform::system::HandedOverRequest;
using orvane::platform::system::RequestLine;

// A later start's line carries what the desktop handed it, whatever bytes those are; the lines
// earlier starts send still ask what they asked; and the time a startup id names is read.
TEST(HandedOverRequest, CarriesTheStartsActivationAndReadsEarlierLines) {
    struct Case {
        const char* line;
        HandedOverRequest read;
    };
    const std::vector<Case> cases{
        {"quick-focus", {"quick-focus", "", ""}},
        {"show-quick-focus", {"show-quick-focus", "", ""}},
        {"quick-focus startup-id=kde%3Bhost_TIME42 activation-token=a%20b%25", {"quick-focus", "kde;host_TIME42", "a b%"}},
        {"quick-focus colour=green startup-id=x", {"quick-focus", "x", ""}},
        {"quick-focus startup-id=%4", {"quick-focus", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HandedOverRequest::parse(c.line), c.read);
    }
    HandedOverRequest odd{"quick-focus", "gnome-shell/Terminal 7\n\xc3\xa9_TIME99", "tok\"en"};
    EXPECT_EQ(HandedOverRequest::parse(odd.line(RequestLine::longestRequest - 1)), odd);
    // Too long for a line, the fields stay behind and the command still goes.
    HandedOverRequest long_{"quick-focus", std::string(300, 'x'), "token"};
    EXPECT_EQ(HandedOverRequest::parse(long_.line(RequestLine::longestRequest - 1)), (HandedOverRequest{"quick-focus", "", "token"}));

    for (auto [id, time] : std::vector<std::pair<const char*, std::optional<std::uint32_t>>>{
             {"host;1680000000;123;4567_TIME12345", 12345u}, {"gnome-shell-1-host-orvane-0_TIME4294967295", 4294967295u},
             {"_TIME0", std::nullopt}, {"no time", std::nullopt}, {"x_TIME12a", std::nullopt}, {"x_TIME", std::nullopt},
             {"x_TIME99999999999", std::nullopt}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ((LaunchActivation{id, ""}.time()), time);
    }
}
