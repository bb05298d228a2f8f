/*
 * Checks the path from a stored theme text to the colours on screen. The text in the standard
 * defaults is parsed into a theme, which the appearance modifier applies to its content and to the
 * application, and palette colours then resolve to their light or dark variant. Windows live on a
 * headless host with a manual run loop, so a change is looked at after runUntilIdle(). A counter
 * inside each page shows that recolouring keeps view state.
 */
#include "DesignTestSupport.h"
#include "platform/display/HeadlessHost.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/design/OrvanePalette.h"

#include <gtest/gtest.h>

namespace appearance_theme_test {

using namespace orvane;
using namespace orvane::platform::ui;
namespace display = orvane::platform::display;
namespace desktop = orvane::platform::system;
using orvane::platform::ManualRunLoop;
using orvane::platform::UserDefaults;
using orvane::test::describe;

namespace {

// Memory defaults as the standard ones, and the application's appearance as a fresh process has it.
class AppearanceTest : public ::testing::Test {
protected:
    orvane::testing::ScopedAppearance appearance;
    // Declared before the member that installs it as the standard defaults. Members are destroyed
    // in reverse order, so the replacement ends while this object still exists.
    UserDefaults defaults;
    orvane::testing::ScopedStandardDefaults standard{defaults};
};

// A page in palette colours with a counter of its own, to see that a theme change keeps state.
struct Page {
    // A slot shared with the test. The state is created inside body(), and this is how code
    // outside the view gets hold of it; the optional is empty until body() has run.
    std::shared_ptr<std::optional<State<int>>> counter;
    View body(Context& context) const {
        auto count = context.state<int>(0);
        *counter = count;
        return ZStack({Rectangle().fill(OrvanePalette::canvas()), Text("Count " + std::to_string(*count)).foreground(OrvanePalette::textPrimary())});
    }
};

// An open window with one page, either wrapped in the appearance modifier or left plain. The plain
// kind shows what a page receives from the application's appearance alone.
struct Window {
    std::shared_ptr<std::optional<State<int>>> counter = std::make_shared<std::optional<State<int>>>();
    std::shared_ptr<ViewContent> content;
    std::shared_ptr<display::Window> window;

    Window(display::HeadlessHost& host, bool themed) {
        View page = Page{counter};
        content = std::make_shared<ViewContent>(themed ? page.modifier(OrvaneAppearanceModifier{}) : page);
        window = host.createWindow(display::WindowOptions::normal("Page", {120, 60}));
        window->setContent(content);
        window->show();
    }
    Inspected root() const { return Inspected(content->graph().root()); }
    // The rectangle is the page's one shape, so index 0 is its canvas colour, described as a hex
    // text. at() throws if the page has not produced a shape.
    std::string canvas() const { return describe(*orvane::test::shapesUnder(root()).at(0).fill()); }
    std::string text() const { return root().find([](const Node& n) { return n.kind() == NodeKind::text; }).text(); }
};

} // namespace

// Anything but an exact raw value falls back to dark: a missing key, an empty text, other
// capitals, a leading blank or a value of another type. Reading must leave the stored text as it
// was.
TEST_F(AppearanceTest, StoredThemeIsDarkUnlessTheTextIsExactlyARawValue) {
    EXPECT_EQ(storedOrvaneAppearanceTheme(), OrvaneAppearanceTheme::dark);  // missing
    const std::pair<const char*, OrvaneAppearanceTheme> cases[] = {
        {"cream", OrvaneAppearanceTheme::cream}, {"dark", OrvaneAppearanceTheme::dark}, {"system", OrvaneAppearanceTheme::system},
        {"", OrvaneAppearanceTheme::dark},       {"Cream", OrvaneAppearanceTheme::dark}, {"light", OrvaneAppearanceTheme::dark},
        {" cream", OrvaneAppearanceTheme::dark}, {"SYSTEM", OrvaneAppearanceTheme::dark},
    };
    for (auto [text, theme] : cases) {
        SCOPED_TRACE(text);
        defaults.set(orvaneAppearanceThemeKey, text);
        EXPECT_EQ(storedOrvaneAppearanceTheme(), theme);
        EXPECT_EQ(defaults.stringValue(orvaneAppearanceThemeKey), text);  // never rewritten
    }
    defaults.set(orvaneAppearanceThemeKey, true);  // not even a text
    EXPECT_EQ(storedOrvaneAppearanceTheme(), OrvaneAppearanceTheme::dark);

    // Writing a theme as text and parsing it again has to give the same theme, for every member of
    // the list.
    for (auto theme : allOrvaneAppearanceThemes) EXPECT_EQ(orvaneAppearanceThemeFromString(toString(theme)), theme);
    EXPECT_FALSE(orvaneAppearanceThemeFromString("Dark"));
    EXPECT_EQ(colorScheme(OrvaneAppearanceTheme::cream), ColorScheme::light);
    EXPECT_EQ(colorScheme(OrvaneAppearanceTheme::dark), ColorScheme::dark);
    // The system theme has no scheme of its own; the empty optional leaves the decision to the
    // desktop.
    EXPECT_FALSE(colorScheme(OrvaneAppearanceTheme::system));
}

TEST_F(AppearanceTest, SwitchingTheThemeRecoloursEveryOpenWindowAndKeepsItsViews) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    Window dashboard(host, true), popover(host, true);
    loop.runUntilIdle();
    for (Window* w : {&dashboard, &popover}) EXPECT_EQ(w->canvas(), "#101510");  // dark without a stored theme
    EXPECT_EQ(ApplicationAppearance::shared().appearance(), ColorScheme::dark);

    (*dashboard.counter)->set(3);
    (*popover.counter)->set(5);
    // The counter changes are drawn before the draw count is taken. Otherwise their redraw could
    // satisfy the check below without any change of theme.
    loop.runUntilIdle();
    int draws = dashboard.window->drawCount();
    defaults.set(orvaneAppearanceThemeKey, "cream");
    loop.runUntilIdle();
    EXPECT_EQ(ApplicationAppearance::shared().appearance(), ColorScheme::light);
    EXPECT_GT(dashboard.window->drawCount(), draws);
    EXPECT_EQ(dashboard.canvas(), "#F5EAD8");
    EXPECT_EQ(popover.canvas(), "#F5EAD8");
    EXPECT_EQ(dashboard.text(), "Count 3");
    EXPECT_EQ(popover.text(), "Count 5");

    // A window opened later starts in the application's appearance, themed or not.
    Window later(host, false);
    loop.runUntilIdle();
    EXPECT_EQ(later.canvas(), "#F5EAD8");

    // An unknown text is dark again; a change of another key rebuilds nothing.
    defaults.set(orvaneAppearanceThemeKey, "Cream");
    loop.runUntilIdle();
    for (Window* w : {&dashboard, &popover, &later}) EXPECT_EQ(w->canvas(), "#101510");
    // A new baseline after the return to dark: the count must stay exactly equal when an unrelated
    // key is written.
    draws = dashboard.window->drawCount();
    defaults.set("floatingTimer.stayAboveNormalWindows", false);
    loop.runUntilIdle();
    EXPECT_EQ(dashboard.window->drawCount(), draws);
}

// With the system theme the application's appearance is empty and the canvas follows the published
// desktop scheme, from light to dark, while the counter keeps its 2.
TEST_F(AppearanceTest, TheSystemThemeFollowsTheDesktop) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    orvane::platform::Published<desktop::ColorScheme> desktopScheme{desktop::ColorScheme::light};
    // Kept in a variable for the whole test. It is declared after the published scheme it was made
    // from, and is therefore destroyed before it.
    auto following = followDesktopColorScheme(desktopScheme);
    defaults.set(orvaneAppearanceThemeKey, "system");
    Window themed(host, true);
    loop.runUntilIdle();
    EXPECT_EQ(ApplicationAppearance::shared().appearance(), std::nullopt);
    EXPECT_EQ(themed.canvas(), "#F5EAD8");
    (*themed.counter)->set(2);

    desktopScheme.set(desktop::ColorScheme::dark);
    loop.runUntilIdle();
    EXPECT_EQ(themed.canvas(), "#101510");
    EXPECT_EQ(themed.text(), "Count 2");

    // A chosen theme wins over the desktop, in the content and for the application.
    defaults.set(orvaneAppearanceThemeKey, "cream");
    loop.runUntilIdle();
    // The desktop is still dark at this point, so the light canvas shows that the chosen theme has
    // taken precedence.
    EXPECT_EQ(themed.canvas(), "#F5EAD8");
    EXPECT_EQ(themed.text(), "Count 2");
    EXPECT_EQ(ApplicationAppearance::shared().colorScheme(), ColorScheme::light);
}

// The popover is open from the start through its binding, so its content can be inspected at once.
// It has to take the theme of the page that presents it.
TEST_F(AppearanceTest, ThemedContentForcesItsThemeOnItsPresentations) {
    defaults.set(orvaneAppearanceThemeKey, "cream");
    View page = Text("Page").popover(Binding<bool>::variable(true), [] { return Text("Inside").foreground(OrvanePalette::textPrimary()); });
    ViewDriver driver(page.modifier(OrvaneAppearanceModifier{}), {300, 200});
    // Set to the opposite of the stored cream theme, so that a light result can come only from the
    // modifier and not from the surroundings.
    driver.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(driver.text("Page").colorScheme(), ColorScheme::light);
    EXPECT_EQ(driver.text("Inside").colorScheme(), ColorScheme::light);
    EXPECT_EQ(describe(*driver.text("Inside").fill()), "#201E1D");
}

} // namespace appearance_theme_test
