// The pet's own chrome: the hover chips above it and the colour of each timer accent.

#include "ui/companion/FennoluxPetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetViewScope.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;
using Accent = FloatingTimerPresentation::Accent;

// Without showsTitle the title is dropped entirely, so the caller has to supply words for
// assistive technology, as chips() does with its help text.
View FennoluxPetView::ChromeChipLabelStyle::makeBody(const std::string& title, const std::string& symbol) const {
    if (showsTitle) return Label(title, symbol);
    return Image::symbol(symbol);
}

View FennoluxPetView::chromeChip(const std::string& title, const std::string& symbol, bool showsTitle, bool isHighlighted) {
    // In dark both states keep the cream text and only the fill changes.
    const Color& text = isHighlighted ? OrvanePalette::heading() : OrvanePalette::textPrimary();
    const Color fill = isHighlighted ? OrvanePalette::selectionFill() : OrvanePalette::surface().opacity(0.96);
    // Padding is set at the sides alone and the height is fixed, so a chip's width follows its
    // content while chips with and without a title line up. The content shape makes the whole
    // capsule take the pointer, not just the text or symbol.
    return ChromeChipLabelStyle{showsTitle}
        .makeBody(title, symbol)
        .font(Font::named("Figtree-SemiBold", 11))
        .lineLimit(1)
        .foreground(text)
        .padding(EdgeInsets{.top = 0, .leading = 9, .bottom = 0, .trailing = 9})
        .frame({.height = 26})
        .background(Shape::capsule().fill(fill).shadow(Color::black().opacity(0.22), 5, 0, 2))
        .contentShape(Shape::capsule());
}

Color FennoluxPetView::accentColor(Accent accent) {
    // Has no default case, so a compiler can warn when an accent is added without a colour. The
    // return after the switch serves a value outside the listed ones.
    switch (accent) {
    case Accent::moss: return OrvanePalette::moss();
    case Accent::teal: return OrvanePalette::teal();
    case Accent::amber: return OrvanePalette::amber();
    case Accent::gold: return OrvanePalette::gold();
    }
    return OrvanePalette::moss();
}

Color FennoluxPetView::Scope::accentColor(const FennoluxPetPresentation& presentation) const {
    // The qualified name is needed: a bare accentColor would find this method and not the static
    // one that takes an accent.
    return FennoluxPetView::accentColor(presentation.accent);
}

// Works from the state the chip showed when it was pressed and does not read the setting again.
// With shownAsHidden true it saves false, so two quick presses on the same rendering ask for the
// same result and do not cancel out.
void FennoluxPetView::Scope::toggleWallpaperHidden(bool shownAsHidden) const {
    WallpaperSettings settings = controller.wallpaperSettings().get();
    settings.isWallpaperHidden = !shownAsHidden;
    controller.saveWallpaperSettings(settings);
}

namespace {

// Observes the hover in a body of its own, so a hover change can rebuild this part without the
// enclosing view having to observe it too. `build` picks the Scope method that draws the part.
struct FennoluxPetHoverPart {
    FennoluxPetView::Scope scope;
    FennoluxPetView::Scope::Hover hover;
    View (FennoluxPetView::Scope::*build)() const;
    View body(Context& context) const {
        context.observe(*hover);
        return (scope.*build)();
    }
};

} // namespace

View FennoluxPetView::Scope::hoverPart(const Hover& hover, View (Scope::*build)() const) const {
    // The part gets its own copies of the scope and the hover handle, so it does not rely on this
    // Scope object staying alive.
    return View(FennoluxPetHoverPart{*this, hover, build});
}

void FennoluxPetView::Scope::setHover(const Hover& hover, bool hovering, double duration) const {
    // The value is set inside withAnimation so that the changes it causes are eased over
    // `duration`; under reduced motion no animation is passed.
    withAnimation(reducesMotion() ? std::nullopt : std::optional(Animation::easeOut(duration)), [&] { hover->set(hovering); });
}

View FennoluxPetView::Scope::chips() const {
    bool pinned = windowController.isPinnedAboveOtherFloatingWindows();
    bool hidden = controller.wallpaperSettings().get().isWallpaperHidden;
    // Either reason is enough: with the pointer away but the window's actions open, the row still
    // shows.
    bool shown = (*isHovering)() || windowController.showsActions();
    FennoluxPetWindowController* window = &windowController;
    // The world chip's action runs after this call has returned, so it captures a copy of the
    // scope and not `this`.
    Scope scope = *this;
    // The help text doubles as the accessibility label, because two of the chips draw a symbol
    // without words.
    auto chip = [](View face, const std::string& help, std::function<void()> action) {
        return Button(face, std::move(action)).buttonStyle(ButtonStyle::plain()).help(help).accessibilityLabel(help);
    };
    // The row is built and keeps its height even when not shown, so its appearing moves nothing.
    // Opacity, hit testing and accessibility must follow `shown` together: with opacity alone,
    // invisible chips would still take presses and be read out.
    return HStack(VerticalAlignment::center, 5,
                  {
                      Spacer(0),
                      chip(chromeChip("Keep on top", pinned ? "pin.fill" : "pin", false, pinned),
                           pinned ? "Allow floating panels above Pibbet" : "Keep Pibbet above other floating panels",
                           [window] { window->togglePinnedAboveFloatingWindows(); }),
                      chip(chromeChip(hidden ? "Show world" : "Hide world",
                                      hidden ? "rectangle.on.rectangle.slash" : "rectangle.on.rectangle", false, hidden),
                           hidden ? "Show world on desktop" : "Hide world from desktop",
                           [scope, hidden] { scope.toggleWallpaperHidden(hidden); }),
                      chip(chromeChip("Hide Pibbet", "eye.slash", true, false), "Hide Pibbet", [window] { window->hide(); }),
                      Spacer(0),
                  })
        .frame({.height = 26})
        .accessibilityIdentifier("pibbet.chips")
        .accessibilityHidden(!shown)
        .allowsHitTesting(shown)
        // Outermost, so that it stays the same node whether the row takes hits or not, and fades.
        .opacity(shown ? 1 : 0);
}

} // namespace orvane
