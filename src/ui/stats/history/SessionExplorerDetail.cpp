/*
 * Draws the card for the selected session: artwork on top, then a header, a list of facts, the
 * task card, a note and the actions. With no session selected, body returns a placeholder early,
 * so the code after that point may dereference the session freely. The name of what grew is worked
 * out once from the controller's world state and handed to the header, the facts and the note, so
 * that they agree. Repeating a session goes through the controller, and its result comes back as a
 * message in the selection's state, which body reads when it draws.
 */
#include "ui/stats/history/SessionExplorerParts.h"

#include "model/registry/WorldRegistry.h"
#include "model/species/TreeSpecies.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentUnavailableView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "session/FocusAppController.h"
#include "stats/history/SessionExplorerSupport.h"
#include "stats/metrics/StatisticsRules.h"
#include "stats/metrics/WorldObjectLookups.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/stats/history/SessionExplorerView.h"
#include "ui/tasks/SessionTaskCard.h"

#include <algorithm>

namespace orvane::history {

using namespace platform::ui;

namespace {

const Font& bodyFont() { return OrvaneFont::regular13(); }

// The element decides which picture is drawn; the species chosen in the settings matters only when
// nothing grew.
View artwork(const std::optional<SessionExplorerSupport::GrownWorldElement>& element, const std::string& chosenSpeciesID) {
    View sprite;
    if (element) {
        // A species without a picture of the mature tree falls back to its ordinary asset, and the
        // sprout below does the same.
        const TreeSpecies& species = TreeSpecies::resolve(element->treeSpeciesID);
        sprite = treeSprite(species.matureAssetPath.value_or(species.assetPath), 110, 1)
                     .frame(124, 124, Alignment::bottom())
                     .padding(Edges::bottom, 8)
                     .accessibilityLabel(species.name);
    } else {
        // Nothing grew: a faint sprout of the species the user has chosen now.
        const TreeSpecies& species = TreeSpecies::resolve(chosenSpeciesID);
        // This sprout is decoration and stays hidden from accessibility, whereas a grown tree is
        // announced by its species name.
        sprite = treeSprite(species.sproutAssetPath.value_or(species.assetPath), 44, 0.45).padding(Edges::bottom, 16).accessibilityHidden();
    }
    // The layers share the bottom edge: the background, a 36-point strip of ground, and the
    // sprite, listed last so that it stands in front. A grown tree takes 124 points plus 8 of
    // padding, 132 in all, and so fits the height of 150.
    return ZStack(Alignment::bottom(), {View(OrvanePalette::illustrationGreen()),
                                        Rectangle().fill(OrvanePalette::illustrationGreenDeep()).frame({.height = 36}), sprite})
        .frame({.height = 150, .maxWidth = infinity})
        .clipped();
}

// Only completed gets the emphasis colours; every other status, running and paused included, is
// drawn in amber on the raised surface.
View badge(SessionStatus status) {
    const bool completed = status == SessionStatus::completed;
    return Text(SessionExplorerView::statusBadge(status))
        .font(Font::named("Figtree-Bold", 9))
        .tracking(1.1)
        .foreground(completed ? OrvanePalette::textEmphasis() : OrvanePalette::amber())
        .padding(Edges::horizontal, 9)
        .frame({.height = 20})
        .background(RoundedRectangle(6).fill(completed ? OrvanePalette::selectionFill() : OrvanePalette::surfaceRaised()));
}

// The label column is fixed at 90 points, so the values of successive rows start at the same place
// whatever the label's length. Combining the children lets a screen reader give label and value as
// one item.
View factRow(const std::string& label, const View& value) {
    return HStack(VerticalAlignment::firstTextBaseline, 12,
                  {Text(label).foreground(OrvanePalette::textTertiary()).frame({.width = 90, .alignment = Alignment::leading()}),
                   value.foreground(OrvanePalette::textPrimary()).frame({.maxWidth = infinity, .alignment = Alignment::leading()})})
        .font(bodyFont())
        .lineLimit(2)
        .accessibilityElement(AccessibilityChildren::combine);
}

View none() { return Text("None").foreground(OrvanePalette::textTertiary()); }

// The rows of the facts list, each with its value; the intention can be selected and copied.
View facts(const FocusSession& session, const FocusAppController& controller, const std::optional<std::string>& elementName, Date now,
           const platform::Calendar& calendar) {
    const auto& projects = controller.projects().get();
    // The search ends at `end()` both for a session without a project and for an id that is no
    // longer among the current projects. The dot then takes the neutral colour, while the name is
    // still asked of the controller by id.
    auto current = std::find_if(projects.begin(), projects.end(), [&](const FocusProject& p) { return session.projectId && p.id == *session.projectId; });
    View project = HStack(VerticalAlignment::center, 7,
                          {ProjectDot{current != projects.end() ? current->colorHex : std::string(neutralProjectColorHex), 8},
                           Text(controller.projectName(session.projectId)).font(Font::named("Figtree-SemiBold", 13))});
    View intention = session.focusIntention ? Text(*session.focusIntention).textSelection() : none();
    return VStack(HorizontalAlignment::leading, 8,
                  {factRow("Project", project), factRow("Time", Text(SessionExplorerView::sessionTimeText(session, now, calendar))),
                   factRow("Duration", Text(SessionExplorerView::sessionDurationText(session))), factRow("Intention", intention),
                   factRow("World element", elementName ? View(Text(*elementName)) : none())});
}

} // namespace

// `session` and `controller` are borrowed pointers. A null session means that none is selected,
// but a pane with a session needs a controller too, as it is dereferenced without a test.
View DetailPane::body() const {
    if (!session)
        return ContentUnavailableView("Select a session", "clock.arrow.circlepath", "Session details will appear here.")
            .foreground(OrvanePalette::textPrimary())
            .frame({.maxWidth = infinity, .maxHeight = infinity})
            .modifier(OrvaneCardModifier{});

    const FocusSession& s = *session;
    FocusAppController& c = *controller;
    const auto& objects = c.worldState().get().objects;
    const auto element = SessionExplorerSupport::grownWorldElement(s, objects);
    // This is the world object itself. The button below keeps only a copy of its id, so the
    // pointer is not used after body returns.
    const WorldObject* grown = worldObjectGrownBySession(&s, objects);
    const auto elementName = SessionExplorerView::grownElementName(s, objects);
    // One answer drives three things: it disables the copy option and the repeat button, and it
    // supplies the line that tells the user why.
    const auto blockReason = SessionExplorerView::repeatBlockReason(s, c);

    View header = VStack(HorizontalAlignment::leading, 3,
                         {HStack(VerticalAlignment::firstTextBaseline, 0,
                                 {Text(SessionExplorerView::detailTitle(s, elementName)).font(OrvaneFont::bold18()).foreground(OrvanePalette::textPrimary()),
                                  Spacer(6), badge(s.status)}),
                          Text(SessionExplorerView::worldElementLine(s, objects, WorldRegistry::shared()))
                              .font(bodyFont())
                              .foreground(OrvanePalette::textSecondary())});

    // The two pieces are joined into one text, so they wrap as a single paragraph while the first
    // keeps its bold font. The vertical fixedSize lets a long sentence take the height it needs.
    View note = (Text("Pibbet:").font(Font::named("Figtree-Bold", 13)).foreground(OrvanePalette::textEmphasis()) +
                 Text(" " + SessionExplorerSupport::outcomeSentence(s.status, elementName)))
                    .font(bodyFont())
                    .foreground(OrvanePalette::textSecondary())
                    .fixedSize(false, true);

    // The closures below capture this copy rather than `this`, because they run after body has
    // returned, when the pane value may be gone.
    const Selection chosen = selection;
    // The box can be changed only if the session has an intention to copy and repeating is not
    // blocked.
    View copyToggle = Toggle(Text("Copy the intention").font(bodyFont()).foreground(OrvanePalette::textSecondary()), chosen.copiesIntention.binding())
                          .toggleStyle(ToggleStyle::checkbox)
                          .tint(OrvanePalette::accentControl())
                          .disabled(!s.focusIntention || blockReason.has_value())
                          .accessibilityHint("Off by default so an old task is not reused accidentally.");
    // An empty View stands in when there is no reason to show, so the list of actions below keeps
    // the same five entries. `showTree` and `message` do likewise.
    View reason = blockReason ? HStack(VerticalAlignment::firstTextBaseline, 6,
                                       {Image::symbol("info.circle"), Text(*blockReason).fixedSize(false, true)})
                                    .font(OrvaneFont::regular12())
                                    .foreground(OrvanePalette::textSecondary())
                              : View();
    // The session is copied because the pane only borrows it, and the button may be pressed after
    // the list it came from has changed.
    FocusSession repeated = s;
    View repeat = Button(Text("Repeat this focus").frame({.maxWidth = infinity}),
                         [repeated, controller = controller, chosen] {
                             // The copy option is read at the moment of the press, not when the
                             // button was built. Storing the returned sentence in the state is
                             // what makes `message` appear.
                             chosen.preparationMessage.set(SessionExplorerView::repeatFocus(repeated, *controller, chosen.copiesIntention.get()));
                         })
                      .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::regular})
                      .disabled(blockReason.has_value())
                      .help("Prepares the same project and planned duration. The timer does not start on its own.");
    View showTree;
    if (grown)
        showTree = Button(Text("Show tree in world").frame({.maxWidth = infinity}), [reward = onShowReward, id = grown->id] {
                       // The callback is optional, and calling an empty std::function throws,
                       // hence the test; the next-focus button does the same.
                       if (reward) reward(id);
                   }).buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::large});
    View message;
    if (auto text = chosen.preparationMessage.get())
        message = VStack(HorizontalAlignment::leading, 6,
                         {Text(*text).font(OrvaneFont::regular12()).foreground(OrvanePalette::textEmphasis()).fixedSize(false, true).accessibilityLabel(*text),
                          Button(Text("View next focus").font(Font::named("Figtree-SemiBold", 13)).foreground(OrvanePalette::accentText()),
                                 [next = onShowNextFocus] {
                                     if (next) next();
                                 })
                              .buttonStyle(ButtonStyle::plain())});
    View actions = VStack(HorizontalAlignment::leading, 10, {copyToggle, reason, repeat, showTree, message});

    View content = VStack(HorizontalAlignment::leading, 14,
                          {header, facts(s, c, elementName, now, calendar),
                           View(SessionTaskCard{.sync = &c.taskSync(), .sessionID = s.id, .context = SessionTaskCard::Context::history}), note,
                           actions})
                       .padding(EdgeInsets{18, 20, 18, 20})
                       .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
    // The artwork stays outside the padded content so that it reaches the card's edges, yet it
    // scrolls along with it. The clip keeps whatever scrolls by inside the rounded corners.
    return ScrollView(VStack(0, {artwork(element, c.settings().get().selectedTreeSpeciesID), content}))
        .scrollIndicators(ScrollIndicatorVisibility::hidden)
        .modifier(OrvaneCardModifier{})
        .clipShape(RoundedRectangle(18));
}

} // namespace orvane::history
