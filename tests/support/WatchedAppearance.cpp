// Compiled into every test program that draws views (not archived, so that it registers before
// main runs): the application's appearance is one more setting each test must leave as it found.

#include "platform/ui/ApplicationAppearance.h"
#include "support/ProcessSettings.h"

namespace {

std::string nameOf(orvane::platform::ui::ColorScheme scheme) {
    return scheme == orvane::platform::ui::ColorScheme::dark ? "dark" : "light";
}

const bool watched = (orvane::testing::watchProcessSetting("the application appearance",
                                                           [] {
                                                               auto& shared = orvane::platform::ui::ApplicationAppearance::shared();
                                                               auto set = shared.appearance();
                                                               return (set ? nameOf(*set) : "none") + ", desktop " +
                                                                      nameOf(shared.desktopColorScheme());
                                                           }),
                      true);

} // namespace
