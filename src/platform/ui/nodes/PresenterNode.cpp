#include "platform/ui/nodes/PresenterNode.h"

#include "platform/ui/Button.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"

namespace orvane::platform::ui {

using detail::ControlPalette;

PresenterNode::PresenterNode(NodePtr child, PresentationKind kind, Binding<bool> isPresented, std::function<View()> content, Edges edge,
                             std::function<void()> onClosed, std::string title)
    : NodeBase(std::move(child)),
      kind_(kind),
      isPresented_(std::move(isPresented)),
      content_(std::move(content)),
      edge_(edge),
      onClosed_(std::move(onClosed)),
      title_(std::move(title)) {}

std::optional<PresentationRequest> PresenterNode::presentation(ViewGraph&) {
    if (!isPresented_.get()) return std::nullopt;
    PresentationRequest request;
    request.kind = kind_;
    request.content = content_ ? content_() : View();
    request.anchor = frame();
    request.edge = edge_;
    request.title = title_;
    Binding<bool> binding = isPresented_;
    request.onDismiss = [binding] { binding.set(false); };
    request.onClosed = onClosed_;
    return request;
}

namespace {

// The face of an alert or a confirmation dialog. Every button dismisses it first, then runs.
View alertPanel(const AlertContent& content, const Binding<bool>& isPresented) {
    std::vector<AlertButton> buttons = content.buttons;
    if (buttons.empty()) buttons.push_back({"OK"});
    bool hasCancel = std::any_of(buttons.begin(), buttons.end(), [](const AlertButton& b) { return b.role == ButtonRole::cancel; });
    if (content.dialog && !hasCancel) buttons.push_back(AlertButton::cancel());
    // Return answers the first plain button, else (a question whose only answer destroys) the
    // cancel button, which holds the focus as the alert opens; Escape answers the cancel button.
    std::size_t defaultIndex = buttons.size();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].role == ButtonRole::none) {
            defaultIndex = i;
            break;
        }
    if (defaultIndex == buttons.size())
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].role == ButtonRole::cancel) {
                defaultIndex = i;
                break;
            }
    std::vector<View> faces;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const AlertButton& b = buttons[i];
        auto action = b.action;
        View button = Button(Text(b.title).frame({.maxWidth = infinity}), [isPresented, action] {
                          isPresented.set(false);
                          if (action) action();
                      }, b.role)
                          .buttonStyle(i == defaultIndex ? ButtonStyle::borderedProminent() : ButtonStyle::bordered())
                          .accessibilityLabel(b.title);
        if (b.role == ButtonRole::cancel) button = button.keyboardShortcut(KeyboardShortcut::cancelAction());
        if (i == defaultIndex) button = button.keyboardShortcut(KeyboardShortcut::defaultAction());
        faces.push_back(button);
    }
    // Two buttons sit side by side, cancel first, as wide as their labels need (the alert grows
    // for them, and stacks them where even its widest does not hold them); more stack up.
    View row;
    if (faces.size() == 2 && !content.dialog) {
        if (buttons[0].role != ButtonRole::cancel && buttons[1].role == ButtonRole::cancel) std::swap(faces[0], faces[1]);
        row = DialogButtons(ViewList(faces), 8);
    } else {
        row = VStack(6, ViewList(faces));
    }
    std::vector<View> column;
    column.push_back(Text(content.title).font(Font::system(13, FontWeight::bold)).multilineTextAlignment(TextAlignment::center).accessibilityAddTraits(AccessibilityTrait::header));
    if (!content.message.empty())
        column.push_back(Text(content.message).font(Font::system(11)).foreground(ControlPalette::secondaryLabel()).multilineTextAlignment(TextAlignment::center));
    column.push_back(row.padding(Edges::top, 6));
    // 280 points wide at the least (with its padding), wider where its buttons need it.
    return DialogColumn(ViewList(column), 248, 388, 8)
        .foreground(ControlPalette::label())
        .padding(EdgeInsets{18, 16, 16, 16})
        .accessibilityAddTraits(AccessibilityTrait::modal);
}

} // namespace

namespace modify {

View alert(const View& v, AlertContent content, Binding<bool> isPresented) {
    auto build = [content, isPresented] { return alertPanel(content, isPresented); };
    return View(std::make_shared<PresenterNode>(v.node(), PresentationKind::alert, isPresented, build, Edges::bottom, nullptr, content.title));
}

View sheet(const View& v, Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss) {
    return View(std::make_shared<PresenterNode>(v.node(), PresentationKind::sheet, std::move(isPresented), std::move(content), Edges::bottom,
                                                std::move(onDismiss)));
}

View popover(const View& v, Binding<bool> isPresented, std::function<View()> content, Edges edge) {
    return View(std::make_shared<PresenterNode>(v.node(), PresentationKind::popover, std::move(isPresented), std::move(content), edge, nullptr));
}

} // namespace modify

} // namespace orvane::platform::ui
