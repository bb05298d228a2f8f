/*
 * Holds the fixed texts of the settings pages: raw value, title, subtitle, search words and
 * grouping. Titles are for reading, raw values for identity; dashboardSettingsSectionFromString()
 * undoes toString() for the listed sections. searchTerms() joins the title and the keywords into
 * one list. A new section needs a case in each switch, an entry in the section list and a place in
 * a group.
 */
#include "ui/design/DashboardSettingsSection.h"

#include "platform/foundation/Text.h"

namespace orvane {

using Section = DashboardSettingsSection;

// The raw value is not the title: look is "look" here and "Wallpaper & look" in title(), so a
// title can be reworded without changing what dashboardSettingsSectionFromString() accepts.
std::string_view toString(Section section) {
    switch (section) {
    case Section::legal: return "legal";
    case Section::timer: return "timer";
    case Section::sound: return "sound";
    case Section::notifications: return "notifications";
    case Section::look: return "look";
    case Section::projects: return "projects";
    case Section::integrations: return "integrations";
    case Section::privacy: return "privacy";
    case Section::updates: return "updates";
    }
    // A value outside the enum's cases reads as timer, as it does in title() and searchKeywords();
    // subtitle() gives an empty text instead.
    return "timer";
}

std::optional<Section> dashboardSettingsSectionFromString(std::string_view text) {
    // The comparison is exact and case-sensitive, and a section left out of the list is never
    // found even when toString() knows it.
    for (Section section : allDashboardSettingsSections)
        if (toString(section) == text) return section;
    return std::nullopt;
}

std::string_view title(Section section) {
    switch (section) {
    case Section::legal: return "Legal & support";
    case Section::timer: return "Timer";
    case Section::sound: return "Sound";
    case Section::notifications: return "Notifications";
    case Section::look: return "Wallpaper & look";
    case Section::projects: return "Projects";
    case Section::integrations: return "Integrations";
    case Section::privacy: return "Privacy & data";
    case Section::updates: return "Updates";
    }
    return "Timer";
}

std::string_view subtitle(Section section) {
    switch (section) {
    case Section::legal: return "Terms, notices and how to reach support.";
    case Section::timer: return "Routines, durations and what happens between rounds.";
    case Section::sound: return "Background sound while you focus.";
    case Section::notifications: return "A gentle daily nudge to start a focus.";
    case Section::look: return "How your world appears on the desktop and in the app.";
    case Section::projects: return "Colors, folders and defaults for your projects.";
    case Section::integrations:
        return "Bring a task into your focus, or quiet your computer while you work. Projects and history stay on this computer.";
    case Section::privacy: return "What stays on this computer and what you choose to share.";
    case Section::updates: return "How ORVANE checks for new versions.";
    }
    return "";
}

// The lists are built on the first call and live until the program ends, so the returned reference
// stays valid and nothing is copied. Write new keywords in lower case: searchTerms() lowers the
// title but passes the keywords on unchanged.
const std::vector<std::string>& searchKeywords(Section section) {
    static const std::vector<std::string> legal{"terms", "support", "contact"};
    static const std::vector<std::string> timer{"routine", "preset", "duration", "break", "pomodoro", "automation", "auto start",
                                                "session complete", "chime", "repeat", "alert", "reset", "defaults"};
    static const std::vector<std::string> sound{"focus sound", "noise", "forest", "white", "pink", "brown",
                                                "youtube", "spotify", "music", "volume", "preview"};
    static const std::vector<std::string> notifications{"reminder", "daily", "weekday", "nudge", "notification"};
    static const std::vector<std::string> look{"appearance", "theme", "dark", "cream", "wallpaper", "display",
                                               "motion", "performance", "rendering", "effects", "celebrate", "area"};
    static const std::vector<std::string> projects{"project", "color", "folder", "icon", "description", "archive"};
    // "macos focus" stays as it is: people coming from the other platform search for it.
    static const std::vector<std::string> integrations{"reminders", "tasks", "lists", "apple", "sync",
                                                       "macos focus", "do not disturb", "dnd", "shortcuts"};
    static const std::vector<std::string> privacy{"privacy", "usage", "statistics", "analytics", "local data", "reset progress", "data"};
    static const std::vector<std::string> updates{"update", "version", "check"};
    switch (section) {
    case Section::legal: return legal;
    case Section::timer: return timer;
    case Section::sound: return sound;
    case Section::notifications: return notifications;
    case Section::look: return look;
    case Section::projects: return projects;
    case Section::integrations: return integrations;
    case Section::privacy: return privacy;
    case Section::updates: return updates;
    }
    return timer;
}

std::vector<std::string> searchTerms(Section section) {
    // The title comes first, then the keywords in their order: updates gives "updates", "update",
    // "version" and "check". Duplicates are not removed.
    std::vector<std::string> terms{platform::text::lowercased(title(section))};
    const auto& keywords = searchKeywords(section);
    terms.insert(terms.end(), keywords.begin(), keywords.end());
    return terms;
}

// The nine sections appear once each, and the vectors fix the order of the groups and of the pages
// within them. The groups are not derived from the section list, so a new section must be added
// here by hand to belong to one.
const std::vector<DashboardSettingsSectionGroup>& dashboardSettingsGroups() {
    static const std::vector<DashboardSettingsSectionGroup> groups{
        {"Focus", {Section::timer, Section::sound, Section::notifications}},
        {"World", {Section::look, Section::projects}},
        {"App", {Section::integrations, Section::privacy, Section::updates, Section::legal}},
    };
    return groups;
}

} // namespace orvane
