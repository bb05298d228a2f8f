#include "app/MainMenuBar.h"

#include "app/AppDelegate.h"
#include "platform/ui/Context.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

namespace {

// A submenu's items as a pop-up menu shows them; a nested submenu becomes a heading over its items.
void appendItems(AppDelegate& delegate, const MainMenu& menu, std::vector<MenuItem>& out) {
    for (const auto& item : menu.items) {
        if (item.isSeparator) {
            out.push_back(MenuItem::separator());
        } else if (item.submenu) {
            out.push_back(MenuItem::heading(item.submenu->title));
            appendItems(delegate, *item.submenu, out);
        } else if (item.action) {
            AppDelegate* d = &delegate;
            MenuAction action = *item.action;
            out.push_back(MenuItem::button(item.title, [d, action] { d->perform(action); })
                              .checkmark(item.checked)
                              .withShortcut(item.shortcutText())
                              .disabled(!item.enabled));
        }
    }
}

struct MenuBarView {
    AppDelegate& delegate;

    View body(Context& context) const {
        // The menus' titles and states follow the session, not its progress.
        if (auto* controller = delegate.controller()) context.observe(controller->stateWillChange);
        context.observe(delegate.menuNeedsUpdate());
        MainMenu menu = delegate.validatedMainMenu();
        std::vector<View> titles;
        for (const auto& holder : menu.items) {
            if (!holder.submenu) continue;
            std::vector<MenuItem> items;
            appendItems(delegate, *holder.submenu, items);
            View label = Text(holder.submenu->title)
                             .font(holder.submenu->title == "ORVANE" ? OrvaneFont::semibold14() : OrvaneFont::regular13())
                             .foreground(OrvanePalette::textPrimary())
                             .padding(EdgeInsets{4, 10, 4, 10});
            titles.push_back(Menu(label, std::move(items)).accessibilityLabel(holder.submenu->title));
        }
        titles.push_back(Spacer());
        // Menu titles as a menu bar shows them: the words alone, no button faces.
        // One element holding the menus: assistive technology reads it as the menu bar.
        return HStack(0, ViewList(titles))
            .accessibilityElement(AccessibilityChildren::contain)
            .menuStyle(MenuStyle::borderlessButton)
            .padding(Edges::horizontal, 6)
            .frame({.maxWidth = infinity, .minHeight = AppDelegate::menuBarHeight, .maxHeight = AppDelegate::menuBarHeight})
            .background(OrvanePalette::canvas())
            .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::bottom());
    }
};

} // namespace

View makeMenuBar(AppDelegate& delegate) { return View(MenuBarView{delegate}); }

} // namespace orvane
