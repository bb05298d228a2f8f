/*
 * Draws one session of the list and holds the lookup that keeps this cheap. WorldObjectLookup
 * walks the world's objects once and indexes them; sessionRow then asks it for the few objects
 * that can matter to a session and lets grownWorldElement decide among those which icon to show.
 * The lookup stores pointers into the vector it was built from, so that vector must outlive it and
 * stay unchanged while it is in use.
 */
#include "ui/stats/history/SessionExplorerParts.h"

#include "model/species/TreeSpecies.h"
#include "model/world/FocusDurationText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "stats/history/SessionExplorerSupport.h"
#include "stats/metrics/StatisticsRules.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/stats/history/SessionExplorerView.h"

namespace orvane::history {

using namespace platform::ui;

WorldObjectLookup::WorldObjectLookup(const std::vector<WorldObject>& objects) {
    // Each object adds at most one key to either map, so this room is enough to fill them without
    // rehashing.
    byID.reserve(objects.size());
    firstFromSession.reserve(objects.size());
    for (const WorldObject& object : objects) {
        // try_emplace leaves an existing entry alone, so the first object in the vector's order
        // wins. If two objects came from the same session, `firstFromSession` keeps pointing at
        // the earlier one.
        byID.try_emplace(object.id, &object);
        firstFromSession.try_emplace(object.createdFromSessionId, &object);
    }
}

// Returns copies, the named object first. The result holds none, one or two entries, and the same
// object appears twice if it is both the named one and the first created from the session.
std::vector<WorldObject> WorldObjectLookup::candidatesFor(const FocusSession& session) const {
    std::vector<WorldObject> candidates;
    // A named id that is not in this world is passed over, which leaves the object found by
    // session as the only candidate.
    if (session.generatedObjectId)
        if (auto named = byID.find(*session.generatedObjectId); named != byID.end()) candidates.push_back(*named->second);
    if (auto first = firstFromSession.find(session.id); first != firstFromSession.end()) candidates.push_back(*first->second);
    return candidates;
}

View sessionRow(const FocusSession& session, bool isSelected, const FocusAppController& controller, const WorldObjectLookup& objects,
                const platform::Calendar& calendar, std::function<void()> select) {
    // The cases are tested in order: a grown tree wins over the status, then comes the cross for a
    // cancelled session, and the leaf covers the rest, such as a completed session that grew
    // nothing.
    View icon;
    if (auto element = SessionExplorerSupport::grownWorldElement(session, objects.candidatesFor(session))) {
        const TreeSpecies& species = TreeSpecies::resolve(element->treeSpeciesID);
        icon = treeSprite(species.matureAssetPath.value_or(species.assetPath), 26, 1);
    } else if (session.status == SessionStatus::cancelled) {
        icon = Image::symbol("xmark.circle").font(Font::system(14)).foreground(OrvanePalette::amber());
    } else {
        icon = Image::symbol("leaf").font(Font::system(14)).foreground(OrvanePalette::textTertiary());
    }
    std::string title = session.focusIntention ? *session.focusIntention : controller.projectName(session.projectId);
    // The icon's fixed frame of 30 by 30 points lines up the titles whatever the picture. The
    // content shape makes the whole row respond to a press, the gap before the duration included.
    View label = HStack(VerticalAlignment::center, 12,
                        {icon.frame(30, 30),
                         VStack(HorizontalAlignment::leading, 1,
                                {Text(std::move(title)).font(OrvaneFont::semibold14()).foreground(OrvanePalette::textPrimary()).lineLimit(1),
                                 Text(SessionExplorerView::rowSubtitle(session, controller, calendar))
                                     .font(OrvaneFont::regular12())
                                     .foreground(OrvanePalette::textSecondary())
                                     .lineLimit(1)}),
                         Spacer(8),
                         Text(formattedFocusDuration(ownSeconds(session.actualDurationSeconds)))
                             .font(OrvaneFont::regular13())
                             .foreground(OrvanePalette::textSecondary())})
                     .padding(Edges::horizontal, 20)
                     .frame({.maxWidth = infinity, .minHeight = 50, .alignment = Alignment::leading()})
                     .background(isSelected ? View(OrvanePalette::selectionFill()) : View())
                     .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::top())
                     .contentShape(Rectangle());
    View row = Button(label, std::move(select))
                   .buttonStyle(ButtonStyle::plain())
                   .accessibilityElement(AccessibilityChildren::combine)
                   .accessibilityValue(session.status == SessionStatus::completed ? "Completed" : "Cancelled");
    // The background shows the selection only to the eye; the trait tells it to a screen reader as
    // well.
    return isSelected ? row.accessibilityAddTraits(AccessibilityTrait::selected) : row;
}

} // namespace orvane::history
