/*
 * Lays out the panel that starts a focus: header, duration, any error message, presets and setup
 * card above a Start button that stays in view. Choices are written to the controller's
 * configuration, while short-lived state such as the dial's preview, the field's focus and the
 * measured heights sits in Local. The heights measured in panel come back to body, which derives
 * from them the panel's size and whether the upper part scrolls, and reports that size to the
 * host. When tasks are usable, body can show the task picker in place of the panel.
 */
#include "ui/timer/TimerStartView.h"

#include "model/projects/ProjectLookup.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AccessibilityAnnouncements.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/TaskPickerView.h"
#include "ui/timer/CircularDurationScale.h"
#include "ui/timer/PlantingTimerHero.h"
#include "ui/timer/QuickPanelComponents.h"
#include "ui/timer/TimerStartViewLocal.h"
#include "ui/timer/TimerSurfaceLimits.h"

#include <cstdio>

namespace orvane {

using namespace platform::ui;

namespace {

// The buffer has room to spare: the longest 64-bit value takes 20 characters with its sign, plus
// the terminator.
std::string decimal(std::int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

} // namespace

// Asked afresh on each call, since it decides the task row, the height thresholds and whether the
// picker may show.
bool TimerStartView::usesTaskIntegration() const { return controller.taskSync().isUsable(); }

// Chooses the tighter spacing and lower rows. A budget of 580 is constrained with tasks but not
// without them; the thresholds differ by 44, the height of one full-size row. It looks at the
// budget and not at the measured content, so switching to the tighter layout can't flip the answer
// back.
bool TimerStartView::isHeightConstrained() const {
    double full = usesTaskIntegration() ? 600 : 556;
    return limits.availableSize.get().height < full;
}

// The full size is the floor, and taller content raises the height only as far as the budget. With
// a full height of 556 and a budget of 700, content of 300 gives 556, content of 620 gives 620 and
// content of 800 gives 700. The floor also gives the panel a sensible size before anything has
// been measured.
platform::display::Size TimerStartView::preferredSize(double contentHeight) const {
    const auto full = limits.maximumPanelSize(usesTaskIntegration());
    return {full.width, std::max(full.height, std::min(limits.availableSize.get().height, contentHeight))};
}

// Can be empty when the configured id matches no project, so callers must handle that; the setup
// card shows a fallback.
std::optional<FocusProject> TimerStartView::currentProject() const {
    return projectWithID(controller.projects().get(), controller.timerStartConfiguration().projectID());
}

// A preset of 4 rounds with 5 minute breaks begins "4 rounds, 5 min breaks."; a single round takes
// the singular.
std::string TimerStartView::presetSummary() const {
    auto preset = controller.selectedTimerPreset();
    if (!preset) return "One session, then a break when you are ready.";
    return decimal(preset->roundCount) + (preset->roundCount == 1 ? " round, " : " rounds, ") + decimal(preset->breakMinutes) +
           " min breaks. Each next focus waits for you.";
}

View TimerStartView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    context.observe(limits.availableSize);
    // The values are matched to Local's fields by position, so their order must follow its
    // declaration. The last one reduces motion when any of its three sources asks for it.
    Local local{
        context.state(false),
        context.state(false),
        context.state<std::optional<int>>(std::nullopt),
        context.state<std::optional<IntentionEdit>>(std::nullopt),
        context.state(0.0),
        context.state(0.0),
        context.environment().reduceMotion || controller.wallpaperSettings().get().reduceMotion ||
            controller.systemReduceMotionEnabled().get(),
    };
    const bool tasks = usesTaskIntegration();
    const bool constrained = isHeightConstrained();
    // The gap of 8 or 14 must equal the spacing used in panel, or the scroll decision would be off
    // by the difference. The paddings are already inside the measured heights. For example, 500
    // above, a gap of 14 and 60 for the button make 574.
    const double contentHeight = *local.upperHeight + (constrained ? 8 : 14) + *local.startHeight;
    const auto size = preferredSize(contentHeight);
    auto report = onPreferredSizeChange;

    View content;
    // Both conditions matter: if tasks stop being usable while the picker is open, the panel comes
    // back by itself. While the picker shows, the heights measured last remain in Local, so it
    // takes over the panel's size.
    if (*local.showsTaskPicker && tasks) {
        auto* configuration = &controller.timerStartConfiguration();
        auto picker = local.showsTaskPicker;
        content = TaskPickerView{
            .sync = &controller.taskSync(),
            .project = currentProject(),
            .presentation = TaskPickerView::Presentation::panel,
            .onPick =
                [configuration, picker](const std::optional<ExternalTaskReference>& task) {
                    // The choice is stored before the picker closes, so the panel that returns
                    // already shows the new task.
                    configuration->selectTask(task);
                    picker.set(false);
                },
            .onClose = [picker] { picker.set(false); },
        };
    } else {
        // Content taller than the size granted above is the one case in which the upper part
        // scrolls.
        content = panel(local, contentHeight > size.height);
    }
    return content.frame(size.width, size.height)
        .environment<QuickPanelRowHeightKey>(constrained ? 38 : 44)
        .font(OrvaneFont::regular13())
        .foreground(OrvanePalette::textPrimary())
        .background(OrvanePalette::surface())
        .modifier(OrvaneAppearanceModifier{})
        .onChange(*local.noteFocused, [edit = local.intentionEdit](const bool&, const bool& focused) {
            // Once the field lets go, it shows what the configuration kept of the text.
            if (!focused) edit.set(std::nullopt);
        })
        .onAppear([report, size] {
            // Reported on appearing and again on every later change, so the host can follow the
            // panel as a message or the task row comes and goes.
            if (report) report(size);
        })
        .onChange(size, [report](const platform::display::Size&, const platform::display::Size& now) {
            if (report) report(now);
        });
}

// Measures the upper column and the Start button separately, because only the column sits inside
// the scroll view. Both heights go to Local and reach the size computation on the next pass of
// body.
View TimerStartView::panel(const Local& local, bool scrolls) const {
    const bool constrained = isHeightConstrained();
    const double spacing = constrained ? 8 : 14;
    View header = QuickPanelHeader{controller, onNavigate, onTogglePibbet, onDismiss};
    // The panel opens on what starts a focus (its duration), not on the header's buttons above it.
    View hero = heroRow(local).prefersDefaultFocus();
    // Presets are locked as a row while the controller is not idle. The setup card is not, and its
    // task row takes care of its own locking.
    View presets = presetRow().disabled(!controller.isIdle());
    View setup = setupCard(local);
    // A message is read whole: it takes the panel's width under the duration, and the panel grows
    // to hold it with every control below it (a message never hides the intention or the tree).
    View message = messageRow();
    std::vector<View> upper{header, hero};
    // The row is left out entirely when there is no message, so the duration is followed directly
    // by the presets.
    if (!message.isEmpty()) upper.push_back(message);
    upper.push_back(presets);
    upper.push_back(setup);
    auto upperHeight = local.upperHeight, startHeight = local.startHeight;
    // Measured at their own heights, inside the scroll view: on a screen too small for the panel,
    // what lies above the Start button scrolls, and the button stays in view.
    View column = VStack(HorizontalAlignment::center, spacing, ViewList(std::move(upper)))
                      .padding(EdgeInsets{constrained ? 10.0 : 14.0, 18, 0, 18})
                      .onSizeChange([upperHeight](Size size) {
                          // A write makes body run again, so an unchanged height must not be
                          // written, or layout and measurement would keep triggering each other.
                          if (*upperHeight != size.height) upperHeight.set(size.height);
                      });
    // The padding comes before the measurement, so the stored height covers the space around the
    // button too.
    View start = startButton(local).padding(EdgeInsets{0, 18, constrained ? 12.0 : 16.0, 18}).onSizeChange([startHeight](Size size) {
        if (*startHeight != size.height) startHeight.set(size.height);
    });
    // The scroll view takes whatever height the button leaves, and its content stays at the top
    // when there is room to spare.
    return VStack(HorizontalAlignment::center, spacing,
                  {ScrollView(column).scrollDisabled(!scrolls).frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()}),
                   start});
}

// One message shows at a time, and a persistence error hides a preset error until it is gone. The
// empty view tells panel to leave the row out.
View TimerStartView::messageRow() const {
    const auto& persistence = controller.persistenceErrorMessage().get();
    const auto& presetError = controller.timerPresetErrorMessage().get();
    const auto& message = persistence ? persistence : presetError;
    if (!message) return View();
    return Label(*message, "exclamationmark.triangle")
        .font(OrvaneFont::regular12())
        .foreground(OrvanePalette::coral())
        .fixedSize(false, true)
        .help(*message)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
}

// Works with two values: the committed minutes in the configuration and the displayed ones, which
// follow the dial's preview while there is one. With 25 committed and a preview of 40, the figure
// shows 40 while the configuration still holds 25; an empty preview brings the figure back to 25.
View TimerStartView::heroRow(const Local& local) const {
    auto* configuration = &controller.timerStartConfiguration();
    auto preview = local.ringPreviewMinutes;
    const std::int64_t minutes = configuration->focusMinutes();
    const std::int64_t displayed = local.ringPreviewMinutes->value_or(minutes);

    // The dial receives the committed minutes and reports in two ways: a preview touches only
    // Local, while a change is written to the configuration.
    View hero = View(PlantingTimerHero{
                         .state = FloatingTimerPresentation::HeroState::planting(TreeSpecies::resolve(configuration->treeSpeciesID())),
                         .minutes = minutes,
                         .accentColor = OrvanePalette::actionTint(),
                         .reducesMotion = local.reducesMotion,
                         .onMinutesChange = [configuration](int m) { configuration->setFocusMinutes(m); },
                         .onMinutesPreview = [preview](std::optional<int> m) { preview.set(m); },
                         .onTreeSpeciesChange = [configuration](const std::string& id) { configuration->selectTreeSpecies(id); },
                         .compact = true,
                     })
                    .frame({.width = PlantingTimerHero::dialSize});

    const Font figureFont = OrvaneFont::display54().monospacedDigit();
    // Reading gives the minutes displayed in this pass, preview included; typing commits straight
    // to the configuration.
    Binding<int> field([displayed] { return static_cast<int>(displayed); }, [configuration](int value) { configuration->setFocusMinutes(value); });
    // The hidden text gives the figure its width and the editable field lies over it, so the field
    // is as wide as its number and "min" follows closely. Both must use the same font, and the 10
    // points of trailing padding leave the field some extra room.
    View figure = HStack(VerticalAlignment::firstTextBaseline, 6,
                         {
                             Text(decimal(displayed))
                                 .font(figureFont)
                                 .padding(Edges::trailing, 10)
                                 .hidden()
                                 .overlay(IntegerField("Minutes", field)
                                              .textFieldStyle(TextFieldStyle::plain)
                                              .font(figureFont)
                                              .accessibilityLabel("Focus duration in minutes")
                                              // The dial is the duration's one stop for the
                                              // keyboard (its arrows step it, its value says
                                              // it); the figure takes typing from the pointer,
                                              // and from a screen reader as the entry it is.
                                              .focusable(false),
                                          Alignment::leading()),
                             Text("min").font(Font::named("Figtree-Regular", 15)).foreground(OrvanePalette::textSecondary()),
                         });

    // The ±5 buttons step from the committed minutes, never from the dial's preview. The minutes
    // they make show beside them, not on them: a screen reader is told them, as it hears a spin
    // button's arrows.
    auto step = [configuration](bool up) {
        // The announcement reads the minutes back after the change, so it speaks the value the
        // configuration holds and not the one that was requested.
        configuration->setFocusMinutes(CircularDurationScale::stepped(configuration->focusMinutes(), up));
        announceForAccessibility(platform::text::counted(configuration->focusMinutes(), "minute", "minutes"));
    };
    auto tile = RoundedRectangle(10);
    auto stepButton = [&](const char* symbol, const char* label, bool up) {
        // The handler holds its own copies of the step function and the direction, since it runs
        // long after this function has returned.
        return Button(Image::symbol(symbol)
                          .font(Font::system(13, FontWeight::semibold))
                          .frame(44, 34)
                          .background(tile.fill(OrvanePalette::fieldFill()))
                          .overlay(tile.stroke(OrvanePalette::controlBorder(), 1))
                          .contentShape(tile),
                      [step, up] { step(up); })
            .buttonStyle(ButtonStyle::plain())
            .accessibilityLabel(label);
    };
    View stepper = HStack(VerticalAlignment::center, 6, {stepButton("minus", "5 minutes less", false), stepButton("plus", "5 minutes more", true)});

    View status = Text(presetSummary()).font(OrvaneFont::regular12()).foreground(OrvanePalette::textSecondary()).lineLimit(3).fixedSize(false, true);

    View column = VStack(HorizontalAlignment::leading, 10, {figure, stepper, status}).frame({.maxWidth = infinity, .alignment = Alignment::leading()});
    return HStack(VerticalAlignment::center, 16, {hero, column});
}

// The title follows the dial's preview like the large figure does, so the two agree while the user
// turns the dial.
View TimerStartView::startButton(const Local& local) const {
    auto* configuration = &controller.timerStartConfiguration();
    const std::int64_t displayed = local.ringPreviewMinutes->value_or(configuration->focusMinutes());
    auto started = onStarted;
    // The same text is drawn on the button and given to assistive technology, so a change of
    // shortcut must be made here as well as in the shortcut itself.
    const std::string title = "Start " + decimal(displayed) + " min focus", keys = "Ctrl+Enter";
    View button = Button(HStack(VerticalAlignment::center, 10,
                         {
                             Image::symbol("play.fill"),
                             Text(title),
                             Text(keys).font(OrvaneFont::semibold12()).opacity(0.7),
                         })
                      .frame({.maxWidth = infinity}),
                  [configuration, started] {
                      // The start comes first in the condition, so it runs even when the host gave
                      // no callback. The host is told only if the start succeeded; otherwise the
                      // panel stays open.
                      if (configuration->startFocus() && started) started();
                  })
        .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::large})
        .accessibilityIdentifier("timer.start")
        .keyboardShortcut(KeyEquivalent::returnKey(), command)
        .disabled(!configuration->isIdle());
    // The keys are read as the button's shortcut, not as part of its name.
    return modify::accessibility(button, [&](Accessibility& a) {
        // The label is the title alone, which keeps the drawn key hint from being read as part of
        // the name.
        a.label = title;
        a.keyShortcut = keys;
    });
}

} // namespace orvane
