/*
 * Shows an alert in a window of its own and keeps the caller waiting while the run loop goes on
 * turning. The buttons and the window's close handler write to one shared answer, the first write
 * stands, and the nested loop ends once the answer is set.
 */
#include "app/ModalAlert.h"

#include "platform/display/DisplayHost.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

#include <memory>

namespace orvane {

using namespace platform::ui;
namespace display = platform::display;

int DialogAlertPresenter::runModal(const ModalAlert& alert) {
    // Never empty from here on, so the index of the last button is at least 0.
    std::vector<std::string> titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    // Empty means not answered yet. Each handler holds a share, so the answer stays valid even if
    // a handler is kept after this call returns.
    auto answer = std::make_shared<std::optional<int>>();

    std::vector<View> buttons;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto choose = [answer, i] {
            if (!*answer) *answer = static_cast<int>(i);
        };
        View button = Button(titles[i], choose);
        // The first button takes the primary style and the default-action key, so callers put the
        // default answer at index 0.
        button = i == 0 ? button.buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl()}).keyboardShortcut(KeyboardShortcut::defaultAction())
                        : button.buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::accentControl()});
        buttons.push_back(button);
    }
    Color mark = alert.style == ModalAlert::Style::critical ? Color::rgb(0.86, 0.27, 0.22) : Color::rgb(0.93, 0.68, 0.2);
    View root = VStack(HorizontalAlignment::leading, 12,
                       {
                           HStack(12, {Image::symbol("exclamationmark.triangle.fill").font(Font::system(28)).foreground(mark),
                                       Text(alert.message)
                                           .font(OrvaneFont::bold16())
                                           .foreground(OrvanePalette::textPrimary())
                                           .accessibilityAddTraits(AccessibilityTrait::header)}),
                           Text(alert.informative)
                               .font(OrvaneFont::regular13())
                               .foreground(OrvanePalette::textSecondary())
                               .fixedSize(false, true),
                           HStack(10, {Spacer(), HStack(10, ViewList(buttons))}),
                       })
                    .padding(20)
                    .frame({.width = 420, .alignment = Alignment::topLeading()})
                    .background(OrvanePalette::canvas());

    // No window waits behind it (the second copy at launch, a store that cannot open): a dialog
    // of the whole program, centred on the screen.
    auto options = display::WindowOptions::dialog(alert.message, {420, 170});
    options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
    options.level = display::WindowLevel::floating;
    auto window = display_.createWindow(options);
    auto content = std::make_shared<ViewContent>(root);
    window->setContent(content);
    // The 420 by 170 given above is only a starting size. The content must be set before it can be
    // measured, and centring comes last so that it uses the final size.
    if (auto size = content->preferredSize()) window->setContentSize(*size);
    window->center();
    // Closing the dialog answers with its last button, as Escape does in a dialog.
    window->shouldClose = [answer, last = static_cast<int>(titles.size()) - 1] {
        // With three buttons this answers 2, with a lone "OK" 0; a button's earlier answer is
        // kept.
        if (!*answer) *answer = last;
        return true;
    };
    window->showAndActivate();
    // Other events are handled inside this call, so state the caller read before it may have
    // changed afterwards.
    loop_.runUntil([answer] { return answer->has_value(); });
    window->close();
    // Should the loop return without an answer, the result is the first button, not the last.
    return answer->value_or(0);
}

} // namespace orvane
