// The design system's pieces side by side in both appearances, kept as loose snapshots and
// written for review into design-gallery/ in the test program's build folder; one more through the
// headless window host, themed from the stored theme.

#include "platform/display/HeadlessHost.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ViewContent.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "support/SnapshotSupport.h"
#include "support/TestPaths.h"
#include "ui/design/OrvaneDesign.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace gallery_test {

using namespace orvane;
using namespace orvane::platform::ui;
namespace display = orvane::platform::display;
namespace fs = std::filesystem;
using ButtonSize = OrvanePrimaryButtonStyle::Size;

namespace {

View heading(const char* text) { return Text(text).font(OrvaneFont::bold16()).foreground(OrvanePalette::textEmphasis()); }

// The outline keeps a swatch visible when its colour equals the page behind it, as canvas does.
// The fixed width and the single-line name give every swatch the same column, so the rows line up
// however long the names are.
View swatch(const char* name, const Color& colour) {
    return VStack(HorizontalAlignment::leading, 4, {
                                                       RoundedRectangle(8).fill(colour).frame(64, 30).overlay(RoundedRectangle(8).stroke(OrvanePalette::border(), 1)),
                                                       Text(name).font(OrvaneFont::regular12()).foreground(OrvanePalette::textSecondary()).lineLimit(1),
                                                   })
        .frame({.width = 86, .alignment = Alignment::leading()});
}

View palette() {
    using Entry = std::pair<const char*, const Color& (*)()>;
    // The table holds the palette's functions, not colours; each is called when its swatch is
    // built. To show another entry, add its label and function here, and the rows below adjust by
    // themselves.
    const Entry entries[] = {
        {"canvas", OrvanePalette::canvas},         {"surface", OrvanePalette::surface},         {"surfaceRaised", OrvanePalette::surfaceRaised},
        {"textPrimary", OrvanePalette::textPrimary}, {"textSecondary", OrvanePalette::textSecondary}, {"textTertiary", OrvanePalette::textTertiary},
        {"moss", OrvanePalette::moss},             {"teal", OrvanePalette::teal},               {"dialFace", OrvanePalette::dialFace},
        {"illustration", OrvanePalette::illustrationGreen}, {"illus. deep", OrvanePalette::illustrationGreenDeep}, {"border", OrvanePalette::border},
        {"borderStrong", OrvanePalette::borderStrong}, {"alert", OrvanePalette::alert},         {"selectionFill", OrvanePalette::selectionFill},
        {"heading", OrvanePalette::heading},       {"accentControl", OrvanePalette::accentControl}, {"onAccent", OrvanePalette::onAccent},
        {"fieldFill", OrvanePalette::fieldFill},   {"sidebar", OrvanePalette::sidebar},         {"selectionBorder", OrvanePalette::selectionBorder},
        {"accentText", OrvanePalette::accentText}, {"controlBorder", OrvanePalette::controlBorder}, {"hairline", OrvanePalette::hairline},
        {"mutedFill", OrvanePalette::mutedFill},   {"amber", OrvanePalette::amber},             {"gold", OrvanePalette::gold},
        {"coral", OrvanePalette::coral},           {"fixedForest", OrvanePalette::fixedForest}, {"fixedInk", OrvanePalette::fixedInk},
        {"fixedCream", OrvanePalette::fixedCream}, {"fixedMoss", OrvanePalette::fixedMoss},
    };
    std::vector<View> swatches;
    for (auto [name, colour] : entries) swatches.push_back(swatch(name, colour()));
    std::vector<View> rows;
    // Cuts the swatches into rows of eight. The 32 entries make four full rows, starting at 0, 8,
    // 16 and 24. The min keeps a shorter last row inside the vector: with 33 entries the fifth row
    // would run from 32 to 33 and not to 40.
    for (std::size_t i = 0; i < swatches.size(); i += 8) {
        std::vector<View> row(swatches.begin() + static_cast<std::ptrdiff_t>(i), swatches.begin() + static_cast<std::ptrdiff_t>(std::min(i + 8, swatches.size())));
        rows.push_back(HStack(VerticalAlignment::top, 6, ViewList(std::move(row))));
    }
    return VStack(HorizontalAlignment::leading, 8, ViewList(std::move(rows)));
}

View buttons() {
    std::vector<View> primaries, secondaries;
    // One pass over the sizes fills both lists, so a primary button and the secondary button of
    // the same size stand at the same place in their rows. The actions are empty because the
    // buttons are only drawn.
    for (auto [size, title] : {std::pair{ButtonSize::compact, "Compact"}, std::pair{ButtonSize::regular, "Start Focus"}, std::pair{ButtonSize::large, "Plant a Tree"}}) {
        primaries.push_back(Button(title, [] {}).buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::actionTint(), std::nullopt, size}));
        secondaries.push_back(Button(title, [] {}).buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), size}));
    }
    return VStack(HorizontalAlignment::leading, 10, {HStack(10, ViewList(std::move(primaries))), HStack(10, ViewList(std::move(secondaries)))});
}

// The whole page as one view, so that both tests below draw the same content: one sets the colour
// scheme on its driver, the other wraps the page in the appearance modifier.
struct Gallery {
    View body(Context& context) const {
        // Controls need bindings, so their values live in view state. The starting values decide
        // what the pictures show: 7 selects "Week", 2 selects "Balanced", and the switch is on.
        // Changing one of them changes the snapshots.
        auto period = context.state<int>(7);
        auto mode = context.state<int>(2);
        auto name = context.state<std::string>("Thesis chapter four");
        auto wallpaperOn = context.state<bool>(true);
        // The first control has items with a title alone, the second adds a line of smaller print
        // such as "1 fps", so both forms of an item appear. The number in front is the value
        // matched against the binding.
        View segments = VStack(HorizontalAlignment::leading, 8, {
                                                                    OrvaneSegmentedControl<int>{{{1, "Day"}, {7, "Week"}, {30, "Month"}, {365, "Year"}}, period.binding(), "Period"},
                                                                    OrvaneSegmentedControl<int>{{{1, "Light", "1 fps"}, {2, "Balanced", "Default"}, {3, "Smooth", "30 fps"}}, mode.binding(), "Performance"},
                                                                })
                            .frame({.width = 340});
        // The two tiles are given opposite flags directly rather than through state, so the
        // selected and the unselected look stay side by side.
        View tiles = VStack(8, {Button("Every display", [] {}).buttonStyle(OrvaneSelectableTileStyle{true}),
                                Button("Main display only", [] {}).buttonStyle(OrvaneSelectableTileStyle{false})})
                         .frame({.width = 220});
        View chrome = HStack(VerticalAlignment::top, 12, {
                                                             VStack(HorizontalAlignment::leading, 6, {OrvaneEyebrow{"Today", OrvanePalette::accentText()},
                                                                                                      Text("3 trees planted").font(OrvaneFont::bold18()).foreground(OrvanePalette::textPrimary())})
                                                                 .modifier(OrvaneCardModifier{EdgeInsets::all(16)}),
                                                             Text("Panel").font(OrvaneFont::regular13()).foreground(OrvanePalette::textPrimary()).frame(90, 64).modifier(OrvanePanelModifier{false}),
                                                             Text("Elevated").font(OrvaneFont::regular13()).foreground(OrvanePalette::textPrimary()).frame(90, 64).modifier(OrvanePanelModifier{true}),
                                                         });
        // The bars cover a low value, a middle one and 1.7, which lies beyond a full bar. The last
        // dot is given text that holds no colour, so the picture also records what such input
        // looks like.
        View progress = VStack(HorizontalAlignment::leading, 8, {
                                                                    OrvaneProgressBar{0.2, 6, OrvanePalette::moss(), OrvanePalette::mutedFill()},
                                                                    OrvaneProgressBar{0.65, 8, OrvanePalette::amber(), OrvanePalette::mutedFill()},
                                                                    OrvaneProgressBar{1.7, 4, OrvanePalette::teal(), OrvanePalette::mutedFill()},
                                                                    HStack(8, {ProjectDot{"#AEBF92", 10}, ProjectDot{"#D67E6F", 10}, ProjectDot{"#6E9F98", 14}, ProjectDot{"not a colour", 10}}),
                                                                })
                            .frame({.width = 220});
        // The rows differ on purpose: two have no detail and one has, and their controls are a
        // switch, a menu label and plain text. The switch hides its own label because the row
        // already shows the same words as its title.
        View settings = SettingsSection{"Wallpaper",
                                        "Where the forest grows on your desktop.",
                                        SettingsMenuLabel{"Every display", View(ProjectDot{"#AEBF92", 8})},
                                        {SettingsCard{{
                                            SettingsRow{"Show the forest", std::nullopt, Toggle("Show the forest", wallpaperOn.binding()).toggleStyle(ToggleStyle::switchStyle).labelsHidden().tint(OrvanePalette::accentControl())},
                                            SettingsRow{"Completion effects", "A short glow where the new tree is planted.", SettingsMenuLabel{"Gentle"}},
                                            SettingsRow{"Performance", std::nullopt, Text("Balanced").foreground(OrvanePalette::textSecondary())},
                                        }}}};
        // The order of the last modifiers matters. Padding comes first, then a frame that grows to
        // the size on offer and pins the content to the top left, then the background, which thus
        // covers the whole page. Applied before the frame, the canvas colour would end with the
        // content. The 24 points of padding also leave a bare margin, from which the window test
        // reads its pixel.
        return VStack(HorizontalAlignment::leading, 14, {
                                                            HStack(VerticalAlignment::lastTextBaseline, 16, {
                                                                Text("25:00").font(OrvaneFont::display54()).foreground(OrvanePalette::textPrimary()),
                                                                Text("Today").font(OrvaneFont::display28()).foreground(OrvanePalette::textEmphasis()),
                                                                Text("Figtree body text").font(OrvaneFont::regular13()).foreground(OrvanePalette::textSecondary()),
                                                            }),
                                                            heading("Palette"),
                                                            palette(),
                                                            heading("Buttons"),
                                                            buttons(),
                                                            heading("Controls"),
                                                            HStack(VerticalAlignment::top, 20, {segments, tiles}),
                                                            TextField("Intention", name.binding()).textFieldStyle(TextFieldStyle::plain).frame({.width = 260}).modifier(OrvaneFieldModifier{38}),
                                                            HStack(VerticalAlignment::top, 20, {chrome, progress}),
                                                            settings.frame({.width = 460}),
                                                        })
            .padding(24)
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
            .background(Rectangle().fill(OrvanePalette::canvas()));
    }
};

// The height has to grow with the page. The appearance test wants the text it looks up to end
// above 1060 - 24 = 1036, the start of the bottom padding, so pieces added further up can make
// that check fail until this number is raised.
constexpr Size gallerySize{760, 1060};

fs::path galleryFolder() { return orvane::test::pictureFolder("design-gallery"); }

} // namespace

TEST(DesignGallery, EveryPieceInBothAppearances) {
    // One driver serves both passes, so the second picture also shows that a view already on
    // screen takes on a new colour scheme without being rebuilt by the test.
    ViewDriver driver(Gallery{}, gallerySize);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        driver.setColorScheme(scheme);
        const char* name = scheme == ColorScheme::dark ? "design-gallery-dark" : "design-gallery-light";
        // The picture is written before the snapshot is compared, so the current look can be
        // examined even when the comparison fails. Both use the same name, which makes them easy
        // to match.
        driver.writePNG(galleryFolder() / (std::string(name) + ".png"), 1);
        snapshot(driver, name);
        // Nothing is cut off at the bottom of the page.
        EXPECT_LT(driver.text("Balanced").frame().maxY(), gallerySize.height - 24);
    }
}

TEST(DesignGallery, ThroughTheWindowHostInTheStoredTheme) {
    orvane::testing::ScopedAppearance appearance;   // the stored theme sets the application's
    // The order of set-up matters: the defaults are made standard and given the theme before the
    // window gets its content, so the appearance modifier finds "cream" the first time it looks.
    // On leaving the test, the scope ends before the defaults object it was given is destroyed.
    orvane::platform::UserDefaults defaults;
    orvane::testing::ScopedStandardDefaults standard(defaults);
    defaults.set(orvaneAppearanceThemeKey, "cream");
    orvane::platform::ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto window = host.createWindow(display::WindowOptions::normal("Gallery", {gallerySize.width, gallerySize.height}));
    // The modifier is added here and not inside the page, because the other test chooses the
    // colour scheme itself and must not have it decided by a stored theme.
    window->setContent(std::make_shared<ViewContent>(View(Gallery{}).modifier(OrvaneAppearanceModifier{})));
    window->show();
    // Showing the window only queues work on this hand-driven loop. It has to run until nothing is
    // left before the window's contents are written out.
    loop.runUntilIdle();
    auto files = host.writeVisibleWindows(galleryFolder());
    // Stops the test here if the count is wrong, since the next lines index the first file.
    ASSERT_EQ(files.size(), 1u);
    fs::path png = galleryFolder() / "design-gallery-window-cream.png";
    // The folder survives from one run to the next. Without the overwrite option the copy would
    // throw as soon as the picture of an earlier run is there.
    fs::copy_file(files[0], png, fs::copy_options::overwrite_existing);
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // Rows are a stride apart in bytes, which may be more than the width times four, so the step
    // down to row 4 uses the stride. Index 4 in that row, counted in 32-bit pixels, then gives the
    // point (4, 4), well inside the 24-point margin where nothing but the canvas is drawn.
    auto* row = cairo_image_surface_get_data(image) + 4 * cairo_image_surface_get_stride(image);
    // The mask drops the top byte, which is not part of the colour, and leaves red, green and
    // blue. A dark canvas would read 0x101510 here.
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(row)[4] & 0xFFFFFF, 0xF5EAD8u);  // the cream canvas
    // The row pointer refers to memory owned by the surface, so the surface is released after the
    // pixel has been read.
    cairo_surface_destroy(image);
}

} // namespace gallery_test
