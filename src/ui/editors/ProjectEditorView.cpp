/*
 * Builds the project editor card from one draft: each pass of body copies the draft once and lays
 * out the form from that copy, while the controls write back through DraftEditor, which reads the
 * draft afresh, changes it and sets it whole. Nothing is saved here; saving, closing and opening
 * the folder are callbacks of the caller. The pending folder, the stored link and the name mode
 * depend on each other, so the folder controls change them together in one edit, along with the
 * name where it follows the folder.
 */
#include "ui/editors/ProjectEditorView.h"

#include "model/projects/ProjectFolderAccessing.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/DisclosureGroup.h"
#include "platform/ui/HostWindow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "ui/design/OrvanePalette.h"
#include "ui/editors/ProjectColorPickerView.h"
#include "ui/editors/ProjectNameField.h"
#include "ui/editors/ProjectPrimaryButtonStyle.h"
#include "ui/editors/RoundedCardBackground.h"
#include "ui/tasks/ProjectReminderListsView.h"
#include "world/theme/ForestTheme.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace orvane {

using namespace platform::ui;
namespace text = platform::text;

namespace {

// The counter's "/200" and the accessibility label of the text box spell this number out, so a new
// limit has to be changed there too.
constexpr std::size_t descriptionLimit = 200;

// The project icons with the names the editor gives them, in the domain's order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> iconLabels{{
    {"briefcase", "Work"},
    {"house", "Home"},
    {"book", "Learning"},
    {"heart", "Health"},
    {"wrench", "Tools"},
    {"person.2", "People"},
    {"paintpalette", "Creative"},
    {"star", "Star"},
}};

// Text fields, the description box and the name box: the background colour, faint.
Color fieldFill() { return OrvanePalette::canvas().opacity(0.35); }

// A change of the draft: the binding is read, changed and written whole.
class DraftEditor {
public:
    explicit DraftEditor(Binding<ProjectDraft> draft) : draft_(std::move(draft)) {}
    // Const, so that closures holding an editor by value can call it without being mutable. The
    // draft is read at the moment of the change, not when the view was built, so an edit keeps
    // what another control wrote in between; several fields changed in one call go out as one
    // write.
    template <class F> void operator()(F&& change) const {
        ProjectDraft copy = draft_.get();
        change(copy);
        draft_.set(std::move(copy));
    }
    // A binding to one field of the project. It captures the draft binding and the member pointer
    // by value, so it stays usable after this DraftEditor, a local of body, is gone. The setter
    // rewrites the whole draft from a fresh read: typing a name leaves a colour chosen a moment
    // earlier as it is.
    template <class T> Binding<T> field(T FocusProject::*member) const {
        Binding<ProjectDraft> d = draft_;
        return Binding<T>([d, member] { return d.get().project.*member; }, [d, member](T value) {
            ProjectDraft copy = d.get();
            copy.project.*member = std::move(value);
            d.set(std::move(copy));
        });
    }

private:
    Binding<ProjectDraft> draft_;
};

View fieldBox(const View& content, double padding) {
    return content.padding(padding)
        .background(RoundedRectangle(12).fill(fieldFill()))
        .overlay(RoundedRectangle(12).stroke(OrvanePalette::borderStrong(), 1));
}

} // namespace

// The set sorts the choices and drops a duplicate: 50 gives 25, 45, 50, 60, 90, while 45 or no
// preference gives just the four standard lengths. Adding the preferred number gives the picker an
// option that matches the project's current value, even an unusual one.
std::vector<std::int64_t> ProjectEditorView::preferredFocusChoices(std::optional<std::int64_t> preferred) {
    std::set<std::int64_t> choices{25, 45, 60, 90};
    if (preferred) choices.insert(*preferred);
    return {choices.begin(), choices.end()};
}

// A folder chosen in this editor wins over the stored link, which stays in the draft meanwhile. No
// value means that no folder is linked, and body then offers the chooser instead of the folder's
// details.
std::optional<std::string> ProjectEditorView::folderPath(const ProjectDraft& draft) {
    if (draft.pendingFolderURL) return draft.pendingFolderURL->string();
    if (draft.project.folderLink) return draft.project.folderLink->lastKnownPath;
    return std::nullopt;
}

View ProjectEditorView::body(Context& context) const {
    // These two are state of the view, not of the draft: opening the advanced part or moving the
    // focus does not count as an unsaved change.
    auto advanced = context.state<bool>(false);
    auto nameFocused = context.state<bool>(false);
    // One copy for the whole pass, so the blocks agree with each other. The reference below points
    // into it and ends with this call, so callbacks take copies of what they need and change the
    // draft through edit.
    const ProjectDraft current = draft.get();
    const FocusProject& project = current.project;
    const bool canSave = !project.validationMessage();
    const bool customName = project.nameMode == ProjectNameMode::custom;
    DraftEditor edit(draft);

    // --- Header
    View header = HStack(VerticalAlignment::top, 8, {
        VStack(HorizontalAlignment::leading, 8, {
            Text(current.isNew ? "Create new project" : "Edit project").font(Font::named("Figtree-Bold", 23)),
            Text("Give your project a name and a color. You can always change this later.")
                .foreground(OrvanePalette::textSecondary())
                .fixedSize(false, true),
        }),
        Spacer(),
        Button(Image::symbol("xmark")
                   .font(Font::system(18))
                   .frame(38, 38)
                   .background(RoundedRectangle(12).fill(OrvanePalette::surfaceRaised())),
               onClose)
            .buttonStyle(ButtonStyle::plain())
            .accessibilityLabel("Close project editor"),
    });

    // --- a. Name
    std::function<void()> save = onSave;
    // Saving needs a valid project and an unlocked editor. The save button gets both conditions
    // from its own disabled state and the form's; the name field submits through a closure, which
    // has to check them itself.
    bool submits = canSave && !locked;
    std::vector<View> nameRow{
        View(ProjectNameField{edit.field(&FocusProject::name), nameFocused.binding(), !locked && customName, [save, submits] {
                                  if (submits && save) save();
                              }})
            .frame({.height = 18}),
    };
    // A name that follows the folder is not the user's to clear, so the button needs custom mode
    // as well as some text.
    if (!project.name.empty() && customName)
        nameRow.push_back(Button(Image::symbol("xmark.circle.fill").foreground(OrvanePalette::textTertiary()),
                                 [edit, nameFocused] {
                                     edit([](ProjectDraft& d) { d.project.name.clear(); });
                                     // The emptied name takes this button away in the next pass,
                                     // so the focus is handed to the field and the user can type
                                     // at once.
                                     nameFocused.set(true);
                                 })
                              .buttonStyle(ButtonStyle::plain())
                              .accessibilityLabel("Clear project name"));
    // The focus outline, 2 wide, lies over the box's own border and turns clear when the focus
    // leaves, so the structure of the view stays the same while the user types.
    View name = VStack(HorizontalAlignment::leading, 8, {
        Text("Project name"),
        fieldBox(HStack(VerticalAlignment::center, 8, ViewList(std::move(nameRow))), 12)
            .overlay(RoundedRectangle(12).stroke(*nameFocused ? OrvanePalette::moss() : Color::clear(), 2)),
    });

    // --- b. Icon
    std::vector<View> tiles;
    // With no icon chosen, or one outside this list, no tile is marked.
    for (auto [symbol, label] : iconLabels) {
        bool selected = project.iconName == symbol;
        std::string symbolName(symbol), title(label);
        View tile = Button(Image::symbol(symbolName)
                                   .font(Font::system(19))
                                   .foreground(selected ? OrvanePalette::canvas() : OrvanePalette::textPrimary())
                                   .frame({.maxWidth = infinity, .minHeight = 44, .maxHeight = 44})
                                   .background(RoundedRectangle(12).fill(selected ? OrvanePalette::moss() : OrvanePalette::surfaceRaised())),
                               [edit, symbolName] {
                                   edit([&](ProjectDraft& d) {
                                       // Compares with the draft at the moment of the click, not
                                       // with the state the tile was drawn in. Activating "house"
                                       // while it is set leaves the project without an icon;
                                       // activating it while "book" is set replaces "book".
                                       if (d.project.iconName == symbolName) d.project.iconName.reset();
                                       else d.project.iconName = symbolName;
                                   });
                               })
                            .buttonStyle(ButtonStyle::plain())
                            .help(title)
                            .accessibilityLabel(title + " icon")
                            .accessibilityValue(selected ? "Selected. Activate to remove." : "Not selected");
        tiles.push_back(selected ? tile.accessibilityAddTraits(AccessibilityTrait::selected) : tile);
    }
    View icon = VStack(HorizontalAlignment::leading, 12, {
        Text("Icon ") + Text("(optional)").foreground(OrvanePalette::textSecondary()),
        LazyVGrid({GridItem::adaptive(40).withSpacing(6)}, ViewList(std::move(tiles)), 6)
            .accessibilityElement(AccessibilityChildren::contain)
            .accessibilityLabel("Icon"),
    });

    // --- c. Colour
    View color = ProjectColorPickerView{edit.field(&FocusProject::colorHex)};

    // --- d. Description
    std::string description = project.projectDescription.value_or("");
    // A missing description reads as empty text. The limit acts only on writing: of 250 pasted
    // characters the first 200 are kept, but a longer stored text is shown and counted in full
    // until it is edited.
    Binding<std::string> descriptionText([description] { return description; }, [edit](std::string typed) {
        // Cut to what the counter allows, at once, even for a long paste; once edited the
        // description is text, possibly empty, never missing.
        edit([&](ProjectDraft& d) { d.project.projectDescription = text::characterPrefix(typed, descriptionLimit); });
    });
    // The placeholder stays in the tree while hidden, so the editor keeps its place (and the focus)
    // when the first character arrives.
    View descriptionLayers = ZStack(Alignment::topLeading(), {
        Text("What's this project about?")
            .foreground(OrvanePalette::textTertiary())
            .padding(EdgeInsets{8, 5, 0, 5})
            .allowsHitTesting(false)
            .hidden(!description.empty()),
        TextEditor(descriptionText)
            .textFieldStyle(TextFieldStyle::plain)
            .font(Font::named("Figtree-Regular", 13))
            .frame({.height = 80})
            .accessibilityLabel("Project description, optional, 200 characters maximum"),
    });
    View descriptionBlock = VStack(HorizontalAlignment::leading, 8, {
        Text("Description ").foreground(OrvanePalette::textPrimary()) + Text("(optional)").foreground(OrvanePalette::textSecondary()),
        fieldBox(descriptionLayers, 10),
        Text(std::to_string(text::characterCount(description)) + "/200")
            .font(Font::named("Figtree-Regular", 11))
            .foreground(OrvanePalette::textTertiary())
            .frame({.maxWidth = infinity, .alignment = Alignment::trailing()}),
    });

    // --- e. The task lists linked to a stored project; a new project (no `taskSync`) has none yet.
    std::vector<View> blocks{name, icon, color, descriptionBlock};
    // The order of blocks is the order on screen: the lists land after the description, and the
    // advanced part and the save button are added further down.
    if (taskSync) blocks.push_back(ProjectReminderListsView{taskSync, current.project.id});

    // --- f. Advanced
    std::optional<std::string> path = folderPath(current);
    // A plain pointer that the closure below keeps, so the folder access has to outlive the
    // buttons built here.
    ProjectFolderAccessing* access = folderAccess;
    // The chooser answers later, from another program's window: by then this editor may be gone
    // (closed, another project's, its window closed), and the answer with it. It lives as long as
    // the editor keeps its place.
    std::weak_ptr<const bool> editorOpen = *context.state<std::shared_ptr<const bool>>(std::make_shared<const bool>(true));
    // The chooser belongs to this window, kept above it.
    std::uint64_t window = context.environment().get<HostWindowKey>();
    // Does nothing without folder access. An answer without a path leaves the draft alone, as does
    // one that comes after the editor is gone. A chosen path becomes the pending folder while the
    // stored link stays; mode and name change in the same edit, so choosing /srv/Garden names the
    // project Garden even over a custom name.
    auto chooseFolder = [edit, access, editorOpen, window] {
        if (!access) return;
        access->chooseFolder(window, [edit, editorOpen](std::optional<std::filesystem::path> chosen) {
            if (!chosen || editorOpen.expired()) return;
            edit([&](ProjectDraft& d) {
                d.pendingFolderURL = *chosen;
                d.project.nameMode = ProjectNameMode::linkedFolder;
                d.project.name = lastPathComponent(chosen->string());
            });
        });
    };
    std::vector<View> folder{Text("Linked folder").font(Font::named("Figtree-SemiBold", 12))};
    if (path) {
        folder.push_back(Label(lastPathComponent(*path), "folder"));
        folder.push_back(Text(*path)
                             .font(Font::named("Figtree-Regular", 11))
                             .foreground(OrvanePalette::textSecondary())
                             .lineLimit(2)
                             .truncationMode(TruncationMode::middle));
        // The status is used for the stored link only: with a pending folder neither the warning
        // nor "Open in Files" appears. While there is no status the warning is left out too, and
        // "Open in Files" stays disabled until a status reports the folder as available.
        bool stored = !current.pendingFolderURL;
        if (stored && folderStatus && !folderStatus->isAvailable) folder.push_back(Text("Not available").foreground(OrvanePalette::amber()));
        std::vector<View> buttons{
            Button("Change…", chooseFolder),
            Button("Remove", [edit] {
                // Both the pending path and the link have to go: with only the first cleared,
                // folderPath would fall back to the link and show the stored folder again. The
                // mode returns to custom because no folder is left to name the project; the name
                // itself stays, now as the user's own text.
                edit([](ProjectDraft& d) {
                    d.pendingFolderURL.reset();
                    d.project.folderLink.reset();
                    d.project.nameMode = ProjectNameMode::custom;
                });
            }, ButtonRole::destructive),
        };
        if (stored && project.folderLink)
            buttons.push_back(Button("Open in Files", onOpenFolder).disabled(!(folderStatus && folderStatus->isAvailable)));
        folder.push_back(HStack(VerticalAlignment::center, 8, ViewList(std::move(buttons))));
        std::string folderName = lastPathComponent(*path);
        // Capturing project by value copies the project it refers to, so the getter stays valid
        // after body returns. Choosing the folder's name overwrites the name at once with that of
        // the path shown above; going back to custom keeps the folder's name as a starting point
        // and does not bring back what was typed before.
        Binding<ProjectNameMode> nameMode([project] { return project.nameMode; }, [edit, folderName](ProjectNameMode mode) {
            edit([&](ProjectDraft& d) {
                d.project.nameMode = mode;
                if (mode == ProjectNameMode::linkedFolder) d.project.name = folderName;
            });
        });
        folder.push_back(Picker<ProjectNameMode>("Project name", nameMode,
                                                 {{ProjectNameMode::custom, "Custom Name"}, {ProjectNameMode::linkedFolder, "Folder Name"}})
                             .pickerStyle(PickerStyle::segmented));
    } else {
        folder.push_back(Button("Choose Folder…", "folder.badge.plus", chooseFolder));
    }

    // The options come from the theme active during this pass; the draft receives a family's id,
    // the user sees its display name.
    std::vector<PickerOption<std::string>> families;
    for (const auto& family : ForestTheme::active().objectFamilies) families.push_back({family.id, family.displayName});
    // The first option carries no number, so picking it clears the project's preference instead of
    // storing a length.
    std::vector<PickerOption<std::optional<std::int64_t>>> focusChoices{{std::nullopt, "Use timer default"}};
    for (std::int64_t minutes : preferredFocusChoices(project.preferredFocusMinutes))
        focusChoices.push_back({minutes, std::to_string(minutes) + " min"});

    View advancedContent = VStack(HorizontalAlignment::leading, 16, {
                                      VStack(HorizontalAlignment::leading, 8, ViewList(std::move(folder))),
                                      Picker("World element family", edit.field(&FocusProject::preferredObjectFamily), std::move(families)),
                                      Picker("Preferred focus", edit.field(&FocusProject::preferredFocusMinutes), std::move(focusChoices)),
                                  })
                               .font(Font::named("Figtree-Regular", 12))
                               .padding(Edges::top, 14)
                               .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
    View advancedBlock = DisclosureGroup("Advanced", advanced.binding(), advancedContent).tint(OrvanePalette::textSecondary());

    // --- g. Save
    View saveButton = Button(Text(current.isNew ? "Create Project" : "Save Changes").frame({.maxWidth = infinity}), onSave)
                          .buttonStyle(ProjectPrimaryButtonStyle{})
                          .disabled(!canSave);

    blocks.push_back(advancedBlock);
    blocks.push_back(saveButton);
    // Locking dims and disables the form only. The header stands outside it, so the close button
    // still works while the editor is locked, and so does Escape, which is handled on the whole
    // card.
    View form = VStack(HorizontalAlignment::leading, 24, ViewList(std::move(blocks)))
                    .disabled(locked)
                    .opacity(locked ? 0.6 : 1);

    // Only a new project starts with the focus in its name; opening a stored one leaves the focus
    // alone. The answer is worked out here because current no longer exists when the onAppear
    // closure runs.
    bool focusesName = current.isNew && !locked;
    return VStack(HorizontalAlignment::leading, 24, {header, form})
        .padding(24)
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
        .modifier(RoundedCardBackground{})
        // Escape inside the editor closes it as its close button does (asking first when changes
        // are unsaved).
        .onExitCommand(onClose)
        .onAppear([focusesName, nameFocused] {
            if (focusesName) nameFocused.set(true);
        });
}

} // namespace orvane
