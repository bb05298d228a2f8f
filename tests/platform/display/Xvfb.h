#pragma once

#include <string>

namespace orvane::testing {

// A private X server for the tests of one executable, started on first use with Xvfb's
// -displayfd (it picks a free display and says which once it accepts connections), and ended
// when the process exits. Empty name when Xvfb cannot start.
class Xvfb {
public:
    static const std::string& displayName();
    static std::string whyUnavailable();
};

} // namespace orvane::testing
