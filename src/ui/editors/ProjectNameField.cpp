#include "ui/editors/ProjectNameField.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <optional>

namespace orvane {

using namespace platform::ui;

namespace {

// What the field's pending focus request reads when it runs: the field as last built. Held by the
// view's state; the request holds it weakly, so a field that has gone does nothing.
struct Coordinator {
    std::optional<ProjectNameField> parent;
    bool isEnabled = false;
    bool hasPendingFocusRequest = false;
};

} // namespace

View ProjectNameField::body(Context& context) const {
    auto coordinator = *context.state(std::make_shared<Coordinator>());
    // Whether the field holds the focus, as the view layer reports it; writing true asks for it.
    auto editing = context.state<bool>(false);
    coordinator->parent = *this;
    coordinator->isEnabled = enabled && context.environment().isEnabled;

    Binding<bool> holdsFocus([editing] { return editing.get(); }, [editing, coordinator](bool now) {
        if (now == editing.get()) return;
        editing.set(now);
        coordinator->parent->focused.set(now);
    });

    if (focused.get() && coordinator->isEnabled && !editing.get() && !coordinator->hasPendingFocusRequest) {
        if (platform::RunLoop* loop = context.runLoop()) {
            coordinator->hasPendingFocusRequest = true;
            std::weak_ptr<Coordinator> weak = coordinator;
            loop->post([weak, editing] {
                auto c = weak.lock();
                if (!c) return;
                c->hasPendingFocusRequest = false;
                // Focusing from the program selects the whole text.
                if (c->parent && c->parent->focused.get() && c->isEnabled && !editing.get()) editing.set(true);
            });
        }
    }

    std::function<void()> submit = onSubmit;
    return TextField("Project name", text)
        .textFieldStyle(TextFieldStyle::plain)
        .font(Font::named("Figtree-Regular", 13))
        .focusEffectDisabled()
        .disabled(!enabled)
        .focused(holdsFocus)
        .onSubmit([submit] {
            if (submit) submit();
        })
        .accessibilityLabel("Project name");
}

} // namespace orvane
