#pragma once

// Reads and presses the views of a window of the headless host, as a user at that window would.

#include "platform/display/HeadlessHost.h"
#include "platform/display/Window.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/TextNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {

struct WindowProbe {
    platform::display::HeadlessHost* host;
    std::shared_ptr<platform::display::Window> window;

    platform::ui::ViewGraph& graph() const {
        auto* content = dynamic_cast<platform::ui::ViewContent*>(window->content().get());
        if (!content) throw std::logic_error("the window shows no views");
        content->graph().update();
        return content->graph();
    }
    platform::ui::Inspected root() const { return platform::ui::Inspected(graph().root(), "the root"); }
    // The texts shown, in tree order.
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const auto& found : root().findAll([](const platform::ui::Node& n) { return dynamic_cast<const platform::ui::TextNode*>(&n); }))
            all.push_back(found.text());
        return all;
    }
    bool shows(const std::string& text) const {
        for (const auto& t : texts())
            if (t == text) return true;
        return false;
    }
    // The node labelled (or reading) `label`.
    platform::ui::Inspected labelled(const std::string& label) const {
        return root().find([&](const platform::ui::Node& n) {
            if (n.accessibility.label) return *n.accessibility.label == label;
            auto* t = dynamic_cast<const platform::ui::TextNode*>(&n);
            return t && t->string() == label;
        });
    }
    // The label of the control that holds the keyboard focus, as assistive technology reads it
    // ("" when nothing holds it).
    std::string focusedLabel() const {
        platform::ui::Node* focused = graph().focusedNode();
        if (!focused) return "";
        std::function<std::string(const std::vector<platform::ui::AccessibilityElement>&)> search = [&](const auto& elements) {
            for (const auto& e : elements) {
                if (e.content == focused) return e.label;
                if (auto inside = search(e.children); !inside.empty()) return inside;
            }
            return std::string();
        };
        return search(platform::ui::accessibilityElements(*graph().root(), false));
    }
    // Presses a key in the window that holds the keyboard.
    void key(std::uint32_t keysym) const {
        for (auto kind : {platform::display::KeyEvent::Kind::press, platform::display::KeyEvent::Kind::release}) {
            platform::display::KeyEvent e;
            e.kind = kind;
            e.keysym = keysym;
            host->sendKey(e);
        }
    }
    // A click in the middle of the node labelled `label`.
    void press(const std::string& label) const {
        auto found = labelled(label);
        ASSERT_TRUE(found) << "no view labelled " << label;
        press(found);
    }
    // The control labelled `label` (not a text that reads the same, as a row's title does).
    void pressControl(const std::string& label) const {
        auto all = root().findAll([&](const platform::ui::Node& n) { return n.accessibility.label == label; });
        ASSERT_FALSE(all.empty()) << "no control labelled " << label;
        press(all.back());
    }
    void press(const platform::ui::Inspected& found) const {
        auto frame = found.frame();
        platform::display::PointerEvent e;
        e.button = platform::display::PointerButton::left;
        e.location = {frame.x + frame.width / 2, frame.y + frame.height / 2};
        e.clickCount = 1;
        e.kind = platform::display::PointerEvent::Kind::press;
        host->sendPointer(*window, e);
        e.kind = platform::display::PointerEvent::Kind::release;
        host->sendPointer(*window, e);
    }
};

} // namespace orvane::testing
