// The Today page's right column: the world elements grown today on their little stage with the
// chapter's progress and Pibbet's line, and the preview of the routine the next start runs.

#include "ui/dashboard/TodayDashboardView.h"

#include "model/species/TreeSpecies.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "wallpaper/AssetSpriteView.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;

namespace {

// The stage is a picture before it is a button: with nothing grown it cannot be pressed, yet it
// keeps its own colours and the preview its 80 %, where the plain style would fade all of it.
ButtonStyle stageStyle() {
    // Both flags must be set for the fade to 60 %: a disabled stage stays at full strength even if
    // it is reported as pressed. The focus ring is drawn around the label before the fade, so the
    // two fade together.
    return ButtonStyle([](const ButtonConfiguration& c) { return focusRing(c.label, c, 4).opacity(c.isPressed && c.isEnabled ? 0.6 : 1); });
}

} // namespace

// Prefers the species' mature picture and falls back to the ordinary asset when it has none. The
// sessions, start and chapter cards draw their trees through here as well, so a change of that
// choice shows in all of them.
View treePicture(const std::string& speciesID, double width, double opacity) {
    const TreeSpecies& species = TreeSpecies::resolve(speciesID);
    return AssetSpriteView{species.matureAssetPath ? *species.matureAssetPath : species.assetPath, width, opacity};
}

// The day's grown objects drive the whole card: the headline, the stage, the press action and the
// companion's line. The chapter's progress comes from the controller instead and doesn't depend on
// the day passed in.
View TodayDashboardView::worldGrowthCard(const Today& day) const {
    const auto& grown = day.grownObjects;
    const std::string headline = grownTodayHeadline(grown);

    View elements;
    if (grown.empty()) {
        // With nothing grown yet, the species set for the next start stands on the stage at 80 %
        // as a preview.
        elements = treePicture(controller.timerStartConfiguration().treeSpeciesID(), 44, 0.8).padding(Edges::bottom, 14);
    } else {
        std::vector<View> row;
        std::size_t position = 0;
        // stageElements pairs each object it places with a slot. The slot's size is both the
        // picture's width and its square frame, and its lift raises the picture from the bottom
        // edge: a lift of 6 puts it 6 higher than one of 0.
        for (const auto& staged : stageElements(grown))
            row.push_back(treePicture(staged.object.treeSpeciesID, staged.slot.size, 1)
                              .frame(staged.slot.size, staged.slot.size, Alignment::bottom())
                              .padding(Edges::bottom, staged.slot.lift)
                              .id(ViewID(std::to_string(position++))));
        elements = HStack(VerticalAlignment::bottom, 0, ViewList(std::move(row)));
    }
    auto reward = onShowReward;
    // Takes the first object as the newest, so grownObjects has to come newest first; in another
    // order the press would open the wrong one. The id is copied out for the handler, and an empty
    // day leaves it unset.
    std::optional<UUID> newest = grown.empty() ? std::nullopt : std::optional<UUID>(grown.front().id);
    // The layers are drawn in order, all resting on the bottom edge: the background, a ground
    // strip 38 high, then the elements. The rectangular content shape makes the whole 150 high
    // stage take the press, not just the pictures.
    View stage = Button(ZStack(Alignment::bottom(),
                               {
                                   View(OrvanePalette::illustrationGreen()),
                                   View(OrvanePalette::illustrationGreenDeep()).frame({.height = 38}),
                                   elements,
                               })
                            .frame({.height = 150, .maxWidth = infinity})
                            .contentShape(Rectangle()),
                        [reward, newest] {
                            // Needs both an object and a callback. On an empty day the button is
                            // disabled too, so the first test backs up that rule.
                            if (newest && reward) reward(*newest);
                        })
                     .buttonStyle(stageStyle())
                     .accessibilityLabel(headline)
                     .disabled(grown.empty());
    // Set only when there is something to open, so the preview doesn't promise an action.
    if (newest) stage = stage.help("Show the newest one in Chapter Overview");

    std::vector<View> column{
        HStack(VerticalAlignment::firstTextBaseline,
               {
                   Text(headline).font(OrvaneFont::bold16()).foreground(OrvanePalette::textPrimary()).lineLimit(1),
                   Spacer(6),
                   Text(controller.activeWorld().displayName)
                       .font(OrvaneFont::regular12())
                       .foreground(OrvanePalette::textSecondary())
                       .lineLimit(1),
               }),
    };
    // Without progress for the active world this block is left out and the companion's line
    // follows the headline directly.
    if (auto progress = controller.activeWorldProgress()) {
        const double fraction = progress->fraction();
        // The count and the capacity are joined into one text, so they stay together while only
        // the count is bold: 12 of 40 reads "12 / 40" with a bold 12.
        column.push_back(VStack(HorizontalAlignment::leading, 6,
                                {
                                    HStack(VerticalAlignment::center,
                                           {
                                               Text("Chapter " + std::to_string(progress->worldNumber)),
                                               Spacer(),
                                               Text(std::to_string(progress->completedElements)).bold().foreground(OrvanePalette::textPrimary()) +
                                                   Text(" / " + std::to_string(progress->capacity)),
                                           })
                                        .font(OrvaneFont::regular12())
                                        .foreground(OrvanePalette::textSecondary()),
                                    OrvaneProgressBar{fraction, 6, OrvanePalette::moss(), OrvanePalette::mutedFill()},
                                }));
    }
    // Joining the two texts makes them one paragraph: a long line wraps back under the name
    // instead of in a column beside it.
    column.push_back((Text("Pibbet:").bold().foreground(OrvanePalette::heading()) + Text(" " + companionLine(grown)))
                         .font(OrvaneFont::regular13())
                         .foreground(OrvanePalette::textSecondary())
                         .lineSpacing(2)
                         .fixedSize(false, true));
    column.push_back(Button(Text("Open world").frame({.maxWidth = infinity}), onOpenWorld)
                         .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::large}));

    // No spacing and no padding around the outer stack, so the stage reaches the card's edges. The
    // texts below bring their own insets.
    return VStack(HorizontalAlignment::leading, 0,
                  {
                      stage,
                      VStack(HorizontalAlignment::leading, 12, ViewList(std::move(column))).padding(EdgeInsets{16, 18, 18, 18}),
                  });
}

// Splits the routine's segments into two lists with matching positions, so the strip can work out
// its widths from the minutes and its colours from the focus flags.
View TodayDashboardView::routineSection() const {
    std::vector<std::int64_t> minutes;
    std::vector<bool> focus;
    for (const auto& segment : routineSegments()) {
        minutes.push_back(segment.minutes);
        focus.push_back(segment.isFocus);
    }
    // The lists are captured by copy because the strip is built once its width is known, which may
    // be after this method has returned.
    View strip = GeometryReader([minutes, focus](const GeometryProxy& proxy) {
                     const auto widths = routineSegmentWidths(minutes, proxy.size.width);
                     std::vector<View> capsules;
                     // Index i stands for the same segment in widths and focus, so
                     // routineSegmentWidths must give one width for each segment, in order. The
                     // stack adds 5 between capsules: four of them spend 15 of the strip on gaps.
                     for (std::size_t i = 0; i < widths.size(); ++i)
                         capsules.push_back(Capsule()
                                                .fill(focus[i] ? OrvanePalette::moss() : OrvanePalette::amber().opacity(0.45))
                                                .frame(widths[i], 8)
                                                .id(ViewID(std::to_string(i))));
                     return HStack(VerticalAlignment::center, 5, ViewList(std::move(capsules)));
                 })
                     .frame({.height = 8})
                     .accessibilityHidden(true);
    // The strip is hidden from assistive technology, so the summary text is what carries the
    // routine there. It has to go on saying in words what the capsules show.
    return VStack(HorizontalAlignment::leading, 12,
                  {
                      OrvaneEyebrow{"Your routine", OrvanePalette::textTertiary()},
                      strip,
                      Text(routineSummary())
                          .font(OrvaneFont::regular13())
                          .foreground(OrvanePalette::textSecondary())
                          .lineSpacing(2)
                          .fixedSize(false, true),
                  });
}

} // namespace orvane
