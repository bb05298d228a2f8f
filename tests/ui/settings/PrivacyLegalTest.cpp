// The privacy and legal pages: their links, as handed to the desktop, and paragraphs that wrap.

#include "TimerSettingsFixture.h"

#include "ProductLinks.h"
#include "ui/settings/LegalSettingsView.h"
#include "ui/settings/PrivacySettingsView.h"

#include <gtest/gtest.h>

namespace privacy_legal_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;

namespace {
using Links = TimerSettingsFixture;
// Checks that the links on the legal and privacy pages reach the desktop's opener with the right
// addresses, and that the privacy texts wrap when the page narrows. Taps go through the drawn
// views, and the fixture records each process request instead of the test reading the views' own
// data. Expected addresses are built from the same product constants, starting with this host.
const std::string host = productlinks::webHost;
} // namespace

TEST_F(Links, EachLinkOpensItsAddressWithTheDesktopsDefaultApplication) {
    auto legal = drive(LegalSettingsView{}, {480, 320});
    const std::string contact = "Contact " + std::string(productlinks::contactEmail);
    for (const std::string& title : {std::string("Privacy notice"), std::string("Legal notice"), contact}) legal->tap(legal->text(title));
    auto privacy = drive(PrivacySettingsView{}, {640, 900});
    privacy->tap(privacy->text("YouTube playback privacy"));

    // In the order of the taps, since the recorded targets are compared as a sequence.
    const std::vector<std::string> expected{host + "/privacy/", host + "/impressum/",
                                            "mailto:" + std::string(productlinks::contactEmail), host + "/privacy/#youtube-playback"};
    EXPECT_EQ(openedTargets(), expected);
    for (const auto& request : processes.requests) {
        // setsid starts the opener in a session of its own, and xdg-open picks the default
        // application.
        EXPECT_EQ(request.executable, "setsid");
        ASSERT_EQ(request.arguments.size(), 3u);
        EXPECT_EQ(request.arguments[1], "xdg-open");
    }
    // The contact's title and its address name the same mailbox.
    EXPECT_EQ(contact.substr(std::string("Contact ").size()), openedTargets()[2].substr(std::string("mailto:").size()));
}

TEST_F(Links, PrivacyParagraphsWrapAndAreNeverCut) {
    auto d = drive(PrivacySettingsView{}, {900, 1200});
    for (const char* heading : {"Reminders and Spotify", "Do Not Disturb", "YouTube playback"}) EXPECT_TRUE(d->text(heading)) << heading;
    auto paragraphs = [&] {
        // Taller than 30 means wrapped text, which leaves headings out. The search runs anew on
        // each call because heights change with the page's width.
        return d->findAll([](const Node& n) { return n.kind() == NodeKind::text && n.frame().height > 30; });
    };
    double wideHeight = 0;
    for (const auto& p : paragraphs()) wideHeight += p.frame().height;
    d->setSize({320, 1200});
    double narrowHeight = 0;
    ASSERT_EQ(paragraphs().size(), 3u);
    for (const auto& p : paragraphs()) {
        EXPECT_FALSE(p.isTruncated()) << p.text().substr(0, 30);
        EXPECT_LE(p.frame().maxX(), 320);
        narrowHeight += p.frame().height;
    }
    // The width falls from 900 to 320, so wrapped text needs well over twice the height.
    EXPECT_GT(narrowHeight, 2 * wideHeight);
}

} // namespace privacy_legal_test
