#include "platform/display/DesktopSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace desktop_settings_test {

using namespace orvane::platform::display;

namespace {

// An _XSETTINGS_SETTINGS property as a settings manager writes it, in either byte order.
struct XSettingsWriter {
    bool bigEndian = false;
    std::string bytes{};
    int count = 0;

    void card(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            int shift = 8 * (bigEndian ? size - 1 - i : i);
            bytes += static_cast<char>((v >> shift) & 0xff);
        }
    }
    void padded(const std::string& text) {
        bytes += text;
        bytes.append((4 - text.size() % 4) % 4, '\0');
    }
    void head(int type, const std::string& name) {
        ++count;
        card(static_cast<std::uint32_t>(type), 1);
        bytes += '\0';
        card(static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        card(7, 4);  // the setting's serial
    }
    XSettingsWriter& integer(const std::string& name, std::int32_t v) {
        head(0, name);
        card(static_cast<std::uint32_t>(v), 4);
        return *this;
    }
    XSettingsWriter& string(const std::string& name, const std::string& v) {
        head(1, name);
        card(static_cast<std::uint32_t>(v.size()), 4);
        padded(v);
        return *this;
    }
    XSettingsWriter& color(const std::string& name) {
        head(2, name);
        bytes.append(8, '\x7f');
        return *this;
    }
    std::string property() const {
        XSettingsWriter header{bigEndian};
        header.bytes += static_cast<char>(bigEndian ? 1 : 0);
        header.bytes.append(3, '\0');
        header.card(42, 4);
        header.card(static_cast<std::uint32_t>(count), 4);
        return header.bytes + bytes;
    }
};

} // namespace

TEST(DesktopSettings, XSettingsAreReadInEitherByteOrderAndPastSettingsOfEveryType) {
    for (bool bigEndian : {false, true}) {
        XSettingsWriter w{bigEndian};
        w.string("Gtk/FontName", "Sans 10")
            .color("Net/FallbackColor")
            .string("Net/ThemeName", "Greybird-dark")
            .integer("Gdk/WindowScalingFactor", 2)
            .integer("Xft/DPI", 192 * 1024)
            .integer("Gdk/UnscaledDPI", 96 * 1024)
            .integer("Net/CursorBlinkTime", 1200);
        DesktopSettings s = desktopSettingsFromXSettings(w.property());
        EXPECT_EQ(s.themeName, "Greybird-dark") << bigEndian;
        EXPECT_EQ(s.windowScalingFactor, 2) << bigEndian;
        EXPECT_EQ(s.fontDPI, 192.0) << bigEndian;
        EXPECT_EQ(s.unscaledFontDPI, 96.0) << bigEndian;
    }
}

TEST(DesktopSettings, DefaultsAndNonsenseAreNoSettingAndATruncatedPropertyKeepsWhatCameBefore) {
    XSettingsWriter w;
    w.integer("Xft/DPI", -1).integer("Gdk/WindowScalingFactor", 0).string("Net/ThemeName", "");
    EXPECT_EQ(desktopSettingsFromXSettings(w.property()), DesktopSettings{});

    XSettingsWriter cut;
    cut.string("Net/ThemeName", "Adwaita").integer("Gdk/WindowScalingFactor", 2);
    std::string property = cut.property();
    for (std::size_t length = 0; length < property.size(); ++length) {
        DesktopSettings s = desktopSettingsFromXSettings(property.substr(0, length));
        EXPECT_FALSE(s.windowScalingFactor) << length;
        if (s.themeName) {
            EXPECT_EQ(*s.themeName, "Adwaita");
        }
    }
    XSettingsWriter count;
    count.integer("Gdk/WindowScalingFactor", 2);
    count.count = 1000;  // says more than it holds
    EXPECT_EQ(desktopSettingsFromXSettings(count.property()).windowScalingFactor, 2);
    EXPECT_EQ(desktopSettingsFromXSettings(""), DesktopSettings{});
}

TEST(DesktopSettings, TheFontResolutionOfTheResourceDatabase) {
    EXPECT_EQ(fontDPIFromResources("Xft.antialias:\t1\nXft.dpi:\t192\nXcursor.size:\t24\n"), 192.0);
    EXPECT_EQ(fontDPIFromResources("Xft.dpi: 120.5"), 120.5);
    EXPECT_EQ(fontDPIFromResources("Xft*dpi:\t144\n"), 144.0);
    EXPECT_EQ(fontDPIFromResources("Xft.hintstyle:\thintnone\n"), std::nullopt);
    EXPECT_EQ(fontDPIFromResources("Xft.dpi:\tlarge\n"), std::nullopt);
    EXPECT_EQ(fontDPIFromResources("Xft.dpi:\t0\n"), std::nullopt);
    EXPECT_EQ(fontDPIFromResources(""), std::nullopt);
}

TEST(DesktopSettings, TheWindowScaleAndTheTextSizeTheDesktopStates) {
    struct Case {
        DesktopSettings settings;
        const char* gdkScale;
        int scale;
        std::optional<double> text;
    };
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
        EXPECT_EQ(textScale(c.settings, scale), c.text) << scale;
    }
}

TEST(DesktopSettings, DarkThemesAreKnownByTheirNames) {
    for (const char* dark : {"Adwaita-dark", "Greybird-dark", "Arc-Dark", "Materia-dark-compact", "BlackMATE", "HighContrastInverse"})
        EXPECT_TRUE(isDarkThemeName(dark)) << dark;
    for (const char* light : {"Adwaita", "Greybird", "Xfce", "Menta", "TraditionalOk", "HighContrast"})
        EXPECT_FALSE(isDarkThemeName(light)) << light;
}

} // namespace desktop_settings_test
