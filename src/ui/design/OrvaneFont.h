#pragma once

#include "platform/ui/Font.h"

#include <filesystem>

namespace orvane {

class AppDiagnostics;

// The program's two font families, Caprasimo (display: clocks, titles, large figures) and Figtree
// (text), and the shared faces at fixed sizes that every view uses. No value follows a desktop
// text-size setting. Each is built on first use and shared. A face that is not registered is
// drawn in the system face at the same size.
struct OrvaneFont {
    using Font = platform::ui::Font;

    // Registers "Caprasimo-Regular.ttf" and "Figtree-Variable.ttf" from the top of the resource
    // folder for this process, at most once per process: later calls do nothing. Start-up calls
    // it first of all.
    static void registerFonts();

    static const Font& display140();   // the focus-in-progress clock
    static const Font& display54();    // the session panel's clock, the start view's minutes
    static const Font& display40();    // dashboard page titles
    static const Font& display34();    // the sidebar focus card's clock
    static const Font& display28();    // the settings title
    static const Font& display22();    // headline figures of dashboard cards
    static const Font& bold18();       // card titles
    static const Font& bold16();       // section titles of the statistics and today pages
    static const Font& semibold14();   // row titles, emphasised labels
    static const Font& semibold12();   // field and stepper labels
    static const Font& semibold11();   // small labels and counters
    static const Font& regular14();    // larger body text
    static const Font& regular13();    // body text
    static const Font& regular12();    // secondary text and captions
};

// Registers the two font files found at the top of `folder`, in order. A missing file records
// `fontMissing` and a file the text system refuses records `fontRegistrationFailed` with
// `diagnostics` (one event each, nothing more); either way the other file is still registered.
// No guard: `OrvaneFont::registerFonts` is the once-per-process entry.
void registerOrvaneFontFiles(const std::filesystem::path& folder, AppDiagnostics& diagnostics);

} // namespace orvane
