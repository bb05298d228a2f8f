/*
 * Checks how a desktop's published settings turn into a pointer theme, a window scale, a text size
 * and a dark or light look. Settings come in two forms, a binary property that XSettingsWriter
 * builds and the text of the X resource database, and both end up in DesktopSettings, where an
 * unset field means the desktop said nothing usable. pointerTheme, windowScale and textScale then
 * weigh that struct against environment strings. The tests pass those strings in as arguments, so
 * the results don't depend on the environment of the machine that runs them.
 */
#include "XSettingsWriter.h"

#include "platform/display/DesktopSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace desktop_settings_test {

using namespace orvane::platform::display;
using orvane::testing::XSettingsWriter;

TEST(DesktopSettings, XSettingsAreReadInEitherByteOrderAndPastSettingsOfEveryType) {
    for (bool bigEndian : {false, true}) {
        XSettingsWriter w{bigEndian};
        // Entries that get no check here (a font name, a colour, the blink time) stand between and
        // around the wanted ones. A reader that took the wrong length for one of them would lose
        // its place and misread what follows.
        w.string("Gtk/FontName", "Sans 10")
            .color("Net/FallbackColor")
            .string("Net/ThemeName", "Greybird-dark")
            .integer("Gdk/WindowScalingFactor", 2)
            .integer("Xft/DPI", 192 * 1024)
            .integer("Gdk/UnscaledDPI", 96 * 1024)
            .integer("Net/CursorBlinkTime", 1200);
        // Both resolutions are stored in 1024ths, so 192 * 1024 must come back as 192.0.
        DesktopSettings s = desktopSettingsFromXSettings(w.property());
        EXPECT_EQ(s.themeName, "Greybird-dark") << bigEndian;
        EXPECT_EQ(s.windowScalingFactor, 2) << bigEndian;
        EXPECT_EQ(s.fontDPI, 192.0) << bigEndian;
        EXPECT_EQ(s.unscaledFontDPI, 96.0) << bigEndian;
    }
}

TEST(DesktopSettings, DefaultsAndNonsenseAreNoSettingAndATruncatedPropertyKeepsWhatCameBefore) {
    XSettingsWriter w;
    // Each value has a valid type but can't be used, so the result must equal a struct in which
    // nothing was set.
    w.integer("Xft/DPI", -1).integer("Gdk/WindowScalingFactor", 0).string("Net/ThemeName", "");
    EXPECT_EQ(desktopSettingsFromXSettings(w.property()), DesktopSettings{});

    XSettingsWriter cut;
    cut.string("Net/ThemeName", "Adwaita").integer("Gdk/WindowScalingFactor", 2);
    std::string property = cut.property();
    // The scale is the last entry, so every shorter prefix cuts into it or drops it, and it must
    // stay unset. The theme name may be missing or complete, but never a part of "Adwaita".
    for (std::size_t length = 0; length < property.size(); ++length) {
        DesktopSettings s = desktopSettingsFromXSettings(property.substr(0, length));
        EXPECT_FALSE(s.windowScalingFactor) << length;
        if (s.themeName) {
            EXPECT_EQ(*s.themeName, "Adwaita");
        }
    }
    XSettingsWriter count;
    count.integer("Gdk/WindowScalingFactor", 2);
    // The reader has to stop where the bytes end, not at the stated count, and still keep the one
    // entry it read.
    count.count = 1000;  // says more than it holds
    EXPECT_EQ(desktopSettingsFromXSettings(count.property()).windowScalingFactor, 2);
    EXPECT_EQ(desktopSettingsFromXSettings(""), DesktopSettings{});
}

TEST(DesktopSettings, TheFontResolutionOfTheResourceDatabase) {
    // The value may follow a tab or a space, may have a fraction, and may end the text without a
    // newline. The name may be bound with "." or "*".
    EXPECT_EQ(fontDPIFromResources("Xft.antialias:\t1\nXft.dpi:\t192\nXcursor.size:\t24\n"), 192.0);
    EXPECT_EQ(fontDPIFromResources("Xft.dpi: 120.5"), 120.5);
    EXPECT_EQ(fontDPIFromResources("Xft*dpi:\t144\n"), 144.0);
    EXPECT_EQ(fontDPIFromResources("Xft.hintstyle:\thintnone\n"), std::nullopt);
    EXPECT_EQ(fontDPIFromResources("Xft.dpi:\tlarge\n"), std::nullopt);
    EXPECT_EQ(fontDPIFromResources("Xft.dpi:\t0\n"), std::nullopt);
    EXPECT_EQ(fontDPIFromResources(""), std::nullopt);
}

// The pointer's theme comes from the settings daemon where one names it, else from the
// environment, else from the resource database; a size of 0 or a nonsense one names none.
TEST(DesktopSettings, ThePointersThemeAndSizeByWhereTheDesktopNamesThem) {
    DesktopSettings daemon = desktopSettingsFromXSettings(
        XSettingsWriter{}.string("Gtk/CursorThemeName", "Adwaita").integer("Gtk/CursorThemeSize", 48).property());
    EXPECT_EQ(daemon.cursorThemeName, "Adwaita");
    EXPECT_EQ(daemon.cursorSize, 48);
    EXPECT_EQ(desktopSettingsFromXSettings(XSettingsWriter{}.integer("Gtk/CursorThemeSize", 0).property()).cursorSize, std::nullopt);

    DesktopSettings resources;
    cursorThemeFromResources("Xft.dpi:\t96\nXcursor.theme:\tbreeze_cursors\nXcursor.size:\t36\n", resources);
    EXPECT_EQ(resources.resourceCursorThemeName, "breeze_cursors");
    EXPECT_EQ(resources.resourceCursorSize, 36);
    DesktopSettings nonsense;
    cursorThemeFromResources("Xcursor.theme:\nXcursor.size:\tlarge\n", nonsense);
    EXPECT_EQ(nonsense, DesktopSettings{});

    // The daemon's theme and the database's theme live in separate fields, so one struct can hold
    // both and the choice between them is left to pointerTheme.
    DesktopSettings both = daemon;
    both.resourceCursorThemeName = resources.resourceCursorThemeName;
    both.resourceCursorSize = resources.resourceCursorSize;
    struct Case {
        const char* name;
        DesktopSettings settings;
        const char* envTheme;
        const char* envSize;
        PointerTheme theme;
    };
    // An empty theme name and a size of 0 in the result mean that nothing was named.
    const Case cases[] = {
        {"nothing named", {}, nullptr, nullptr, {"", 0}},
        {"the daemon over all", both, "mate", "64", {"Adwaita", 48}},
        {"the environment over resources", resources, "mate", "64", {"mate", 64}},
        {"resources alone", resources, nullptr, nullptr, {"breeze_cursors", 36}},
        {"an empty or nonsense environment", resources, "", "big", {"breeze_cursors", 36}},
        {"a theme without a size", {.cursorThemeName = "Adwaita"}, nullptr, nullptr, {"Adwaita", 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(pointerTheme(c.settings, c.envTheme, c.envSize), c.theme) << c.name;
}

TEST(DesktopSettings, TheWindowScaleAndTheTextSizeTheDesktopStates) {
    struct Case {
        DesktopSettings settings;
        const char* gdkScale;
        int scale;
        std::optional<double> text;
    };
    // With no window factor given, whole multiples of 96 set the scale: 288 / 96 gives 3, while
    // 191 falls just short of 2 and gives 1. Text gets what is left: 240 / (96 × 2) = 1.25. An
    // unscaled resolution takes the place of that division, so 120 / 96 = 1.25.
    const Case cases[] = {
        {{}, nullptr, 1, std::nullopt},
        {{.windowScalingFactor = 2}, nullptr, 2, std::nullopt},
        {{.windowScalingFactor = 2}, "1", 1, std::nullopt},  // GDK_SCALE overrides the desktop
        {{}, "3", 3, std::nullopt},
        {{.windowScalingFactor = 2}, "1.5", 2, std::nullopt},  // not a whole number: not a scale
        {{.windowScalingFactor = 2}, "", 2, std::nullopt},
        {{.fontDPI = 192}, nullptr, 2, 1.0},  // a 2× screen by its font resolution
        {{.fontDPI = 288}, nullptr, 3, 1.0},
        {{.fontDPI = 191}, nullptr, 1, 191.0 / 96},
        {{.fontDPI = 120}, nullptr, 1, 1.25},
        {{.windowScalingFactor = 2, .fontDPI = 240}, nullptr, 2, 1.25},
        {{.windowScalingFactor = 2, .fontDPI = 96}, nullptr, 2, 1.0},  // a DPI below the scale's is for text alone
        {{.windowScalingFactor = 2, .fontDPI = 192, .unscaledFontDPI = 120}, nullptr, 2, 1.25},
        {{.fontDPI = 96}, "2", 2, 1.0},
    };
    for (const auto& c : cases) {
        int scale = windowScale(c.settings, c.gdkScale);
        EXPECT_EQ(scale, c.scale) << (c.gdkScale ? c.gdkScale : "-");
        // The text size is worked out from the scale just returned, so a wrong scale can fail both
        // checks.
        EXPECT_EQ(textScale(c.settings, scale), c.text) << scale;
    }
}

TEST(DesktopSettings, DarkThemesAreKnownByTheirNames) {
    // The mark may be in either case and may stand before another suffix. Two names carry no
    // "dark" at all, and "HighContrast" below shows that it is "Inverse" that decides.
    for (const char* dark : {"Adwaita-dark", "Greybird-dark", "Arc-Dark", "Materia-dark-compact", "BlackMATE", "HighContrastInverse"})
        EXPECT_TRUE(isDarkThemeName(dark)) << dark;
    for (const char* light : {"Adwaita", "Greybird", "Xfce", "Menta", "TraditionalOk", "HighContrast"})
        EXPECT_FALSE(isDarkThemeName(light)) << light;
}

} // namespace desktop_settings_test
