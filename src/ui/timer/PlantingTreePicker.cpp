/*
 * Draws the tree in the middle of the dial, the species name under it and the strip in which
 * another species is picked, and carries out the strip's operations. The tree and the name both
 * open and close the strip through `toggleTreePicker`; chevrons and arrow keys walk it through
 * `stepTreePicker`, and a press on a species ends in `selectTreeSpecies`. They share `ViewState`,
 * where `treePickerScrollIndex` is the tree that the strip and the keyboard are at, which need not
 * be the planted one. The planted species changes only when the host acts on
 * `onTreeSpeciesChange`.
 */
#include "ui/timer/PlantingTreePicker.h"

#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFocusVisibility.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/PlantingTimerHero.h"
#include "wallpaper/AssetSpriteView.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;

namespace {

// A shape of `width` × `height` centred at (x, y) of a top-leading square.
View placed(const View& shape, double width, double height, double x, double y) {
    // The offset counts from the top-left corner, so it is the centre less half the size: a circle
    // 150 wide centred at 84 moves 9 points right. This holds only inside a stack aligned to its
    // top leading corner, as the backdrop's is.
    return shape.frame(width, height).offset(x - width / 2, y - height / 2);
}

// With no animation, `withAnimation` applies the change at once, so callers need no separate path
// for reduced motion.
std::optional<Animation> easeOutUnless(bool reducesMotion, double duration) {
    if (reducesMotion) return std::nullopt;
    return Animation::easeOut(duration);
}

} // namespace

// Only the presence of a mature path is tested, not its content. The result is a reference and not
// a copy, so it must not be kept longer than `species` lives.
const std::string& plantingImagePath(const TreeSpecies& species) {
    return species.matureAssetPath ? *species.matureAssetPath : species.assetPath;
}

// Places its layers in scene coordinates, with sizes as fractions of the landscape's side, so that
// the picture scales with `miniatureSize`. In the default layout of 150 in 168 the landscape
// starts at 9 and its middle is at 84.
View TreeMiniatureBackdrop::body() const {
    const double m = layout.miniatureSize;
    const Rect r = layout.miniatureRect();
    const double midX = r.x + m / 2;
    // Painted from first to last, so the deeper green hill covers the lighter one. Each hill's
    // centre is given as its top plus half its height: the first has its top at 0.68 and its
    // centre at 0.90 of the side, which puts them at y 111 and 144 in the default layout.
    std::vector<View> layers{
        placed(Circle().fill(OrvanePalette::dialFace()), m, m, midX, r.y + m / 2),
        placed(Ellipse().fill(OrvanePalette::illustrationGreen()), 1.32 * m, 0.44 * m, midX, r.y + 0.68 * m + 0.22 * m),
        placed(Ellipse().fill(OrvanePalette::illustrationGreenDeep()), 1.02 * m, 0.34 * m, r.x + 0.32 * m, r.y + 0.68 * m + 0.28 * m),
    };
    // Added last so that it lies on the hills. Its centre, at 0.75 of the height, is the line on
    // which `treeButton` stands the tree; change both together.
    if (showsTreeShadow) layers.push_back(placed(Ellipse().fill(Color::black().opacity(0.16)).blur(2), 0.31 * m, 0.07 * m, midX, r.y + 0.75 * m));
    // The hills reach beyond the landscape (1.32 × 150 is 198 points wide), and the clip cuts them
    // to the circle. Its inset, (168 − 150) / 2 = 9, is the same margin that `miniatureRect` uses.
    return ZStack(Alignment::topLeading(), ViewList(layers))
        .frame(layout.sceneSize, layout.sceneSize, Alignment::topLeading())
        .clipShape(Circle().inset((layout.sceneSize - m) / 2))
        .accessibilityHidden();
}

// ---- Button styles

View PlantingHeroTreeButtonStyle::makeBody(const ButtonConfiguration& c) const {
    return c.label.background(RoundedRectangle(12).fill(c.isPressed ? OrvanePalette::surfaceRaised().opacity(0.72) : Color::clear()))
        .opacity(c.isPressed ? 0.8 : 1);
}
PlantingHeroTreeButtonStyle::operator ButtonStyle() const {
    // The closure holds a copy of the style, because the style is usually a temporary in a
    // button's modifier chain and would be gone when the button is drawn.
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

// `isSelected` stands for an open picker here. It colours the text only: the fill needs hover or a
// press, and the ring needs focus.
View PlantingTreeLabelButtonStyle::makeBody(const ButtonConfiguration& c) const {
    bool active = isHovered || isFocused || isSelected;
    return c.label.font(Font::named("Figtree-Medium", 11))
        .foreground(active ? OrvanePalette::moss() : OrvanePalette::textSecondary())
        .padding(EdgeInsets{0, 8, 0, 8})
        .background(RoundedRectangle(12).fill(isHovered || c.isPressed ? OrvanePalette::surfaceRaised() : Color::clear()))
        .overlay(RoundedRectangle(12).stroke(isFocused ? OrvanePalette::moss() : Color::clear(), 2))
        .opacity(c.isPressed ? 0.76 : 1);
}
PlantingTreeLabelButtonStyle::operator ButtonStyle() const {
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

// The outline shows one state at a time, focus before selection before hover. A selected tree that
// also has the focus therefore loses its accent outline for the moss one, but keeps its tile,
// which is decided separately below.
View PlantingTreePickerButtonStyle::makeBody(const ButtonConfiguration& c) const {
    Color outline = Color::clear();
    double width = 1;
    if (isFocused) {
        outline = OrvanePalette::moss();
        width = 2;
    } else if (isSelected) {
        outline = accentColor;
    } else if (isHovered) {
        outline = OrvanePalette::borderStrong();
    }
    return c.label.background(RoundedRectangle(12).fill(isSelected || isHovered || c.isPressed ? OrvanePalette::surface() : Color::clear()))
        .overlay(RoundedRectangle(12).stroke(outline, width))
        .opacity(c.isPressed ? 0.76 : 1);
}
PlantingTreePickerButtonStyle::operator ButtonStyle() const {
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

// ---- The species button

View PlantingTreePickerButton::body(Context& context) const {
    auto hovered = context.state(false);
    auto focused = context.state(false);
    // Having the focus and showing it are separate: the ring needs both, so a focused button can
    // stay without a ring when the environment asks for none.
    bool focusShown = showsKeyboardFocus(context.environment());
    View label = VStack(HorizontalAlignment::center, 1,
                        {
                            View(AssetSpriteView{plantingImagePath(species), 32, 1}).frame(42, 34, Alignment::bottom()),
                            Text(species.name).font(Font::named("Figtree-SemiBold", 10)).lineLimit(1).minimumScaleFactor(0.85),
                        })
                     .foreground(isSelected ? OrvanePalette::textPrimary() : OrvanePalette::textSecondary())
                     .frame(56, 48)
                     .contentShape(RoundedRectangle(12));
    // This focus binding is the button's own and serves only to draw its ring. `treePicker` puts a
    // second one around the button, and that one ties the keyboard to the strip's position.
    return Button(label, action)
        .buttonStyle(PlantingTreePickerButtonStyle{isSelected, *hovered, *focused && focusShown, accentColor})
        .tint(accentColor)
        .focused(focused.binding())
        .modifier(OrvanePointingHandCursorModifier{hovered.binding()})
        .help(species.name)
        .accessibilityLabel(species.name)
        .accessibilityValue(isSelected ? "Selected" : "Not selected");
}

// ---- The hero's tree controls

double PlantingTimerHero::miniatureTreeSize(const TreeSpecies& species) {
    // `std::clamp` would let a NaN through into the layout, so a width that is not finite counts
    // as 0. That gives the base of 120, or 94.7 points.
    double width = std::isfinite(species.matureWidth) ? species.matureWidth : 0;
    // A width of 24 gives 129 and so 101.8 points; from 48 on the base stays at 138, or 108.9
    // points. Only a negative width gets down to the lower bound.
    double base = std::clamp(width / 48 * 18 + 120, 118.0, 138.0);
    return base * 150 / 190;
}

View PlantingTimerHero::miniatureTree(const TreeSpecies& species) {
    double b = miniatureTreeSize(species);
    return View(AssetSpriteView{plantingImagePath(species), b, 1}).frame(b, b);
}

View PlantingTimerHero::treeButton(const ViewState& view) const {
    const TreeSpecies* species = plantingSpecies();
    if (!species) return View();
    // The action runs after this call has returned, so it takes a copy of the hero and not `this`.
    // The copy still shares the list behind `treeSpecies`, which has to live as long as the button
    // can be pressed.
    auto hero = *this;
    MiniaturePlantingLayout layout{dialSize, 150};
    Rect r = layout.miniatureRect();
    // Must be the size `miniatureTree` gives its frame, or the tree leaves its shadow. For a size
    // of 94.7 the top is 121.5 − 87.2 = 34.3 and the leading edge 84 − 47.4 = 36.6; the point 92%
    // down the image then lies at 121.5, the shadow's centre. A larger tree keeps that foot and
    // grows upwards and to both sides.
    double b = miniatureTreeSize(*species);
    // The tree stands at three quarters of the landscape's height, on its shadow.
    double top = r.y + 0.75 * r.height - 0.92 * b;
    double leading = r.x + r.width / 2 - b / 2;
    // The content shape makes the image's whole square answer the pointer, not just its painted
    // parts.
    return Button(miniatureTree(*species).contentShape(Rectangle()), [hero, view] { hero.toggleTreePicker(view); })
        .buttonStyle(PlantingHeroTreeButtonStyle{})
        .focusEffectDisabled()
        .tint(OrvanePalette::moss())
        .modifier(OrvanePointingHandCursorModifier{view.treeIsHovered.binding()})
        .help("Choose tree")
        .accessibilityLabel("Choose tree, currently " + species->name)
        // The tree label below does the same and is the one control the keyboard and a screen
        // reader reach: the tree is there for the pointer.
        .focusable(false)
        .accessibilityHidden()
        .padding(EdgeInsets{top, leading, 0, 0})
        .frame(dialSize, dialSize, Alignment::topLeading());
}

View PlantingTimerHero::treeLabelButton(const ViewState& view, bool showsKeyboardFocus) const {
    const TreeSpecies* species = plantingSpecies();
    if (!species) return View();
    auto hero = *this;
    bool open = view.showsTreePicker.get();
    View label = HStack(VerticalAlignment::center, 4,
                        {
                            Text(species->name).lineLimit(1),
                            Image::symbol(open ? "chevron.up" : "chevron.down").font(Font::system(8, FontWeight::semibold)),
                        })
                     .frame({.minHeight = 18})
                     .contentShape(Rectangle());
    // The caller decides whether the focus ring may show; the focus itself is kept either way,
    // since this is the control that Escape and a choice in the picker return the keyboard to.
    return Button(label, [hero, view] { hero.toggleTreePicker(view); })
        .buttonStyle(PlantingTreeLabelButtonStyle{view.treeLabelIsHovered.get(), view.treeLabelIsFocused.get() && showsKeyboardFocus, open})
        .focused(view.treeLabelIsFocused.binding())
        .modifier(OrvanePointingHandCursorModifier{view.treeLabelIsHovered.binding()})
        .help("Choose tree")
        .accessibilityLabel("Choose tree, currently " + species->name);
}

View PlantingTimerHero::chevron(const ViewState& view, bool next, const ScrollViewProxy& proxy) const {
    int count = static_cast<int>(speciesList().size());
    int index = view.treePickerScrollIndex.get();
    // With five species the next chevron shows at positions 0 to 3 and the previous one at 1 to 4;
    // with none, neither shows. A chevron that does not show stays in the layout, so it must also
    // let clicks through to the tree button beneath it.
    bool shows = next ? index < count - 1 : index >= 1;
    auto hero = *this;
    return Button(Image::symbol(next ? "chevron.right" : "chevron.left")
                      .font(Font::system(10, FontWeight::bold))
                      .frame(18, 42)
                      .contentShape(Rectangle())
                      .foreground(OrvanePalette::textPrimary())
                      .background(Capsule().fill(OrvanePalette::surfaceRaised().opacity(0.94))),
                  [hero, view, next, proxy] { hero.stepTreePicker(view, next ? 1 : -1, proxy); })
        .buttonStyle(ButtonStyle::plain())
        .focusEffectDisabled()
        // The arrows go along the trees themselves: the chevrons are for the pointer.
        .focusable(false)
        .help(next ? "More trees" : "Previous trees")
        .accessibilityLabel(next ? "More trees" : "Previous trees")
        .opacity(shows ? 1 : 0)
        .disabled(!shows)
        .allowsHitTesting(shows)
        .accessibilityHidden(!shows);
}

View PlantingTimerHero::treePicker(const ViewState& view) const {
    auto hero = *this;
    return ScrollViewReader([hero, view](ScrollViewProxy proxy) {
               const TreeSpecies* planting = hero.plantingSpecies();
               const auto& list = hero.speciesList();
               std::vector<View> buttons;
               for (std::size_t i = 0; i < list.size(); ++i) {
                   const TreeSpecies& s = list[i];
                   // The keyboard stands on the tree the strip is at (the planted one as it
                   // opens), and the strip follows the tree the arrows move to.
                   const int at = static_cast<int>(i);
                   // One flag and one index describe the focus of the whole strip: a button counts
                   // as focused when the flag is set and the index is its own. Moving the index is
                   // therefore enough to move the keyboard.
                   Binding<bool> focused([view, at] { return view.treePickerIsFocused.get() && view.treePickerScrollIndex.get() == at; },
                                         [view, at](bool on) {
                                             // The index must move before the test below. When the
                                             // focus goes from tree 2 to tree 3, the two reports
                                             // may come in either order: if 3 gains it first, the
                                             // index is already 3 and the loss reported by 2 is
                                             // ignored instead of clearing the flag.
                                             if (on) view.treePickerScrollIndex.set(at);
                                             if (on || view.treePickerScrollIndex.get() == at) view.treePickerIsFocused.set(on);
                                         });
                   // The action holds its own copy of the species, so it does not depend on the
                   // list's elements staying in place. The id is the one `scrollTreePicker` looks
                   // for, so ids must be unique within the list.
                   buttons.push_back(View(PlantingTreePickerButton{s, planting && planting->id == s.id, hero.accentColor,
                                                                   [hero, view, s] { hero.selectTreeSpecies(view, s); }})
                                         .id(ViewID(s.id))
                                         .focused(focused));
               }
               // The side padding equals the chevrons' width of 18, so the first and last trees
               // can be scrolled clear of them.
               View strip = ScrollView(Axis::horizontal, HStack(VerticalAlignment::center, 4, ViewList(buttons)).padding(EdgeInsets{0, 18, 0, 18}))
                                .scrollIndicators(ScrollIndicatorVisibility::hidden)
                                .frame({.height = 48});
               // One group of the trees, the arrows moving among them; Escape closes it alone
               // and gives the keyboard back to the control that opened it.
               return ZStack({strip, HStack(VerticalAlignment::center, 0, {hero.chevron(view, false, proxy), Spacer(0), hero.chevron(view, true, proxy)})})
                   .accessibilityElement(AccessibilityChildren::contain)
                   .accessibilityLabel("Trees")
                   // Left and Right step along the trees, and the keyboard with them (the dial
                   // around would take them for its minutes).
                   .onMoveCommand([hero, view, proxy](MoveDirection direction) {
                       if (direction == MoveDirection::left) hero.stepTreePicker(view, -1, proxy);
                       if (direction == MoveDirection::right) hero.stepTreePicker(view, 1, proxy);
                   })
                   .onExitCommand([hero, view] {
                       // Closes without reporting a species, so the planted one stays. The
                       // picker's focus flag is cleared before the label's is set, so the two
                       // never claim the keyboard together here.
                       withAnimation(easeOutUnless(hero.reducesMotion, 0.14), [&] { view.showsTreePicker.set(false); });
                       view.treePickerIsFocused.set(false);
                       view.treeLabelIsFocused.set(true);
                   })
                   .onAppear([hero, view, proxy] { hero.treePickerDidAppear(view, proxy); });
           })
        .padding(5)
        .background(RoundedRectangle(18).fill(OrvanePalette::surfaceRaised()))
        .overlay(RoundedRectangle(18).stroke(OrvanePalette::borderStrong(), 1))
        .padding(Edges::bottom, 1)
        .frame({.width = dialSize});
}

void PlantingTimerHero::toggleTreePicker(const ViewState& view) const {
    // Set before the picker is shown, so that its first build already has the right chevrons and
    // the keyboard's place at the planted tree, not where an earlier visit left off.
    if (!view.showsTreePicker.get()) view.treePickerScrollIndex.set(plantingIndex());
    bool open = !view.showsTreePicker.get();
    withAnimation(easeOutUnless(reducesMotion, 0.16), [&] { view.showsTreePicker.set(open); });
}

void PlantingTimerHero::stepTreePicker(const ViewState& view, int delta, const ScrollViewProxy& proxy) const {
    int count = static_cast<int>(speciesList().size());
    // `std::clamp` needs its lower bound not above its upper one, which an empty list would break
    // with −1. At the last of five trees a step of 1 gives 5, is held to 4 and ends below without
    // scrolling.
    int target = count == 0 ? 0 : std::clamp(view.treePickerScrollIndex.get() + delta, 0, count - 1);
    if (target == view.treePickerScrollIndex.get()) return;
    // Has to come before the scroll, which reads its goal from this index. No species is chosen by
    // stepping; that takes a press on a button.
    view.treePickerScrollIndex.set(target);
    scrollTreePicker(view, proxy, !reducesMotion);
}

void PlantingTimerHero::scrollTreePicker(const ViewState& view, const ScrollViewProxy& proxy, bool animated) const {
    const auto& list = speciesList();
    int index = view.treePickerScrollIndex.get();
    // Covers an empty list, for which the index is 0, and an index left over from a longer list.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    ViewID id(list[static_cast<std::size_t>(index)].id);
    withAnimation(animated ? std::optional(Animation::easeOut(0.16)) : std::nullopt, [&] { proxy.scrollTo(id, UnitPoint::center()); });
}

// Puts the strip at the planted tree, then gives it the keyboard, then scrolls there. The index
// comes first because both the focus bindings and the scroll depend on it; the scroll is not
// animated, so the strip opens in place.
void PlantingTimerHero::treePickerDidAppear(const ViewState& view, const ScrollViewProxy& proxy) const {
    view.treePickerScrollIndex.set(plantingIndex());
    view.treePickerIsFocused.set(true);
    scrollTreePicker(view, proxy, false);
}

void PlantingTimerHero::selectTreeSpecies(const ViewState& view, const TreeSpecies& species) const {
    // Reported before the picker closes, and also when the planted species is picked again, so the
    // host has to accept a repeated value.
    if (onTreeSpeciesChange) onTreeSpeciesChange(species.id);
    if (view.showsTreePicker.get()) withAnimation(easeOutUnless(reducesMotion, 0.14), [&] { view.showsTreePicker.set(false); });
    // The keyboard goes back to the control that opened the picker, as Escape gives it back,
    // which names the tree picked: left to fall anywhere, it lands on the dial, and a screen
    // reader says the minutes, not the tree.
    view.treePickerIsFocused.set(false);
    view.treeLabelIsFocused.set(true);
}

} // namespace orvane
