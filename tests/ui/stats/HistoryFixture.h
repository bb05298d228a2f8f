#pragma once

// The History page over a real controller and store: sessions, objects and projects are stored
// before launch, as an earlier run of the program left them. Times are Berlin wall times; the
// engine's clock stands at Monday 2 March 2026, 11:00 there.

#include "session/ControllerFixture.h"

#include "platform/foundation/Calendar.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/ImageNode.h"
#include "platform/ui/nodes/TextNode.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "ui/stats/history/SessionExplorerView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

struct HistoryFixture : ControllerFixture {
    // Windows apply the stored theme to the whole application.
    ScopedAppearance appearance;
    platform::Calendar calendar{"Europe/Berlin", 2, "en_US"};
    ScopedCalendar currentCalendar{calendar};
    std::optional<UUID> requested;
    std::vector<UUID> rewardsShown;
    int nextFocusShown = 0;
    std::unique_ptr<platform::ui::ViewDriver> driver;

    ~HistoryFixture() override { driver.reset(); }

    Date local(int month, int day, int hour, int minute, int year = 2026) const { return *calendar.date(year, month, day, hour, minute); }

    // A focus session from `start` for `minutes` (its planned length too).
    FocusSession session(Date start, double minutes, std::optional<UUID> project = std::nullopt,
                         std::optional<std::string> intention = std::nullopt, SessionStatus status = SessionStatus::completed) const {
        FocusSession s;
        s.id = UUID::random();
        s.projectId = project;
        s.startedAt = start;
        s.endedAt = start + minutes * 60;
        s.plannedDurationSeconds = minutes * 60;
        s.runtimeDurationSeconds = minutes * 60;
        s.actualDurationSeconds = minutes * 60;
        s.focusIntention = std::move(intention);
        s.status = status;
        return s;
    }
    FocusSession cancelled(Date start, double ranMinutes, double plannedMinutes, std::optional<UUID> project = std::nullopt,
                           std::optional<std::string> intention = std::nullopt) const {
        FocusSession s = session(start, ranMinutes, project, std::move(intention), SessionStatus::cancelled);
        s.plannedDurationSeconds = plannedMinutes * 60;
        return s;
    }
    // The tree a completed session planted, in the first world unless told.
    WorldObject tree(FocusSession& s, const std::string& species = "oak", const std::string& world = "tannewyk") const {
        WorldObject o;
        o.id = UUID::random();
        o.worldID = world;
        o.createdAt = *s.endedAt;
        o.createdFromSessionId = s.id;
        o.projectId = s.projectId;
        o.plannedDurationSeconds = s.plannedDurationSeconds;
        o.growthStage = 5;
        o.treeSpeciesID = species;
        s.generatedObjectId = o.id;
        return o;
    }
    FocusProject project(const std::string& name, const std::string& color = "#C0674A", std::optional<Date> archivedAt = std::nullopt) const {
        FocusProject p;
        p.id = UUID::random();
        p.name = name;
        p.colorHex = color;
        p.preferredObjectFamily = "oak";
        p.createdAt = Date(1000);
        p.archivedAt = archivedAt;
        return p;
    }

    // Everything stored in one save, before launch.
    void storeAll(const std::vector<FocusSession>& sessions, const std::vector<WorldObject>& objects = {},
               const std::vector<FocusProject>& projects = {}) {
        if (!store) openStore();
        for (const auto& p : projects) store->upsertProject(p);
        for (const auto& s : sessions) store->upsertSession(s);
        for (const auto& o : objects) store->upsertWorldObject(o);
        store->save();
    }

    platform::ui::View page() {
        return SessionExplorerView{&c(), requested, true, [this](const UUID& id) { rewardsShown.push_back(id); }, [this] { ++nextFocusShown; }};
    }
    platform::ui::ViewDriver& d(platform::ui::Size size = {1400, 900}) {
        if (!controller) launch();
        if (!driver)
            driver = std::make_unique<platform::ui::ViewDriver>(page(), size, platform::ui::Environment{}.withRunLoop(engine.loop));
        return *driver;
    }
    // The button around a text: a session row or a day header.
    platform::ui::Inspected buttonAround(std::string_view text) {
        platform::ui::Inspected found = d().text(text);
        for (platform::ui::Node* n = &found.node(); n; n = n->parent())
            if (std::string_view(n->kindName()) == "Button") return platform::ui::Inspected(n);
        return platform::ui::Inspected(nullptr, "a button around \"" + std::string(text) + "\"");
    }
    // The system symbols drawn under a view, in order.
    static std::vector<std::string> symbolsUnder(const platform::ui::Inspected& view) {
        std::vector<std::string> names;
        for (auto& s : view.findAll([](const platform::ui::Node& n) { return n.kind() == platform::ui::NodeKind::symbol; }))
            names.push_back(static_cast<const platform::ui::SymbolNode&>(s.node()).name());
        return names;
    }
    // The first accessibility element whose label begins with `prefix`.
    platform::ui::AccessibilityElement elementStartingWith(std::string_view prefix) {
        std::function<const platform::ui::AccessibilityElement*(const std::vector<platform::ui::AccessibilityElement>&)> find =
            [&](const std::vector<platform::ui::AccessibilityElement>& list) -> const platform::ui::AccessibilityElement* {
            for (auto& e : list) {
                if (e.label.rfind(prefix, 0) == 0) return &e;
                if (auto* inner = find(e.children)) return inner;
            }
            return nullptr;
        };
        auto all = d().accessibilityElements();
        if (auto* e = find(all)) return *e;
        throw std::logic_error("no element labelled \"" + std::string(prefix) + "…\"");
    }
    // Opens a menu of the filter bar and chooses an entry.
    void choose(std::string_view menu, std::string_view entry) { chooseEntry(d(), d().label(menu), entry); }
    // Taps a menu or pop-up button and then the entry of that text in what it opened.
    static void chooseEntry(platform::ui::ViewDriver& driver, const platform::ui::Inspected& menu, std::string_view entry) {
        driver.tap(menu);
        for (auto* p : driver.presentations())
            if (auto found = platform::ui::Inspected(p->graph().root()).find([&](const platform::ui::Node& n) {
                    auto* t = dynamic_cast<const platform::ui::TextNode*>(&n);
                    return t && t->string() == entry;
                })) {
                driver.tap(found);
                return;
            }
        throw std::logic_error("no entry \"" + std::string(entry) + "\" in the menu");
    }

    // The forest images drawn under a view: each one's file name and the opacity it is drawn at.
    static std::vector<std::pair<std::string, double>> spritesUnder(const platform::ui::Inspected& view) {
        std::vector<std::pair<std::string, double>> sprites;
        for (auto& sprite : view.findAll([](const platform::ui::Node& n) {
                 return n.accessibility.identifier && n.accessibility.identifier->rfind("assets/", 0) == 0;
             })) {
            auto faded = sprite.find([](const platform::ui::Node& n) { return std::string_view(n.kindName()) == "Opacity"; });
            sprites.emplace_back(std::filesystem::path(*sprite.node().accessibility.identifier).filename().string(),
                                 faded ? faded.opacity() : sprite.opacity());
        }
        return sprites;
    }

    // The page again, as its window builds it after the embedder changed an input.
    void rebuildPage() {
        d().graph().setRoot(page());
        d().update();
    }
};

} // namespace orvane::testing
