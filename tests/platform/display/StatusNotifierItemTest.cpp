// The tray icon as a StatusNotifierItem, seen from a stand-in panel on a private bus: what the
// item tells the panel, what the panel's calls do, and the handing over to the XEmbed icon when
// the panel goes away and back when it returns.

#include "NotifierWatcher.h"
#include "X11Fixture.h"

#include "platform/display/StatusNotifierItem.h"
#include "platform/display/TrayStatusItem.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/TempDirectory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace status_notifier_item_test {

using namespace orvane::platform;
using namespace orvane::platform::display;
using orvane::testing::NotifierWatcher;
using orvane::testing::X11Fixture;

namespace {

// One colour over the whole icon.
StatusItem::Painter filled(Color c) {
    return [c](cairo_t* cr, Size, Color) {
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_paint(cr);
    };
}

// An owned GVariant, let go at the end of the scope.
struct Owned {
    GVariant* value = nullptr;
    explicit Owned(GVariant* v) : value(v) {}
    ~Owned() {
        if (value) g_variant_unref(value);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    explicit operator bool() const { return value != nullptr; }
};

std::string text(const Owned& v) { return v ? g_variant_get_string(v.value, nullptr) : "<none>"; }

struct Pixmap {
    int width = 0, height = 0;
    std::vector<unsigned char> bytes;
};

std::vector<Pixmap> pixmaps(const Owned& v) {
    std::vector<Pixmap> out;
    if (!v) return out;
    GVariantIter iter;
    g_variant_iter_init(&iter, v.value);
    gint32 w = 0, h = 0;
    GVariant* bytes = nullptr;
    while (g_variant_iter_next(&iter, "(ii@ay)", &w, &h, &bytes)) {
        gsize n = 0;
        const auto* data = static_cast<const unsigned char*>(g_variant_get_fixed_array(bytes, &n, 1));
        out.push_back({w, h, std::vector<unsigned char>(data, data + n)});
        g_variant_unref(bytes);
    }
    return out;
}

class NotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (watcher.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    }
    // Runs the loop until `done` holds or ten seconds pass (a guard, not a measurement). What the
    // stand-in panel sees happens on its own thread, which never wakes this loop: it is looked at
    // again every few milliseconds.
    template <class F> bool spin(F done) {
        bool timedOut = false;
        auto limit = loop.oneShot(10, [&] { timedOut = true; });
        auto look = loop.repeating(0.005, [] {});
        bool met = false;
        loop.runUntil([&] { return (met = done()) || timedOut; });
        return met;
    }
    std::unique_ptr<StatusNotifierItem> makeItem(bool pointerKnownEverywhere = false) {
        StatusNotifierItem::Options options;
        options.busAddress = watcher.address();
        options.pointerLocation = [this] { return pointer; };
        options.pointFromPanel = fromPanel;
        options.pointerKnownEverywhere = pointerKnownEverywhere;
        auto item = std::make_unique<StatusNotifierItem>(loop, options);
        StatusNotifierItem* raw = item.get();
        EXPECT_TRUE(spin([&] { return raw->registration() == StatusNotifierItem::Registration::registered; }));
        return item;
    }
    GVariant* menuCall(const StatusNotifierItem& item, const char* method, GVariant* parameters) {
        return watcher.call(item.serviceName(), "/MenuBar", "com.canonical.dbusmenu", method, parameters);
    }
    void event(const StatusNotifierItem& item, int id, const char* name) {
        Owned(menuCall(item, "Event", g_variant_new("(isvu)", id, name, g_variant_new_int32(0), 0u)));
    }
    // Lets everything the item posted to the main loop run.
    void drain() {
        bool turned = false;
        loop.post([&] { turned = true; });
        loop.runUntil([&] { return turned; });
    }

    NotifierWatcher watcher;
    MainRunLoop loop;
    Point pointer{640, 12};
    std::function<Point(Point)> fromPanel;
};

} // namespace

TEST_F(NotifierItemTest, RegistersUnderItsServiceNameAndDescribesItself) {
    auto item = makeItem();
    const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    EXPECT_EQ(item->serviceName(), name);
    EXPECT_EQ(watcher.registered(), std::vector<std::string>{name});
    EXPECT_TRUE(item->isDocked());
    EXPECT_FALSE(item->frame());

    item->setAccessibilityLabel("ORVANE — 24:13 left");
    // Red on the whole icon, then half-transparent blue: each pixel goes out unpremultiplied as
    // the bytes A, R, G, B.
    for (auto [colour, first] : {std::pair{Color{1, 0, 0, 1}, std::vector<unsigned char>{255, 255, 0, 0}},
                                 std::pair{Color{0, 0, 1, 0.5}, std::vector<unsigned char>{128, 0, 0, 255}}}) {
        item->setPainter(filled(colour));
        auto icons = pixmaps(Owned(watcher.itemProperty(name, "IconPixmap")));
        ASSERT_EQ(icons.size(), 5u);
        for (std::size_t i = 0; i < icons.size(); ++i) {
            int size = StatusNotifierItem::pixmapSizes[i];
            EXPECT_EQ(icons[i].width, size);
            EXPECT_EQ(icons[i].height, size);
            ASSERT_EQ(icons[i].bytes.size(), std::size_t(size) * size * 4);
            EXPECT_EQ(std::vector<unsigned char>(icons[i].bytes.begin(), icons[i].bytes.begin() + 4), first);
            EXPECT_EQ(std::vector<unsigned char>(icons[i].bytes.end() - 4, icons[i].bytes.end()), first);
        }
    }

    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "Category"))), "ApplicationStatus");
    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "Status"))), "Active");
    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "Title"))), "ORVANE — 24:13 left");
    Owned isMenu(watcher.itemProperty(name, "ItemIsMenu"));
    ASSERT_TRUE(isMenu);
    EXPECT_FALSE(g_variant_get_boolean(isMenu.value));
    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "Menu"))), "/MenuBar");
    Owned tip(watcher.itemProperty(name, "ToolTip"));
    ASSERT_TRUE(tip);
    const char* title = nullptr;
    g_variant_get_child(tip.value, 2, "&s", &title);
    EXPECT_STREQ(title, "ORVANE — 24:13 left");

    // A second item of the process takes the next number; a freed number is taken again.
    {
        StatusNotifierItem second(loop, {watcher.address(), nullptr, "second"});
        EXPECT_EQ(second.serviceName(), "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-2");
    }
    StatusNotifierItem third(loop, {watcher.address(), nullptr, "third"});
    EXPECT_EQ(third.serviceName(), "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-2");
}

// GNOME Shell's AppIndicator also follows the bus name an item registers with, and drops the item
// when it sees that name appear after reading the item (on a busy machine). Where the shell is
// the watcher the item registers by its path, and it still registers again when dropped under
// the name the extension gives it.
TEST_F(NotifierItemTest, WhereGnomeShellWatchesTheItemRegistersByItsPath) {
    watcher.actAsGnomeShell();
    auto item = makeItem();
    ASSERT_EQ(watcher.registered().size(), 1u);
    const std::string name = watcher.registered()[0];
    EXPECT_TRUE(name.starts_with(':') && name.ends_with("@/StatusNotifierItem")) << name;
    EXPECT_EQ(watcher.propertiesAtRegistration()[0].count("Menu"), 1u) << "the item was not read at its path";
    watcher.drop(name);
    EXPECT_TRUE(spin([&] { return watcher.registered() == std::vector<std::string>{name} && item->isDocked(); })) << "not registered again";
}

TEST_F(NotifierItemTest, APanelReadingEveryPropertyAtRegistrationFindsTheWholeItem) {
    StatusNotifierItem item(loop, {.busAddress = watcher.address()});
    // The main thread is kept busy until the item is on the bus (as drawing its first icon can
    // keep it), then gives it what the program gives it at start, all in that one turn.
    for (int asked = 0; asked < 1000; ++asked) {
        Owned owner(watcher.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                 g_variant_new("(s)", item.serviceName().c_str())));
        gboolean owned = FALSE;
        if (owner) g_variant_get(owner.value, "(b)", &owned);
        if (owned) break;
    }
    item.setPainter(filled({0.9, 0.9, 0.9, 1}));
    item.setIconName("orvane-tray-symbolic", "/opt/orvane/share/orvane/icons");
    item.setAccessibilityLabel("ORVANE");
    item.setMenu({{.title = "Open ORVANE", .action = [] {}}});
    ASSERT_TRUE(spin([&] { return item.isDocked(); }));
    auto seen = watcher.propertiesAtRegistration();
    ASSERT_EQ(seen.size(), 1u);
    // Every property GNOME's AppIndicator, Plasma and Xfce's panel read; those that describe the
    // item say something.
    const std::map<std::string, std::string> expected{
        {"Category", "'ApplicationStatus'"}, {"Id", "'orvane'"}, {"Title", "'ORVANE'"}, {"Status", "'Active'"},
        {"WindowId", "0"}, {"IconThemePath", "'/opt/orvane/share/orvane/icons'"}, {"Menu", "'/MenuBar'"},
        {"ItemIsMenu", "false"}, {"IconName", "'orvane-tray-symbolic'"}, {"IconPixmap", ""},
        {"OverlayIconName", "''"}, {"OverlayIconPixmap", ""}, {"AttentionIconName", "''"},
        {"AttentionIconPixmap", ""}, {"AttentionMovieName", "''"}, {"ToolTip", ""},
        {"IconAccessibleDesc", "'ORVANE'"}, {"AttentionAccessibleDesc", "'ORVANE'"}, {"XAyatanaLabel", "''"},
        {"XAyatanaLabelGuide", "''"}, {"XAyatanaOrderingIndex", "0"},
    };
    for (const auto& [name, value] : expected) {
        auto it = seen[0].find(name);
        ASSERT_NE(it, seen[0].end()) << name << " is missing";
        if (!value.empty()) {
            EXPECT_EQ(it->second, value) << name;
        }
    }
    EXPECT_EQ(seen[0].size(), expected.size());
    EXPECT_EQ(seen[0]["IconPixmap"].find("[(16, 16, "), 0u) << "the icon's pixels are there";
    EXPECT_NE(seen[0]["ToolTip"].find("'ORVANE'"), std::string::npos);
}

TEST_F(NotifierItemTest, ASymbolicIconGoesOutByNameBesideThePixmaps) {
    auto item = makeItem();
    const std::string name = item->serviceName();
    item->setPainter(filled(Color{1, 1, 1, 1}));
    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "IconName"))), "");
    item->setIconName("orvane-tray-symbolic", "/opt/orvane/share/orvane/icons");
    ASSERT_TRUE(spin([&] { return watcher.newIcons() == 2; }));
    // The panel loads the named icon from the theme folder and draws it in its own colour; the
    // pixmaps stay for panels that cannot.
    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "IconName"))), "orvane-tray-symbolic");
    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "IconThemePath"))), "/opt/orvane/share/orvane/icons");
    EXPECT_EQ(pixmaps(Owned(watcher.itemProperty(name, "IconPixmap"))).size(), 5u);
    item->setIconName("orvane-tray-symbolic", "/opt/orvane/share/orvane/icons");  // the same: nothing to tell
    item->setIconName("", "");
    ASSERT_TRUE(spin([&] { return watcher.newIcons() == 3; }));
    EXPECT_EQ(text(Owned(watcher.itemProperty(name, "IconName"))), "");
}

// A dark panel gets the light twin of a symbolic icon where the theme folder holds one: panels
// that draw a named icon as the file has it then show a light glyph there.
TEST(NotifierItemName, ADarkPanelGetsTheLightTwinWhereTheThemeHoldsOne) {
    orvane::testing::TempDirectory theme;
    std::filesystem::create_directories(theme / "hicolor/scalable/status");
    for (const char* file : {"glyph-symbolic.svg", "glyph-light-symbolic.svg", "plain-symbolic.svg"})
        std::ofstream(theme / "hicolor/scalable/status" / file) << "<svg/>";
    const Color dark = StatusItem::lightPanelForeground, light = StatusItem::defaultForeground;
    struct Case {
        std::string name, themePath;
        Color panelForeground;
        std::string sent;
    };
    for (const auto& c : std::vector<Case>{{"glyph-symbolic", theme.path(), light, "glyph-light-symbolic"},
                                           {"glyph-symbolic", theme.path(), dark, "glyph-symbolic"},
                                           {"plain-symbolic", theme.path(), light, "plain-symbolic"},  // no twin
                                           {"glyph-symbolic", "", light, "glyph-symbolic"},
                                           {"", theme.path(), light, ""}})
        EXPECT_EQ(StatusNotifierItem::nameForPanel(c.name, c.themePath, c.panelForeground), c.sent) << c.name;
}

// What Plasma's shell prints of its trays is read line by line; a line it could not have printed
// (a field missing or too many, not a number, an edge no panel has, an empty frame) is left out,
// and the lines around it still count.
TEST(NotifierItemShellTrays, LinesTheShellCouldNotHavePrintedAreLeftOut) {
    using Tray = StatusNotifierItem::ShellTray;
    const Tray bottom{{0, 0, 1280, 800}, "bottom", 44, {154, 8, 86.5, 28}};
    const Tray left{{1280, 0, 1024, 768}, "left", 36, {4, 120, 28, 60}};
    struct Case {
        const char* printed;
        std::vector<Tray> read;
    };
    for (const auto& c : std::vector<Case>{
             {"0 0 0 1280 800 bottom 44 154 8 86.5 28", {bottom}},
             {"0 0 0 1280 800 bottom 44 154 8 86.5 28\n1 1280 0 1024 768 left 36 4 120 28 60", {bottom, left}},
             {"0 0 0 1280 800 bottom 44 154 8 86.5 28\n0 0 0 1280 800 middle 44 154 8 86 28\n1 1280 0 1024 768 left 36 4 120 28 60",
              {bottom, left}},
             {"0 0 0 1280 800 bottom 44 154 8 86", {}},
             {"0 0 0 1280 800 bottom 44 154 8 86 28 5", {}},
             {"0 0 0 1280 800 bottom 44 154 8 NaN 28", {}},
             {"0 0 0 1280 800 bottom 44 154 8 eighty 28", {}},
             {"0 0 0 1280 800 bottom 0 154 8 86 28", {}},
             {"0 0 0 1280 800 bottom 44 154 8 0 28", {}},
             {"0  0 1280 800 bottom 44 154 8 86 28", {}},
             {"", {}},
             {"Error: TypeError: panels is not a function", {}},
         })
        EXPECT_EQ(StatusNotifierItem::parseShellTrays(c.printed), c.read) << c.printed;
}

TEST_F(NotifierItemTest, ClicksLandWhereThePanelSaysElseWhereThePointerIs) {
    // The panel counts pixels from the top of the screen; screen space runs up from the bottom.
    fromPanel = [](Point p) { return Point{p.x, 1080 - p.y}; };
    auto item = makeItem();
    std::vector<StatusClick> clicks;
    auto sub = item->clicked.connect([&](const StatusClick& c) { clicks.push_back(c); });
    struct Case {
        const char* method;
        int x, y;
        PointerButton button;
        Rect at;
    };
    // GNOME's AppIndicator and Plasma send the point clicked; other panels 0, 0, which leaves the
    // pointer to ask. A middle click is the secondary activation.
    const Case cases[] = {
        {"Activate", 1850, 16, PointerButton::left, {1850, 1064, 1, 1}},
        {"Activate", 0, 0, PointerButton::left, {640, 12, 1, 1}},
        {"SecondaryActivate", 1702, 1058, PointerButton::middle, {1702, 22, 1, 1}},
        {"ContextMenu", 5, 5, PointerButton::right, {5, 1075, 1, 1}},
        {"ContextMenu", 0, 0, PointerButton::right, {640, 12, 1, 1}},
    };
    for (const auto& c : cases) {
        std::size_t before = clicks.size();
        Owned(watcher.call(item->serviceName(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", c.method,
                           g_variant_new("(ii)", c.x, c.y)));
        ASSERT_TRUE(spin([&] { return clicks.size() == before + 1; })) << c.method;
        EXPECT_EQ(clicks.back().button, c.button) << c.method;
        EXPECT_EQ(clicks.back().iconFrame, c.at) << c.method << " at " << c.x << ", " << c.y;
    }
}

// Where the pointer is known wherever it is (X11), a point far from it is no icon's: mate-panel
// sends 0, 26 for its icon at the bottom right. A point near it is the panel's to give.
TEST_F(NotifierItemTest, APanelsPointFarFromThePointerGivesWayToThePointer) {
    fromPanel = [](Point p) { return Point{p.x, 1080 - p.y}; };
    pointer = {1850, 14};
    auto item = makeItem(true);
    std::vector<StatusClick> clicks;
    auto sub = item->clicked.connect([&](const StatusClick& c) { clicks.push_back(c); });
    struct Case {
        int x, y;
        Rect at;
    };
    const Case cases[] = {
        {0, 26, {1850, 14, 1, 1}},
        {1840, 1060, {1840, 20, 1, 1}},
        {0, 0, {1850, 14, 1, 1}},
    };
    for (const auto& c : cases) {
        std::size_t before = clicks.size();
        Owned(watcher.call(item->serviceName(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", c.x, c.y)));
        ASSERT_TRUE(spin([&] { return clicks.size() == before + 1; }));
        EXPECT_EQ(clicks.back().iconFrame, c.at) << "at " << c.x << ", " << c.y;
    }
}

TEST_F(NotifierItemTest, ANewIconIsAnnouncedOnlyWhenThePixelsChange) {
    auto item = makeItem();
    Color colour{0, 0.5, 0, 1};
    item->setPainter([&colour](cairo_t* cr, Size, Color) {
        cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
        cairo_paint(cr);
    });
    ASSERT_TRUE(spin([&] { return watcher.newIcons() == 1; }));
    auto before = pixmaps(Owned(watcher.itemProperty(item->serviceName(), "IconPixmap")));

    item->refresh();  // nothing changed: nothing to tell
    colour = {0.9, 0.6, 0.1, 1};
    item->refresh();
    ASSERT_TRUE(spin([&] { return watcher.newIcons() == 2; }));
    auto after = pixmaps(Owned(watcher.itemProperty(item->serviceName(), "IconPixmap")));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after[0].bytes, before[0].bytes);
    EXPECT_EQ(watcher.newIcons(), 2);
}

TEST_F(NotifierItemTest, TheMenuIsExportedAndOnlyItsCurrentChoosableItemsRun) {
    auto item = makeItem();
    std::vector<std::string> ran;
    int opened = 0;
    auto opening = item->menuWillOpen.connect([&] { ++opened; });
    TrayMenuItem disabled{.title = "Pause", .enabled = false, .action = [&] { ran.push_back("Pause"); }};
    item->setMenu({{.title = "Start_Focus", .action = [&] { ran.push_back("Start"); }}, {.isSeparator = true}, disabled});

    Owned reply(menuCall(*item, "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0))));
    ASSERT_TRUE(reply);
    GVariant* root = g_variant_get_child_value(reply.value, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    ASSERT_EQ(g_variant_n_children(children), 3u);
    std::vector<int> ids;
    std::vector<std::string> labels;
    std::vector<bool> enabled;
    for (gsize i = 0; i < 3; ++i) {
        GVariant* child = g_variant_get_variant(g_variant_get_child_value(children, i));
        gint32 id = 0;
        g_variant_get_child(child, 0, "i", &id);
        ids.push_back(id);
        GVariant* props = g_variant_get_child_value(child, 1);
        const char* label = nullptr;
        labels.push_back(g_variant_lookup(props, "label", "&s", &label) ? label : "");
        gboolean on = TRUE;
        g_variant_lookup(props, "enabled", "b", &on);
        enabled.push_back(on);
        g_variant_unref(props);
        g_variant_unref(child);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    EXPECT_EQ(labels, (std::vector<std::string>{"Start__Focus", "", "Pause"}));  // "_" would mark a mnemonic
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false}));

    event(*item, 0, "opened");
    event(*item, ids[0], "clicked");
    event(*item, ids[2], "clicked");  // disabled
    event(*item, 999, "clicked");     // never in the menu
    drain();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ran, std::vector<std::string>{"Start"});

    // A new menu: a click meant for an item of the old one does nothing.
    item->setMenu({{.title = "Stop", .action = [&] { ran.push_back("Stop"); }}});
    event(*item, ids[0], "clicked");
    drain();
    EXPECT_EQ(ran, std::vector<std::string>{"Start"});
}

namespace {

// Where the program's icons show: a stand-in watcher on a private bus (its host shows the items it
// holds), and an XEmbed tray of the test's own (the fallback icon is docked while one is there),
// with the run loop's clock in the test's hands.
class OneTrayIcon : public ::testing::Test {
protected:
    void SetUp() override {
        if (watcher.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    }
    // The fallback icon: docked while the test's XEmbed tray is there.
    class StandInIcon final : public StatusItem {
    public:
        explicit StandInIcon(OneTrayIcon& test) : test_(test) { test_.fallbacks.insert(this); }
        ~StandInIcon() override { test_.fallbacks.erase(this); }
        void setPainter(Painter) override {}
        void refresh() override {}
        void setAccessibilityLabel(const std::string&) override {}
        std::string accessibilityLabel() const override { return {}; }
        bool isDocked() const override { return test_.xembedTray; }
        std::optional<Rect> frame() const override { return std::nullopt; }

    private:
        OneTrayIcon& test_;
    };
    std::unique_ptr<TrayStatusItem> makeTray() {
        auto notifier = std::make_unique<StatusNotifierItem>(loop, StatusNotifierItem::Options{.busAddress = watcher.address()});
        return std::make_unique<TrayStatusItem>(std::move(notifier), [this] { return std::make_unique<StandInIcon>(*this); });
    }
    void setXEmbedTray(bool there) {
        xembedTray = there;
        auto icons = fallbacks;
        for (auto* icon : icons) icon->dockedChanged.emit(there);
    }
    // Turns the loop until `done` holds, or ten seconds pass (a guard, not a measurement). The
    // item's bus thread wakes the loop with what it posts; the stand-in's thread does not, so the
    // loop also looks again every few milliseconds.
    template <class F> bool settle(F done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            loop.runUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            loop.waitForWork(0.001);
        }
    }
    // Once the item has answered the stand-in a question, it has taken in all the stand-in said
    // before, and its main loop has run what that posted.
    void catchUp(const TrayStatusItem& tray) {
        GVariant* id = watcher.call(tray.notifierItem().serviceName(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"));
        ASSERT_TRUE(id) << "the item did not answer";
        g_variant_unref(id);
        loop.runUntilIdle();
    }
    bool watcherHolds(const TrayStatusItem& tray) {
        auto holding = watcher.holding();
        return std::find(holding.begin(), holding.end(), tray.notifierItem().serviceName()) != holding.end();
    }
    // The icons a person sees: the item where the watcher's host shows it, the fallback where
    // the XEmbed tray docks it.
    int iconsShown(const TrayStatusItem& tray) {
        bool item = watcher.onTheBus() && watcher.hasHost() && watcherHolds(tray);
        bool fallback = tray.fallback() && tray.fallback()->isDocked();
        return int(item) + int(fallback);
    }

    NotifierWatcher watcher;
    ManualRunLoop loop;
    bool xembedTray = false;
    std::set<StandInIcon*> fallbacks;
};

std::string named(StatusNotifierItem::Registration r) {
    switch (r) {
    case StatusNotifierItem::Registration::pending: return "pending";
    case StatusNotifierItem::Registration::registered: return "registered";
    case StatusNotifierItem::Registration::unavailable: return "unavailable";
    }
    return "?";
}

} // namespace

// In every order of what a desktop does as a session starts and runs (the watcher appears, it
// answers the registration, a host registers with it, an XEmbed tray appears and goes, the watcher
// goes), the program started before all of it or once the watcher is there (what came before the
// watcher the item cannot see), the watcher's answer coming as late as it does and taking the item
// in every other order, refusing it in the rest: after each step at most one icon shows, and one
// does wherever a tray would show it.
TEST_F(OneTrayIcon, AtMostOneIconInEveryOrderAndOneWhereverATrayWouldShowIt) {
    enum Step { start, watcherComes, answer, hostRegisters, xembedTrayComes, xembedTrayGoes, watcherGoes };
    const char* stepNames[] = {"the program starts", "the watcher comes", "the watcher answers", "a host registers",
                               "an XEmbed tray comes", "the XEmbed tray goes", "the watcher goes"};
    // Each pair: the first comes before the second.
    const std::pair<Step, Step> before[] = {{watcherComes, answer}, {start, answer}, {watcherComes, watcherGoes},
                                            {start, watcherGoes}, {xembedTrayComes, xembedTrayGoes}};
    std::vector<Step> order{start, watcherComes, answer, hostRegisters, xembedTrayComes, xembedTrayGoes, watcherGoes};
    int orders = 0;
    do {
        auto at = [&](Step s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
        bool startsFirst = order[0] == start || (order[0] == watcherComes && order[1] == start);
        if (!startsFirst || !std::all_of(std::begin(before), std::end(before), [&](auto& p) { return at(p.first) < at(p.second); })) continue;
        bool takes = ++orders % 2 == 1;
        {
            std::string trail;
            for (Step s : order) trail += std::string(trail.empty() ? "" : ", ") + stepNames[s];
            SCOPED_TRACE(trail + (takes ? " (taking the item)" : " (refusing the item)"));
            // No watcher, no host, no XEmbed tray; answers kept back until the step that gives them.
            watcher.leave();
            watcher.setHost(false);
            watcher.keepAnswersBack(true);
            setXEmbedTray(false);
            std::unique_ptr<TrayStatusItem> tray;
            std::set<Step> done;
            for (Step step : order) {
                switch (step) {
                case start: tray = makeTray(); break;
                case watcherComes: watcher.comeBack(); break;
                case answer: watcher.answer(takes); break;
                case hostRegisters: watcher.setHost(true); break;
                case xembedTrayComes: setXEmbedTray(true); break;
                case xembedTrayGoes: setXEmbedTray(false); break;
                case watcherGoes: watcher.leave(); break;
                }
                done.insert(step);
                if (!tray) continue;
                SCOPED_TRACE(std::string("after ") + stepNames[step]);
                // What the item comes to, and whether the watcher holds it (it has it from the
                // registration on, which the item makes whenever a watcher is there).
                bool watcherThere = done.count(watcherComes) && !done.count(watcherGoes);
                bool refused = done.count(answer) && !takes;
                using Registration = StatusNotifierItem::Registration;
                Registration expected = !watcherThere || !done.count(hostRegisters) || refused ? Registration::unavailable
                                        : done.count(answer)                                   ? Registration::registered
                                                                                               : Registration::pending;
                bool held = watcherThere && !refused;
                auto reached = [&] {
                    return tray->notifierItem().registration() == expected && watcherHolds(*tray) == held &&
                           bool(tray->fallback()) == (expected == Registration::unavailable);
                };
                ASSERT_TRUE(settle(reached)) << "the item is " << named(tray->notifierItem().registration()) << ", not "
                                             << named(expected) << "; the watcher holds it: " << watcherHolds(*tray)
                                             << "; fallback: " << bool(tray->fallback());
                // A late answer or word from a watcher that has gone changes nothing.
                catchUp(*tray);
                ASSERT_TRUE(reached()) << "the item went on to " << named(tray->notifierItem().registration());
                bool trayForUs = (watcherThere && done.count(hostRegisters) && !refused) || xembedTray;
                EXPECT_EQ(iconsShown(*tray), trayForUs ? 1 : 0);
                // Docked where it is known to show (a watcher that is still asked may show it).
                if (expected != Registration::pending) {
                    EXPECT_EQ(tray->isDocked(), iconsShown(*tray) == 1);
                }
            }
            tray.reset();
            watcher.answer(false);
            if (HasFailure()) return;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 180);
}

// GNOME's AppIndicator drops an item it failed to read as it registered: the item registers again
// after 1, 2, 4, 8 and 16 seconds, no icon in its place meanwhile, as the watcher may take it back
// any moment. Dropped once more, the watcher will not show it, and the XEmbed icon takes its place.
TEST_F(OneTrayIcon, ADroppedItemRegistersAgainAfterLongerPausesAndTheFallbackComesAfterTheLast) {
    setXEmbedTray(true);
    auto tray = makeTray();
    const std::string name = tray->notifierItem().serviceName();
    ASSERT_TRUE(settle([&] { return tray->isDocked() && !tray->fallback(); }));
    for (double pause : {1.0, 2.0, 4.0, 8.0, 16.0}) {
        SCOPED_TRACE(pause);
        watcher.drop(name);
        ASSERT_TRUE(settle([&] { return !tray->notifierItem().isDocked(); }));
        EXPECT_FALSE(tray->fallback());
        loop.advance(pause - 0.01);
        catchUp(*tray);
        EXPECT_TRUE(watcher.registered().empty()) << "registered again before the pause ended";
        loop.advance(0.01);
        EXPECT_TRUE(settle([&] { return watcher.registered() == std::vector<std::string>{name} && tray->isDocked(); }))
            << "not registered again";
        EXPECT_FALSE(tray->fallback());
    }
    watcher.drop(name);
    EXPECT_TRUE(settle([&] { return tray->fallback() != nullptr; })) << "no icon after the last drop";
    EXPECT_EQ(iconsShown(*tray), 1);
    loop.advance(3600);
    catchUp(*tray);
    EXPECT_TRUE(watcher.registered().empty()) << "registered once more after the last drop";
}

// GNOME's AppIndicator looks for items on the bus as it starts and takes them by their names. An
// item it took so is not registered again: given the item's path after that, it shows a second
// icon.
TEST_F(OneTrayIcon, AnItemTheWatcherTookByItselfIsNotRegisteredAgain) {
    watcher.leave();
    auto tray = makeTray();
    ASSERT_TRUE(settle([&] { return tray->notifierItem().registration() == StatusNotifierItem::Registration::unavailable; }));
    // The watcher comes and takes the item before the program's main loop turns again.
    watcher.comeBack();
    watcher.take(tray->notifierItem().serviceName());
    GVariant* id = watcher.call(tray->notifierItem().serviceName(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"));
    ASSERT_TRUE(id);
    g_variant_unref(id);
    EXPECT_TRUE(settle([&] { return tray->isDocked(); }));
    catchUp(*tray);
    EXPECT_TRUE(watcher.registered().empty()) << "registered once more";
    EXPECT_FALSE(tray->fallback());
}

// On a desktop whose panel comes and goes: the XEmbed icon stands in while no watcher runs.
TEST_F(X11Fixture, TheTrayIconMovesToTheXEmbedTrayWhileNoPanelWatchesAndBack) {
    NotifierWatcher watcher;
    if (watcher.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    host->setSessionBusAddress(watcher.address());
    auto created = host->createStatusItem();
    auto* item = dynamic_cast<TrayStatusItem*>(created.get());
    ASSERT_TRUE(item);
    item->setPainter(filled({0.2, 0.7, 0.3, 1}));
    item->setAccessibilityLabel("ORVANE");
    ASSERT_TRUE(spin([&] { return watcher.registered().size() == 1; }));
    ASSERT_TRUE(spin([&] { return item->isDocked(); }));
    EXPECT_FALSE(item->fallback());
    openTray();
    settle();
    EXPECT_EQ(trayIcon, 0u) << "no second icon while the panel shows one";

    watcher.leave();
    ASSERT_TRUE(spin([&] { return trayIcon != 0; }));
    ASSERT_TRUE(item->fallback());
    layOutTrayIcon(150, 2);
    ASSERT_TRUE(spin([&] { return item->isDocked() && item->fallback()->isDocked(); }));
    char* name = nullptr;
    XFetchName(peer, trayIcon, &name);
    EXPECT_STREQ(name, "ORVANE");
    XFree(name);

    watcher.comeBack();
    ASSERT_TRUE(spin([&] { return watcher.registered().size() == 2 && !item->fallback(); }));
    EXPECT_EQ(watcher.registered()[1], item->notifierItem().serviceName());
    EXPECT_TRUE(item->isDocked());
}

} // namespace status_notifier_item_test
