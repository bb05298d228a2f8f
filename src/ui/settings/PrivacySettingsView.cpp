/*
 * Shows three fixed paragraphs, one block each, under a single heading, and adds a link to the
 * YouTube one. Nothing here reads a setting, so the wording is the same whether an integration is
 * on or off. The statements describe what other code keeps and sends, so a change in that
 * behaviour needs a matching change of text.
 */
#include "ui/settings/PrivacySettingsView.h"

#include "platform/ui/Link.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/settings/ProductPages.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

namespace {

// The compiler joins the adjacent pieces without adding anything between them, so each piece but
// the last ends in its own space; dropping one runs two words together.
constexpr char remindersAndSpotify[] =
    "Reminders access is optional. Only selected lists appear in ORVANE; explicitly marking a task complete updates "
    "Reminders. Disconnecting removes the task cache, pending changes and list-to-project links. Open counts of other "
    "lists are shown in Settings but not kept. Linked task titles remain in local session history until that history "
    "is erased. Spotify is controlled locally through the installed Spotify app. Its own sign-in and privacy settings "
    "apply. Task titles, playlist links and focus history are not sent to ORVANE services.";
// The two cases named here match the two sources in the Do Not Disturb settings: the ORVANE Focus
// Shortcut, or a pair the user picks.
constexpr char doNotDisturb[] =
    "When you turn it on, ORVANE runs the ORVANE Focus Shortcut you added, or the Shortcuts you chose, only when a "
    "session starts, pauses, resumes or ends. ORVANE reads the names of your Shortcuts to find them. It does not read "
    "or change what they do, and nothing is sent to ORVANE services.";
// The withdrawal sentence quotes the label "Allow YouTube playback", so the two have to be kept in
// step.
constexpr char youTube[] =
    "YouTube is controlled separately in Sound settings. Allowing playback shows YouTube\u2019s own embedded player "
    "above Pibbet. ORVANE keeps no YouTube cookies or sign-in between sessions; Google receives ordinary connection "
    "and playback information. Your projects and focus history are not sent. Turn off Allow YouTube playback to "
    "withdraw permission. This does not erase data Google already received.";

// Puts a heading, a paragraph and an optional extra view in the same row frame that settings cards
// use. Without an extra, the default empty View takes the third place.
View block(const char* heading, const char* paragraph, View extra = {}) {
    return SettingsSection::rowChrome(VStack(HorizontalAlignment::leading, 6, {
        Text(heading).font(OrvaneFont::semibold14()),
        Text(paragraph).font(OrvaneFont::regular13()).foreground(OrvanePalette::textSecondary()).fixedSize(false, true),
        extra,
    }));
}

} // namespace

View PrivacySettingsView::body() const {
    // The fragment is passed without "#", which the helper adds: the link ends in
    // "/privacy/#youtube-playback".
    View youTubeLink = Link("YouTube playback privacy", productWebPageURL("/privacy/", "youtube-playback")).font(OrvaneFont::regular13());
    return VStack(HorizontalAlignment::leading, 24, {
                                                        SettingsSection{"Optional integrations", std::nullopt, {},
                                                                        {
                                                                            block("Reminders and Spotify", remindersAndSpotify),
                                                                            block("Do Not Disturb", doNotDisturb),
                                                                            block("YouTube playback", youTube, youTubeLink),
                                                                        }},
                                                    })
        .font(OrvaneFont::regular13())
        .foreground(OrvanePalette::textPrimary());
}

} // namespace orvane
