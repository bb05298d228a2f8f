/*
 * Answers version lookups from one fixed table of release notes, scanned from the top. The table
 * is a function-local constant built on first use, so pointers and references into it stay valid
 * until static objects are destroyed at exit. The exact lookup and the shortener never call each
 * other: looking up "1.2" finds nothing, although "1.2.0" shortens to it.
 */
#include "updates/WhatsNewNotes.h"

namespace orvane {

const std::vector<WhatsNewNotes::Release>& WhatsNewNotes::releases() {
    static const std::vector<Release> table{
        {"1.2.2",
         false,
         {{"cup.and.saucer", "Breaks keep clock time",
           "If your computer sleeps or locks during a break, the break still ends at the time it showed."}},
         std::nullopt},
        {"1.2.1",
         false,
         {{"arrow.up.and.down", "Today fits every window",
           "On shorter screens the Today page now scrolls instead of cutting off its header."},
          {"dial.medium", "Minutes while you turn the ring",
           "The timer shows the new duration as you turn the ring, not only when you let go."}},
         std::nullopt},
        {"1.2.0",
         true,
         {{"moon.stars", "Halloween atmosphere",
           "Autumn twilight, a glowing moon, lanterns, a scarecrow and seasonal trees. Pibbet wears a ghost costume. "
           "Nothing changes until you turn it on."},
          {"eye.slash", "Hide your world",
           "Take your world off the desktop without quitting ORVANE, from Settings, the tray timer or Pibbet. "
           "Focus sessions keep planting."}},
         Action::turnOnHalloween},
    };
    return table;
}

const WhatsNewNotes::Release* WhatsNewNotes::release(std::string_view version) {
    for (const Release& release : releases())
        if (release.version == version) return &release;
    return nullptr;
}

std::string WhatsNewNotes::normalizedVersion(std::string_view version) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The test is <= so that a trailing dot, which leaves start equal to the size, and empty text
    // both get a last pass; that pass finds no dot, drops the empty piece and breaks. The pieces
    // are views into `version`, joined before the function returns. "0.0.0" gives "0.0", and
    // "1.0.3" keeps its middle zero.
    while (start <= version.size()) {
        std::size_t dot = version.find('.', start);
        std::size_t end = dot == std::string_view::npos ? version.size() : dot;
        if (end > start) pieces.push_back(version.substr(start, end - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    while (pieces.size() >= 3 && pieces.back() == "0") pieces.pop_back();
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) joined += '.';
        joined += pieces[i];
    }
    return joined;
}

} // namespace orvane
