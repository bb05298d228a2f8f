#pragma once

// The Chapter Overview over a real controller and store, in a host that owns the selected tree
// as the dashboard does. Sessions, objects and projects are stored before launch.

#include "HistoryFixture.h"

#include "platform/observe/Published.h"
#include "ui/stats/chapters/ForestArchiveView.h"

namespace orvane::testing {

struct ChaptersFixture : HistoryFixture {
    // The host's selection: the test sets it as another page would.
    platform::Published<std::optional<UUID>> selection{std::nullopt};
    std::vector<UUID> sessionsShown;
    std::unique_ptr<platform::ui::ViewDriver> page;
    FocusProject writing = project("Writing", "#3366AA");

    struct Host {
        ChaptersFixture* fixture;
        platform::ui::View body(platform::ui::Context& context) const {
            context.observe(fixture->selection);
            auto* f = fixture;
            return ForestArchiveView{&f->c(),
                                     platform::ui::Binding<std::optional<UUID>>([f] { return f->selection.get(); },
                                                                                [f](std::optional<UUID> id) { f->selection.set(id); }),
                                     [f](const UUID& id) { f->sessionsShown.push_back(id); }, true};
        }
    };

    ~ChaptersFixture() override { page.reset(); }

    platform::ui::ViewDriver& p(platform::ui::Size size = {1200, 760}) {
        if (!controller) launch();
        if (!page) {
            page = std::make_unique<platform::ui::ViewDriver>(platform::ui::View(Host{this}), size,
                                                              platform::ui::Environment{}.withRunLoop(engine.loop));
            page->update();
        }
        return *page;
    }

    // `count` completed sessions of the project, a minute apart from 1 January 2026, each with
    // the tree it planted (oak, birch, oak, …).
    void plantMany(std::size_t count, std::vector<FocusSession>& sessions, std::vector<WorldObject>& objects,
                   std::optional<UUID> projectID = std::nullopt) {
        const Date start = local(1, 1, 8, 0);
        for (std::size_t i = 0; i < count; ++i) {
            auto s = session(start + double(sessions.size()) * 1800, 25, projectID, "Focus " + std::to_string(sessions.size() + 1));
            objects.push_back(tree(s, objects.size() % 2 ? "birch" : "oak"));
            sessions.push_back(s);
        }
    }
    void storeForest(std::size_t count, std::optional<UUID> projectID = std::nullopt) {
        std::vector<FocusSession> sessions;
        std::vector<WorldObject> objects;
        plantMany(count, sessions, objects, projectID);
        storeAll(sessions, objects, {writing});
    }

    // The objects of the first world as the controller holds them, in planting order.
    std::vector<WorldObject> forest() {
        auto objects = c().worldState().get().objects;
        std::sort(objects.begin(), objects.end(), [](const WorldObject& a, const WorldObject& b) {
            return a.createdAt.secondsSinceReferenceDate < b.createdAt.secondsSinceReferenceDate;
        });
        return objects;
    }

    // The row of a chapter in the list, found by its title.
    platform::ui::AccessibilityElement row(const std::string& title) {
        for (auto& e : p().accessibilityElements())
            if (auto found = find(e, title)) return *found;
        throw std::logic_error("no row " + title);
    }
    static std::optional<platform::ui::AccessibilityElement> find(const platform::ui::AccessibilityElement& e, const std::string& prefix) {
        if (e.label.rfind(prefix, 0) == 0 && (e.value == "Archived" || e.value == "Current chapter"))
            return e;
        for (auto& child : e.children)
            if (auto found = find(child, prefix)) return found;
        return std::nullopt;
    }
    // The "Selected tree" picker's button, and the entry it shows.
    platform::ui::Inspected treePicker() {
        return p().root().find([](const platform::ui::Node& n) {
            return n.accessibility.label && *n.accessibility.label == "Selected tree" && n.accessibility.value;
        });
    }
    std::string inspectedTree() { return *treePicker().node().accessibility.value; }
    // Chooses an entry of the "Selected tree" picker.
    void chooseTree(std::string_view entry) { chooseEntry(p(), treePicker(), entry); }
    void showTreeDetails() { p().tap(p().text("Tree details")); }
    void showProjects() { p().tap(p().text("Projects")); }
};

} // namespace orvane::testing
