// The tray's symbolic icon as a desktop's tray draws it: librsvg (which GTK's icon loading uses)
// renders it with the stylesheet GTK puts over symbolic icons, every shape in the panel's
// foreground colour, and without, as a tray that leaves it alone shows it.

#include "ArtFiles.h"

#include "support/ChildProcess.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// The icon at 36 × 36 pixels over `panel`, its shapes in `foreground` (none: as the file has them).
cairo_surface_t* rendered(const fs::path& icon, Rgb panel, std::optional<Rgb> foreground, const TempDirectory& folder) {
    char colour[32];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", panel.r, panel.g, panel.b);
    std::vector<std::string> argv{"rsvg-convert", "-w", "36", "-h", "36", "-b", colour, "-o", (folder / "out.png").string()};
    if (foreground) {
        char fg[96];
        std::snprintf(fg, sizeof fg, "rect,circle,path { fill: #%02x%02x%02x !important; }\n", foreground->r, foreground->g,
                      foreground->b);
        std::ofstream(folder / "symbolic.css") << fg;
        argv.insert(argv.end() - 2, {"-s", (folder / "symbolic.css").string()});
    }
    argv.push_back(icon.string());
    fs::remove(folder / "out.png");
    pid_t pid = spawnWith(argv, {}, folder / "rsvg.log");
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
    return cairo_image_surface_create_from_png((folder / "out.png").c_str());
}

std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
}

// How far a pixel is from the colour the glyph's coverage `alpha` gives over the panel.
double error(std::uint32_t p, Rgb panel, Rgb ink, double alpha) {
    double worst = 0;
    int shifts[] = {16, 8, 0};
    int inks[] = {ink.r, ink.g, ink.b}, panels[] = {panel.r, panel.g, panel.b};
    for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(double((p >> shifts[i]) & 0xff) - (panels[i] + (inks[i] - panels[i]) * alpha)));
    return worst;
}

} // namespace

TEST(SymbolicIcon, TheTrayIconDrawsTheGlyphInThePanelsOwnColourOnLightAndDarkPanels) {
    TempDirectory folder;
    if (!fs::exists("/usr/bin/rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    cairo_surface_t* glyph = cairo_image_surface_create_from_png((builtResources() / "OrvaneMenuBarIcon.png").c_str());
    ASSERT_EQ(cairo_surface_status(glyph), CAIRO_STATUS_SUCCESS);
    const fs::path icon = builtResources() / "icons/hicolor/scalable/status/orvane-tray-symbolic.svg";
    ASSERT_TRUE(fs::is_regular_file(icon));

    struct Panel {
        Rgb background;
        Rgb foreground;
    };
    // Adwaita's light panel with its dark text, and a dark panel with white text.
    for (Panel panel : {Panel{{0xf6, 0xf5, 0xf4}, {0x2e, 0x34, 0x36}}, Panel{{0x30, 0x30, 0x30}, {0xff, 0xff, 0xff}}}) {
        cairo_surface_t* shown = rendered(icon, panel.background, panel.foreground, folder);
        ASSERT_TRUE(shown && cairo_surface_status(shown) == CAIRO_STATUS_SUCCESS) << contentsOf(folder / "rsvg.log");
        cairo_surface_flush(glyph);
        // The same shape as the drawn glyph, pixel for pixel but for its anti-aliased edges.
        int off = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x)
                if (error(pixel(shown, x, y), panel.background, panel.foreground, (pixel(glyph, x, y) >> 24) / 255.0) > 40) ++off;
        EXPECT_LT(off, 20) << off << " pixels off the glyph's shape";
        // Inside the crown it is the panel's foreground; in its window of light, the panel.
        EXPECT_LT(error(pixel(shown, 22, 8), panel.background, panel.foreground, 1), 2);
        EXPECT_LT(error(pixel(shown, 14, 10), panel.background, panel.foreground, 0), 2);
        cairo_surface_destroy(shown);
    }
    // Left as it is, it is dark: readable on the light panels of trays that do not recolour.
    cairo_surface_t* plain = rendered(icon, {0xf6, 0xf5, 0xf4}, std::nullopt, folder);
    ASSERT_TRUE(plain);
    EXPECT_LT(error(pixel(plain, 22, 8), {0xf6, 0xf5, 0xf4}, {0x23, 0x26, 0x29}, 1), 2);
    cairo_surface_destroy(plain);
    cairo_surface_destroy(glyph);
}

} // namespace orvane::testing
