/*
 * Registers the font files with the shared font library and hands out the faces at fixed sizes.
 * The two halves are linked only by the face names, so registration has to come before text is
 * drawn. A file that cannot be used is recorded in diagnostics and does not stop the program.
 */
#include "ui/design/OrvaneFont.h"

#include "diagnostics/AppDiagnostics.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/FontLibrary.h"

#include <mutex>

namespace orvane {

using platform::ui::Font;
using platform::ui::FontLibrary;
using platform::ui::FontRegistration;

void registerOrvaneFontFiles(const std::filesystem::path& folder, AppDiagnostics& diagnostics) {
    for (const char* file : {"Caprasimo-Regular.ttf", "Figtree-Variable.ttf"}) {
        switch (FontLibrary::shared().registerFile(folder / file)) {
        case FontRegistration::registered: break;
        case FontRegistration::missing: diagnostics.record(DiagnosticEvent::fontMissing); break;
        case FontRegistration::failed: diagnostics.record(DiagnosticEvent::fontRegistrationFailed); break;
        }
    }
}

void OrvaneFont::registerFonts() {
    static std::once_flag once;
    // A second thread arriving during registration waits here until it has finished, so no caller
    // returns early.
    std::call_once(once, [] { registerOrvaneFontFiles(platform::paths::resourceDirectory(), AppDiagnostics::shared()); });
}

#define ORVANE_FONT(name, face, size)                            \
    const Font& OrvaneFont::name() {                             \
        static const Font value = Font::named(face, size);       \
        return value;                                            \
    }

// The macro defines one accessor per line, and each needs a matching declaration in OrvaneFont.
// All Figtree weights come from the one variable file, so losing it affects every text face at
// once.
ORVANE_FONT(display140, "Caprasimo-Regular", 140)
ORVANE_FONT(display54, "Caprasimo-Regular", 54)
ORVANE_FONT(display40, "Caprasimo-Regular", 40)
ORVANE_FONT(display34, "Caprasimo-Regular", 34)
ORVANE_FONT(display28, "Caprasimo-Regular", 28)
ORVANE_FONT(display22, "Caprasimo-Regular", 22)
ORVANE_FONT(bold18, "Figtree-Bold", 18)
ORVANE_FONT(bold16, "Figtree-Bold", 16)
ORVANE_FONT(semibold14, "Figtree-SemiBold", 14)
ORVANE_FONT(semibold12, "Figtree-SemiBold", 12)
ORVANE_FONT(semibold11, "Figtree-SemiBold", 11)
ORVANE_FONT(regular14, "Figtree-Regular", 14)
ORVANE_FONT(regular13, "Figtree-Regular", 13)
ORVANE_FONT(regular12, "Figtree-Regular", 12)

#undef ORVANE_FONT

} // namespace orvane
