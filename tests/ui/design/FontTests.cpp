/*
 * Exercises font registration from a resource folder: the diagnostics that present, refused and
 * absent files produce, and the faces that text then resolves to. The helpers build the folders,
 * run one registration into a private recorder and measure laid-out text; the tests combine them.
 * Registered faces sit in a library shared by the whole process, so one test can change what a
 * later one sees, and the fallback test skips itself when the display face is already there. The
 * last test goes through the shared diagnostics and the start-up entry point instead of the
 * helpers.
 */
#include "diagnostics/AppDiagnostics.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "support/TestPaths.h"
#include "ui/design/OrvaneFont.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace font_test {

using namespace orvane;
using namespace orvane::platform::ui;
namespace fs = std::filesystem;

namespace {

// These are file names, used to build folders. The tests look faces up by other names, such as
// "Figtree-SemiBold", which comes out of the variable Figtree file.
const char* caprasimo = "Caprasimo-Regular.ttf";
const char* figtree = "Figtree-Variable.ttf";

// A resource folder holding a chosen mix of the real files, garbage in their place, or nothing.
// Kept until the program ends: the text system reads a registered file again whenever it draws.
enum class FileIs { present, refused, absent };
// The static map holds one directory for each pair of states. Its nodes stay in place as more are
// added, so a directory handed out earlier is not moved by a later call.
const fs::path& folderWith(FileIs caprasimoFile, FileIs figtreeFile) {
    static std::map<std::pair<FileIs, FileIs>, orvane::testing::TempDirectory> folders;
    auto [it, made] = folders.try_emplace({caprasimoFile, figtreeFile});
    // Fill a folder just once: a second request for the same pair gets the files already there,
    // which the text system may be reading.
    if (made) {
        for (auto [name, is] : {std::pair{caprasimo, caprasimoFile}, std::pair{figtree, figtreeFile}}) {
            // An absent file matches neither condition, so nothing is written for it.
            if (is == FileIs::present) fs::copy_file(orvane::test::resourceDirectory() / name, it->second / name);
            if (is == FileIs::refused) it->second.write(name, "not a font, but named like one");
        }
    }
    return it->second.path();
}

// The events of one registration into a recorder that records.
std::vector<DiagnosticEvent> eventsOfRegistering(const fs::path& folder, bool recording = true) {
    // A new recorder for each call keeps the events of earlier registrations out of the result.
    AppDiagnostics diagnostics(nullptr, false);
    if (recording) diagnostics.setEnabled(true);
    registerOrvaneFontFiles(folder, diagnostics);
    std::vector<DiagnosticEvent> events;
    // Switching the recorder on is itself recorded. That entry is dropped here, so expected lists
    // hold font events alone.
    for (auto& entry : diagnostics.entries())
        if (entry.event != DiagnosticEvent::recordingEnabled) events.push_back(entry.event);
    return events;
}

double widthOf(ViewDriver& driver, const char* id) { return driver.identifier(id).frame().width; }

// The same words in the display face and in the system face, side by side.
View displayAndSystem() {
    // Words and size are the same, so a difference in width can come only from the face. The fixed
    // size keeps each text at its own width, whatever the stack offers.
    return VStack({Text("Today 25:00").font(OrvaneFont::display22()).fixedSize().accessibilityIdentifier("display"),
                   Text("Today 25:00").font(Font::system(22)).fixedSize().accessibilityIdentifier("system")});
}

} // namespace

TEST(OrvaneFont, RegisteringReportsEachMissingOrRefusedFileOnceInFileOrder) {
    using enum FileIs;
    using E = DiagnosticEvent;
    struct Case {
        FileIs caprasimo, figtree;
        std::vector<DiagnosticEvent> events;
    };
    // Expected events follow file order, Caprasimo before Figtree: absent and refused gives
    // missing, then failed. The real files are registered again from several folders along the
    // way, and that must add no event.
    const Case cases[] = {
        {present, present, {}},
        {absent, present, {E::fontMissing}},
        {present, absent, {E::fontMissing}},
        {absent, absent, {E::fontMissing, E::fontMissing}},
        {refused, present, {E::fontRegistrationFailed}},
        {refused, absent, {E::fontRegistrationFailed, E::fontMissing}},
        {absent, refused, {E::fontMissing, E::fontRegistrationFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.caprasimo) << "/" << static_cast<int>(c.figtree));
        const fs::path& folder = folderWith(c.caprasimo, c.figtree);
        EXPECT_EQ(eventsOfRegistering(folder), c.events);
        // With local recording off, failures leave no trace.
        EXPECT_EQ(eventsOfRegistering(folder, false), std::vector<DiagnosticEvent>{});
    }
}

TEST(OrvaneFont, FacesResolveByTheirNamesOnceRegistered) {
    // Registering here makes the test independent of which tests ran before it.
    EXPECT_EQ(eventsOfRegistering(orvane::test::resourceDirectory()), std::vector<DiagnosticEvent>{});
    for (const char* face : {"Caprasimo-Regular", "Figtree-Regular", "Figtree-Medium", "Figtree-SemiBold", "Figtree-Bold"})
        EXPECT_TRUE(FontLibrary::shared().face(face)) << face;
    ViewDriver driver(displayAndSystem());
    EXPECT_NE(widthOf(driver, "display"), widthOf(driver, "system"));

    struct Case {
        const Font& font;
        const char* face;
        double size;
    };
    const Case cases[] = {
        {OrvaneFont::display140(), "Caprasimo-Regular", 140}, {OrvaneFont::display54(), "Caprasimo-Regular", 54},
        {OrvaneFont::display40(), "Caprasimo-Regular", 40},   {OrvaneFont::display34(), "Caprasimo-Regular", 34},
        {OrvaneFont::display28(), "Caprasimo-Regular", 28},   {OrvaneFont::display22(), "Caprasimo-Regular", 22},
        {OrvaneFont::bold18(), "Figtree-Bold", 18},           {OrvaneFont::bold16(), "Figtree-Bold", 16},
        {OrvaneFont::semibold14(), "Figtree-SemiBold", 14},   {OrvaneFont::semibold12(), "Figtree-SemiBold", 12},
        {OrvaneFont::semibold11(), "Figtree-SemiBold", 11},   {OrvaneFont::regular14(), "Figtree-Regular", 14},
        {OrvaneFont::regular13(), "Figtree-Regular", 13},     {OrvaneFont::regular12(), "Figtree-Regular", 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.font, Font::named(c.face, c.size));
        // The weight is part of the face name, as in "Figtree-Bold"; an override on top would ask
        // for it a second time.
        EXPECT_FALSE(c.font.weightOverride);
    }
    // Comparing addresses shows that repeated calls hand out one shared font object.
    EXPECT_EQ(&OrvaneFont::regular13(), &OrvaneFont::regular13());
}

TEST(OrvaneFont, WithoutCaprasimoDisplayTextFallsBackToTheSystemFace) {
    // An earlier test in the same process may have registered the face, and then there is no
    // fallback to observe.
    if (FontLibrary::shared().face("Caprasimo-Regular")) GTEST_SKIP() << "Caprasimo is already registered in this process";
    const fs::path& folder = folderWith(FileIs::absent, FileIs::present);
    orvane::testing::ScopedResourceFolder resources(folder);
    EXPECT_EQ(eventsOfRegistering(folder), std::vector<DiagnosticEvent>{DiagnosticEvent::fontMissing});
    EXPECT_TRUE(FontLibrary::shared().face("Figtree-SemiBold"));
    {
        ViewDriver driver(displayAndSystem());
        // Two empty frames would also be equal in width, so the comparison below means something
        // only if the text has a width at all.
        EXPECT_GT(widthOf(driver, "display"), 0);
        EXPECT_EQ(widthOf(driver, "display"), widthOf(driver, "system"));
    }
}

TEST(OrvaneFont, RegisterFontsRunsOncePerProcess) {
    // Start-up registers from the resource folder; here one that holds neither file.
    orvane::testing::TempDirectory empty;
    orvane::testing::ScopedResourceFolder resources(empty.path());
    orvane::platform::UserDefaults defaults;   // where the shared diagnostics keep their switch
    orvane::testing::ScopedStandardDefaults standard(defaults);
    auto& diagnostics = AppDiagnostics::shared();
    diagnostics.setEnabled(true);
    // Two calls must yield a single pair of missing-file events; a second run would add another
    // pair. The test therefore also needs to be the first caller in its process.
    OrvaneFont::registerFonts();
    OrvaneFont::registerFonts();
    std::vector<DiagnosticEvent> events;
    for (auto& entry : diagnostics.entries()) events.push_back(entry.event);
    EXPECT_EQ(events, (std::vector<DiagnosticEvent>{DiagnosticEvent::recordingEnabled, DiagnosticEvent::fontMissing, DiagnosticEvent::fontMissing}));
    // The shared recorder outlives this test, so it is switched off while the scoped defaults are
    // still in place.
    diagnostics.setEnabled(false);
}

} // namespace font_test
