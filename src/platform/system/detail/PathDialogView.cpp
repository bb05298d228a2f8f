#include "platform/system/detail/PathDialogView.h"

#include "platform/ui/UI.h"

namespace orvane::platform::system::detail {

using namespace ui;

View PathDialogView::body(Context& context) const {
    auto path = context.state<std::string>(initialPath);
    auto error = context.state<std::string>("");
    // The path takes the keys from the start, as a file dialog's name does.
    auto editing = context.state<bool>(true);
    auto validate = this->validate;
    auto onAccept = this->onAccept;
    auto onCancel = this->onCancel;
    auto accept = [path, error, validate, onAccept] {
        std::string problem = validate ? validate(path.get()) : std::string();
        error.set(problem);
        if (problem.empty() && onAccept) onAccept(path.get());
    };
    std::vector<View> column{Text(title).font(Font::style(TextStyle::headline)).accessibilityAddTraits(AccessibilityTrait::header)};
    if (!message.empty())
        column.push_back(Text(message).font(Font::style(TextStyle::callout)).foreground(Color::secondary()).fixedSize(false, true));
    column.push_back(TextField("", path.binding()).accessibilityLabel(title).focused(editing.binding()));
    // The line of what is wrong keeps its place while empty: the buttons after it keep theirs, and
    // the path keeps the keys after a refused Return.
    column.push_back(error.get().empty() ? View() : Text(error.get()).font(Font::style(TextStyle::callout)).foreground(Color::red()));
    column.push_back(HStack(8, {
                                   Spacer(),
                                   Button("Cancel", [onCancel] {
                                       if (onCancel) onCancel();
                                   }).keyboardShortcut(KeyboardShortcut::cancelAction()),
                                   Button(acceptLabel, accept)
                                       .buttonStyle(ButtonStyle::borderedProminent())
                                       .keyboardShortcut(KeyboardShortcut::defaultAction()),
                               }));
    // The window's own colours in either appearance, under text that follows it.
    const Color background = Color::dynamic(Color::hex("#2A2A28"), Color::hex("#F5EAD8"));
    return VStack(HorizontalAlignment::leading, 12, ViewList(column))
        .padding(20)
        .frame({.width = width, .alignment = Alignment::topLeading()})
        .fixedSize(false, true)
        .background(View(background));
}

} // namespace orvane::platform::system::detail
