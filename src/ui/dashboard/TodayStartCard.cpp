// The Today page's start card: the head with the repeat-recent menu, the routine tiles, the
// project, task and intention inputs, the status line, and the world element with the start or
// break buttons.

#include "ui/dashboard/TodayDashboardView.h"
#include "ui/dashboard/TodayFonts.h"

#include "model/species/TreeSpecies.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "ui/design/EvenColumnsLayout.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/TimerLaunchMenu.h"
#include "ui/tasks/SessionTaskCard.h"
#include "ui/tasks/TimerTaskRow.h"

namespace orvane {

using namespace platform::ui;
using ButtonSize = OrvanePrimaryButtonStyle::Size;

namespace {
// A tile's texts shrink this far when space is short, within the tile's insets.
constexpr double tileMinimumScale = 0.85;
// The left and right insets as one sum, because the columns layout takes a tile's horizontal
// padding as a single number. It follows the style's own constant, so a change there reaches the
// layout too.
constexpr double tileInset = 2 * OrvaneSelectableTileStyle::horizontalInset;
} // namespace

// Builds the rows from top to bottom and picks the last one by the card's own measured width. That
// width comes back through onSizeChange into local.startCardWidth, so a resize is first measured
// and then used by the next build.
View TodayDashboardView::startCard(const Local& local) const {
    std::vector<View> rows{startHead(local), presetRow(), inputs(local)};
    // An empty view is left out instead of added, as it would otherwise still count as a row and
    // bring its own spacing of 18.
    if (View status = statusLineView(local); !status.isEmpty()) rows.push_back(status);
    rows.push_back(stacksStartRow(local.startCardWidth.get()) ? startRowStacked(local) : startRowInline(local));
    // The handle is copied so that the size callback can store the width after this method has
    // ended. The size is taken outside the padding and the full-width frame, so it is the card's
    // width and doesn't depend on which start row was chosen: a stored 800 leaves 752 for the
    // rows.
    auto width = local.startCardWidth;
    return VStack(HorizontalAlignment::leading, 18, ViewList(std::move(rows)))
        .padding(EdgeInsets{22, 24, 22, 24})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .onSizeChange([width](Size size) { width.set(size.width); })
        .modifier(OrvaneCardModifier{});
}

// ---- Head.

View TodayDashboardView::repeatRecentLabel() const { return Label("Repeat recent", "arrow.clockwise"); }

// The title and the spacer come first, so the optional repeat menu and the presets button end up
// at the right.
View TodayDashboardView::startHead(const Local& local) const {
    std::vector<View> items{
        Text("Start a focus").font(OrvaneFont::bold18()).foreground(OrvanePalette::textPrimary()),
        Spacer(8),
    };
    // With no recent setup kept, the whole menu is left out. With some, the menu shows but is
    // disabled while the configuration isn't idle.
    if (const auto& setups = keptRecentSetups(*local.kept); !setups.empty()) {
        std::vector<MenuItem> menu;
        // The menu actions run later, so they hold a copy of the page and of the message handle
        // instead of this. The text that applyRepeatSetup returns goes into quickRepeatMessage,
        // which statusLineView reads to show the result under the inputs.
        const TodayDashboardView page = *this;
        auto message = local.quickRepeatMessage;
        for (const auto& setup : setups)
            menu.push_back(MenuItem::button(repeatSetupTitle(setup), [page, message, setup] { message.set(page.applyRepeatSetup(setup)); }));
        items.push_back(Menu(repeatRecentLabel(), std::move(menu))
                            .menuStyle(MenuStyle::borderlessButton)
                            .fixedSize()
                            .font(OrvaneFont::regular13())
                            .disabled(!controller.timerStartConfiguration().isIdle())
                            .help("Prepare a recent project and duration without starting the timer."));
    }
    // The handler holds the controller's address and a copy of the callback, not this view. The
    // controller therefore has to outlive the button.
    FocusAppController* shown = &controller;
    auto manage = onManageTimerPresets;
    items.push_back(Button("Edit presets",
                           [shown, manage] {
                               // The request to the controller comes before the callback, so it
                               // has already been made when whatever manage opens appears. The
                               // request is made even if no callback is set.
                               shown->requestTimerPresetManagement();
                               if (manage) manage();
                           })
                        .buttonStyle(ButtonStyle::plain())
                        .font(OrvaneFont::regular13())
                        .foreground(OrvanePalette::accentText()));
    return HStack(VerticalAlignment::center, 14, ViewList(std::move(items)));
}

// ---- Routine tiles.

View TodayDashboardView::presetRow() const {
    // Disabled, the tiles fade themselves.
    return presetTiles()
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityLabel("Routine")
        .disabled(!(controller.timerStartConfiguration().isIdle() && controller.isIdle()));
}

// One tile is selected at a time, driven by the controller's preset id: no id means Custom, an id
// means the preset that has it. Presses go to the configuration, and Custom clears the choice by
// passing no id.
View TodayDashboardView::presetTiles() const {
    TimerStartConfiguration* configuration = &controller.timerStartConfiguration();
    const bool customSelected = !controller.selectedTimerPresetID().get();
    View custom = Button(tileLabel("Custom", "Single session"), [configuration] { configuration->selectTimerPreset(std::nullopt); })
                      .buttonStyle(OrvaneSelectableTileStyle{customSelected})
                      .help("Custom");
    // The style shows the selection only to the eye, so the trait tells assistive technology the
    // same. presetTile does likewise.
    if (customSelected) custom = custom.accessibilityAddTraits(AccessibilityTrait::selected);
    std::vector<View> tiles{custom};
    // Custom was put in first, so it leads the row whatever presets are visible. With no visible
    // preset it is the only tile.
    for (auto& tile : ForEach(visibleTimerPresets(), [](const TimerPreset& p) { return p.id.string(); },
                              [this](const TimerPreset& p) { return presetTile(p); }))
        tiles.push_back(tile);
    // A card too narrow for every tile's name at one line puts the tiles in rows instead of
    // cutting the names short.
    return CustomLayout(std::make_shared<EvenColumnsLayout>(10, 10, tileInset, tileMinimumScale), ViewList(std::move(tiles)));
}

// Shows the preset's name over its lengths. An id that is set but belongs to no visible preset
// leaves every tile unselected, Custom included.
View TodayDashboardView::presetTile(const TimerPreset& preset) const {
    TimerStartConfiguration* configuration = &controller.timerStartConfiguration();
    // Compares an optional with an id. An empty optional equals no id, so no preset tile is
    // selected while Custom is.
    const bool selected = controller.selectedTimerPresetID().get() == preset.id;
    // A preset of 25 focus and 5 break minutes reads "25 min · 5 break". The handler copies the
    // id, since the preset reference may be gone by the time of the press.
    View tile = Button(tileLabel(preset.name, std::to_string(preset.focusMinutes) + " min · " + std::to_string(preset.breakMinutes) + " break"),
                       [configuration, id = preset.id] { configuration->selectTimerPreset(id); })
                    .buttonStyle(OrvaneSelectableTileStyle{selected})
                    .help(preset.name);
    return selected ? tile.accessibilityAddTraits(AccessibilityTrait::selected) : tile;
}

// The scale here is the same constant that presetTiles gives the columns layout. Keep them equal,
// or the layout would judge the fit by a different text size from the one the tiles can shrink to.
View TodayDashboardView::tileLabel(const std::string& title, const std::string& subtitle) const {
    return VStack(HorizontalAlignment::leading, 3,
                  {
                      Text(title).font(TodayFonts::bold14()).lineLimit(1),
                      Text(subtitle).font(OrvaneFont::regular12()).foreground(OrvanePalette::textSecondary()).lineLimit(1),
                  })
        .minimumScaleFactor(tileMinimumScale);
}

// ---- Inputs.

View TodayDashboardView::fieldLabel(const std::string& title, const std::optional<std::string>& detail) const {
    // The detail, such as "(optional)", is a separate text so that it can be lighter than the
    // title. Without one the label holds the title alone.
    std::vector<View> texts{Text(title).font(OrvaneFont::semibold12()).foreground(OrvanePalette::textSecondary())};
    if (detail) texts.push_back(Text(*detail).font(OrvaneFont::regular12()).foreground(OrvanePalette::textTertiary()));
    return HStack(VerticalAlignment::center, 4, ViewList(std::move(texts)));
}

// The unlimited maximum width lets columns side by side share the row instead of shrinking to
// their contents.
View TodayDashboardView::inputColumn(const std::string& title, const std::optional<std::string>& suffix, View input) const {
    return VStack(HorizontalAlignment::leading, 6, {fieldLabel(title, suffix), input})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
}

// With usable task sync, project and task share the first row and the intention gets one of its
// own. Otherwise the task column is dropped and the intention moves up beside the project, so no
// empty place is left.
View TodayDashboardView::inputs(const Local& local) const {
    View project = inputColumn("Project", std::nullopt, projectInput());
    View intention = inputColumn("Intention", "(optional)", intentionInput(local));
    if (controller.taskSync().isUsable())
        return VStack(HorizontalAlignment::leading, 18,
                      {
                          HStack(VerticalAlignment::top, 12, {project, inputColumn("Task from Reminders", std::nullopt, taskInput())}),
                          intention,
                      });
    return HStack(VerticalAlignment::top, 12, {project, intention});
}

// Draws only the field's face; projectInput wraps it in the menu that opens. A project that can't
// be found gets a grey dot and a fallback name, so the field keeps its shape.
View TodayDashboardView::projectMenuLabel() const {
    auto project = selectedStartProject();
    return HStack(VerticalAlignment::center, 9,
                  {
                      ProjectDot{project ? project->colorHex : "#8E8E93", 10},
                      Text(project ? project->name : "Unavailable project").lineLimit(1),
                      Spacer(4),
                      Image::symbol("chevron.down").font(Font::system(11, FontWeight::semibold)).foreground(OrvanePalette::textTertiary()),
                  })
        .font(TodayFonts::medium14())
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .modifier(OrvaneFieldModifier{42});
}

// The menu's entries come from the configuration, which is also given onNewProject for them. The
// field is disabled, not hidden, while the configuration isn't idle, so the project stays
// readable.
View TodayDashboardView::projectInput() const {
    TimerStartConfiguration& configuration = controller.timerStartConfiguration();
    auto project = selectedStartProject();
    return View(TimerLaunchMenu{"Project", project ? project->name : "Unavailable project",
                                configuration.projectMenuEntries(onNewProject), projectMenuLabel()})
        .disabled(!configuration.isIdle())
        .help(project ? project->name : "Project");
}

// The task column has two forms. During a focus session it shows that session's own tasks by
// session id; otherwise it is a button for choosing the task of the next start.
View TodayDashboardView::taskInput() const {
    const auto& active = controller.activeSession().get();
    // The kind matters: during a break there is an active session too, but it falls through to the
    // selection button, which is then enabled or disabled by the configuration's idle state.
    if (active && active->kind == SessionKind::focus)
        return SessionTaskCard{.sync = &controller.taskSync(),
                               .sessionID = active->id,
                               .context = SessionTaskCard::Context::history,
                               .tone = SessionTaskCard::Tone::onLight};
    TimerStartConfiguration& configuration = controller.timerStartConfiguration();
    return View(TaskSelectionButton{&controller.taskSync(), &configuration, selectedStartProject(), TaskSelectionButton::Style::field})
        .disabled(!configuration.isIdle());
}

// The text comes from intentionFieldText, which is given both the configuration and the page's
// local edit state, so the field itself keeps no separate copy here.
View TodayDashboardView::intentionInput(const Local& local) const {
    TimerStartConfiguration& configuration = controller.timerStartConfiguration();
    return TextField("What will you focus on?", intentionFieldText(configuration, local.intentionEdit))
        .accessibilityLabel("Focus intention, optional")
        .textFieldStyle(TextFieldStyle::plain)
        .lineLimit(1)
        .modifier(OrvaneFieldModifier{42})
        .disabled(!configuration.isIdle());
}

// ---- Status line.

View TodayDashboardView::statusLineView(const Local& local) const {
    // The last repeat message goes in and statusLine decides what, if anything, is shown. The
    // empty view returned for nothing is what startCard tests before it adds the row.
    auto status = statusLine(local.quickRepeatMessage.get());
    if (!status) return View();
    const bool warning = status->kind == StatusKind::warning;
    // The symbol and the colour both follow the one warning flag. The height alone is fixed to the
    // text, so a long message wraps within the card's width instead of being cut.
    return Label(status->message, warning ? "exclamationmark.triangle" : "info.circle")
        .font(OrvaneFont::regular12())
        .foreground(warning ? OrvanePalette::coral() : OrvanePalette::textSecondary())
        .fixedSize(false, true);
}

// ---- World element and start.

View TodayDashboardView::worldElementThumbnail() const {
    // The picture, 40 wide, stands on the bottom edge of a 52 square. The background comes before
    // the clip so that it gets the rounded corners as well.
    return treePicture(controller.timerStartConfiguration().treeSpeciesID(), 40, 1)
        .frame(52, 52, Alignment::bottom())
        .background(OrvanePalette::selectionFill())
        .clipShape(RoundedRectangle(14));
}

// The higher layout priority gives the two texts their width before the flexible space beside
// them. The first stays on one line and the second may take two.
View TodayDashboardView::worldElementLines() const {
    return VStack(HorizontalAlignment::leading, 2,
                  {
                      Text(plantingLine()).font(OrvaneFont::semibold14()).foreground(OrvanePalette::textPrimary()).lineLimit(1),
                      Text(startCardRoutineLine()).font(OrvaneFont::regular13()).foreground(OrvanePalette::textSecondary()).lineLimit(2),
                  })
        .layoutPriority(1);
}

// The thumbnail is itself the menu's label, so a press on the picture opens the choice. The menu
// has the thumbnail's size of 52, and the lines beside it aren't part of the press area.
View TodayDashboardView::worldElementChoice() const {
    TimerStartConfiguration& configuration = controller.timerStartConfiguration();
    // The species' name serves as the menu's value and, in lower case, within the help text: a
    // name of "Oak" gives "Change the oak for this focus".
    const std::string name = TreeSpecies::resolve(configuration.treeSpeciesID()).name;
    View menu = View(TimerLaunchMenu{"World element", name, worldElementMenuEntries(), worldElementThumbnail()})
                    .frame(52, 52)
                    .disabled(!configuration.isIdle())
                    .help("Change the " + platform::text::lowercased(name) + " for this focus");
    return HStack(VerticalAlignment::center, 16, {menu, worldElementLines()});
}

// Both buttons act on the controller directly, not through the start configuration, because a
// break needs none of the card's inputs.
View TodayDashboardView::pendingBreakActions() const {
    FocusAppController* shown = &controller;
    // The kind only picks the button's title. With no pending kind it falls back to a short break,
    // so the button always has a title.
    const SessionKind kind = controller.pendingBreakKind().get().value_or(SessionKind::shortBreak);
    return HStack(VerticalAlignment::center, 8,
                  {
                      Button("Skip break", [shown] { shown->skipBreak(); })
                          .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), ButtonSize::large}),
                      Button(playLabel(startBreakTitle(kind)), [shown] { shown->startBreak(); })
                          .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, ButtonSize::large})
                          .prefersDefaultFocus(),
                  });
}

// "End preset…" ends nothing by itself. It only sets the confirmation flag, and the ending is left
// to whatever shows that question. The next focus starts through the controller, unlike the plain
// start button, which goes through the configuration.
View TodayDashboardView::awaitingFocusActions(const Local& local) const {
    FocusAppController* shown = &controller;
    auto confirming = local.isShowingEndPresetConfirmation;
    return HStack(VerticalAlignment::center, 8,
                  {
                      Button("End preset…", [confirming] { confirming.set(true); })
                          .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::coral(), ButtonSize::large}),
                      Button(playLabel("Start next focus"), [shown] { shown->startFocus(); })
                          .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, ButtonSize::large})
                          .keyboardShortcut(KeyEquivalent::returnKey(), command)
                          .prefersDefaultFocus(),
                  });
}

// actionArea picks one of three sets of controls. Two return at once, and startButton leaves the
// switch for the code below it. The switch has no default, so a new area needs its own case or it
// would end up at the start button.
View TodayDashboardView::startActions(const Local& local) const {
    switch (actionArea()) {
    case ActionArea::routineControls: return awaitingFocusActions(local).fixedSize();
    case ActionArea::pendingBreakControls: return pendingBreakActions().fixedSize();
    case ActionArea::startButton: break;
    }
    // This start goes through the configuration, which holds the project, task and intention
    // chosen above. The button is disabled whenever the configuration isn't idle, and that guards
    // the keyboard shortcut as well.
    TimerStartConfiguration* configuration = &controller.timerStartConfiguration();
    return Button(playLabel(startButtonTitle()), [configuration] { configuration->startFocus(); })
        .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, ButtonSize::large})
        .accessibilityIdentifier("today.start")
        // Ctrl+Return (the menu's Start Focus) presses it, so the focus moves on from it to Pause
        // as after a press, wherever the keyboard was.
        .keyboardShortcut(KeyEquivalent::returnKey(), command)
        .disabled(!configuration->isIdle())
        .prefersDefaultFocus()
        .fixedSize();
}

// The spacer keeps at least 12 between the element and the buttons and pushes the buttons to the
// right edge.
View TodayDashboardView::startRowInline(const Local& local) const {
    return HStack(VerticalAlignment::center, 16, {worldElementChoice(), Spacer(12), startActions(local)}).padding(Edges::top, 4);
}

// Uses the same two parts as the inline row, so only their arrangement changes with the card's
// width. The full-width frame is what lets the buttons sit at the right, as they do inline.
View TodayDashboardView::startRowStacked(const Local& local) const {
    return VStack(HorizontalAlignment::leading, 14,
                  {
                      worldElementChoice(),
                      startActions(local).frame({.maxWidth = infinity, .alignment = Alignment::trailing()}),
                  })
        .padding(Edges::top, 4);
}

} // namespace orvane
