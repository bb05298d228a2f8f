/*
 * Shows one tree's facts and lets its focus session be repeated, shown in the history, or its
 * project folder be opened. The body looks up the session that grew the tree; the tree's own facts
 * appear either way, while the intention, the actual time and the buttons depend on that lookup.
 * Choosing another tree writes the selection shared with the page, whose reactions then settle the
 * chapter. The copy choice and the result message are state handed in by the page, which resets
 * them when the tree or chapter changes.
 */
#include "ui/stats/chapters/ForestArchiveView.h"

#include "model/species/TreeSpecies.h"
#include "model/world/FocusDurationText.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "session/FocusAppController.h"
#include "stats/SessionRepeatSetup.h"
#include "stats/metrics/WorldObjectLookups.h"
#include "ui/design/OrvanePalette.h"
#include "ui/stats/SessionRepeatActions.h"
#include "ui/stats/chapters/ForestArchiveParts.h"

namespace orvane {

using namespace platform::ui;

namespace {

View divider() { return Rectangle().fill(OrvanePalette::border()).frame({.height = 1}); }

View caption(std::string text) {
    return Text(std::move(text)).font(Font::style(TextStyle::caption)).foreground(OrvanePalette::textSecondary()).fixedSize(false, true);
}

View factRow(const std::string& label, const std::string& value) {
    return HStack(VerticalAlignment::firstTextBaseline, 16,
                  {Text(label).foreground(OrvanePalette::textSecondary()).frame({.width = 92, .alignment = Alignment::leading()}),
                   Text(value)
                       .foreground(OrvanePalette::textPrimary())
                       .fixedSize(false, true)
                       .textSelection()
                       .frame({.maxWidth = infinity, .alignment = Alignment::leading()})})
        .accessibilityElement(AccessibilityChildren::combine);
}

const std::string& speciesName(const WorldObject& object) { return TreeSpecies::resolve(object.treeSpeciesID).name; }

} // namespace

std::string ForestArchiveView::treeTitle(std::size_t position, const WorldObject& object) {
    return "Tree " + std::to_string(position) + " · " + speciesName(object);
}

std::string ForestArchiveView::treeDateText(Date date) {
    return platform::formatWithStyles(date, platform::FormatStyle::mediumStyle, platform::FormatStyle::shortStyle);
}

// Turns the block into the sentence shown under the disabled button. An empty result does not
// promise success, since preparing can still be refused, so focusAgain returns a sentence of its
// own.
std::optional<std::string> ForestArchiveView::focusAgainBlockReason(const FocusSession& session, const FocusAppController& controller) {
    if (auto block = repeatSetupBlock(session, controller)) return repeatFocusMessage(*block, controller);
    return std::nullopt;
}

std::string ForestArchiveView::focusAgain(const FocusSession& session, FocusAppController& controller, bool copiesIntention) {
    return prepareRepeatFocus(session, controller, copiesIntention);
}

View chapters::TreeInspector::body() const {
    FocusAppController& c = *controller;
    // Null when the lookup finds no session for this tree. The title and the actual time then fall
    // back to fixed words, while the planned time still comes from the tree itself.
    const FocusSession* session = sessionThatGrewWorldObject(&object, c.sessionHistory().get());

    // The options carry an optional id to match the binding's type, though none of them stands for
    // an empty selection.
    std::vector<PickerOption<std::optional<UUID>>> trees;
    trees.reserve(chapter.objects.size());
    // Positions count from 1 in the chapter's object order, so the object at index 2 is titled as
    // tree 3.
    for (std::size_t i = 0; i < chapter.objects.size(); ++i)
        trees.push_back({chapter.objects[i].id, ForestArchiveView::treeTitle(i + 1, chapter.objects[i])});

    std::vector<View> content{
        Text("Tree Inspector").font(Font::style(TextStyle::headline)).foreground(OrvanePalette::textPrimary()),
        Picker("Selected tree", selectedObjectID, std::move(trees)).accessibilityHint("Choose a tree without using the pointer on the forest."),
        divider(),
        Text(session && session->focusIntention ? *session->focusIntention : "Untitled focus")
            .font(Font::style(TextStyle::title3).weight(FontWeight::semibold))
            .foreground(OrvanePalette::textPrimary())
            .fixedSize(false, true)
            .textSelection(),
        VStack(HorizontalAlignment::leading, 11,
               {factRow("Date", ForestArchiveView::treeDateText(object.createdAt)),
                factRow("Planned", formattedFocusDuration(object.plannedDurationSeconds)),
                factRow("Actual", session ? formattedFocusDuration(session->actualDurationSeconds) : "Unavailable"),
                factRow("Project", c.projectName(object.projectId)), factRow("World element", speciesName(object)),
                factRow("Chapter", chapter.title())})
            .accessibilityIdentifier("chapters.facts")};

    if (!session) {
        content.push_back(Label("The original session details are unavailable.", "info.circle")
                              .font(Font::style(TextStyle::caption))
                              .foreground(OrvanePalette::textSecondary()));
    } else {
        // Copied because the button closures run after this build, while the pointer leads into
        // the history as it stands now.
        const FocusSession s = *session;
        // Worked out once per build, so the toggle, the button and the caption agree on whether
        // repeating is offered.
        const auto reason = ForestArchiveView::focusAgainBlockReason(s, c);
        content.push_back(divider());
        if (s.focusIntention) content.push_back(Toggle("Copy focus intention", copiesIntention.binding()).disabled(reason.has_value()));
        content.push_back(Button("Focus Again", "arrow.clockwise",
                                 [s, controller = controller, copies = copiesIntention, message = actionMessage] {
                                     // The toggle's state is read at the moment of the press, so
                                     // the user's latest choice counts. The returned sentence,
                                     // whether success or refusal, becomes the message at the end
                                     // of the inspector.
                                     message.set(ForestArchiveView::focusAgain(s, *controller, copies.get()));
                                 })
                              .buttonStyle(ButtonStyle::borderedProminent())
                              .tint(OrvanePalette::moss())
                              .disabled(reason.has_value()));
        if (reason) content.push_back(caption(*reason));
        // A linked folder that is unavailable keeps its button, disabled and with the path in its
        // help and caption, so the user sees which folder is meant. A project without a resolved
        // folder gets no button.
        if (s.projectId)
            if (auto folder = c.resolvedProjectFolder(*s.projectId)) {
                content.push_back(Button("Open Project Folder", "folder",
                                         [controller = controller, project = *s.projectId] { controller->openProjectFolder(project); })
                                      .disabled(!folder->isAvailable)
                                      .help(folder->path));
                if (!folder->isAvailable) content.push_back(caption("The linked folder is currently unavailable at " + folder->path + "."));
            }
        // The closure holds its own copies of the callback and the id. The callback is tested
        // first because calling an empty std::function throws.
        content.push_back(Button("Show in History", "clock.arrow.circlepath", [show = onShowSession, id = s.id] {
            if (show) show(id);
        }));
    }
    if (const auto& message = actionMessage.get())
        content.push_back(Text(*message)
                              .font(Font::style(TextStyle::caption))
                              .foreground(OrvanePalette::teal())
                              .fixedSize(false, true)
                              .accessibilityLabel(*message));

    return VStack(HorizontalAlignment::leading, 14, std::move(content))
        .padding(16)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
}

} // namespace orvane
