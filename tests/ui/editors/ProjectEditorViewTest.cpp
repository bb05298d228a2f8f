/*
 * Drives the project editor form as a user would and checks what it writes back and asks for. Host
 * binds the form to the draft in Caller, so typing and taps land there, while save, close and open
 * requests only raise counters. ScriptedFolders plays the desktop's folder chooser. A test sets
 * the caller's fields, calls show(), and uses nextTurn() where the form may act on a later turn of
 * the run loop. The folder and preferred focus tests open the Advanced section before they use its
 * controls.
 */
#include "EditorTestSupport.h"

#include "model/projects/ProjectFolderAccessError.h"
#include "model/projects/ProjectFolderAccessing.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/UtcDate.h"
#include "ui/editors/ProjectEditorView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace project_editor_view_test {

using namespace orvane;
using namespace orvane::platform::ui;
using orvane::test::describe;
namespace keys = orvane::platform::display::keys;

namespace {

// Answers the folder chooser with a preset folder, at once or, while `holding`, when the test
// says (`answerNow`), as the desktop's chooser answers once the user has chosen.
class ScriptedFolders final : public ProjectFolderAccessing {
public:
    // Read when the callback runs, not when the folder is asked for, so a held request gets the
    // value set last. Empty means the user cancelled.
    std::optional<std::filesystem::path> answer;
    int asked = 0;
    std::uint64_t askingWindow = 0;
    bool holding = false;
    std::vector<std::function<void(std::optional<std::filesystem::path>)>> waiting;
    void chooseFolder(std::uint64_t window, std::function<void(std::optional<std::filesystem::path>)> done) override {
        ++asked;
        askingWindow = window;
        // A held callback can outlive the editor that passed it in, which is the situation the
        // late-answer test needs. The direct call answers before chooseFolder returns.
        if (holding) waiting.push_back(std::move(done));
        else done(answer);
    }
    void answerNow() {
        // The list is taken out first, so a callback that asks for a folder again adds to a fresh
        // list and does not disturb the loop below.
        auto all = std::move(waiting);
        waiting.clear();
        for (auto& done : all) done(answer);
    }
    // No link resolves here. The tests give the form its folder status through Caller instead.
    ResolvedProjectFolder resolve(const ProjectFolderLink&) override { throw ProjectFolderAccessError(ProjectFolderAccessError::unavailable); }
    void open(const ProjectFolderLink&) override {}
};

// The editor's caller: the draft it binds and what the editor asked of it.
struct Caller {
    platform::Published<ProjectDraft> draft;
    // The editor is open; closed, its place shows nothing.
    platform::Published<bool> open{true};
    // This and folderStatus are plain values, which Host does not observe. Set them before show(),
    // or the rendered form may keep the old ones.
    bool locked = false;
    std::optional<ProjectFolderStatus> folderStatus;
    ScriptedFolders folders;
    int closes = 0, saves = 0, opens = 0;
};

struct Host {
    Caller* caller;
    View body(Context& context) const {
        context.observe(caller->draft);
        context.observe(caller->open);
        // The closures hold a plain pointer, so the caller must outlive the view. The fixture
        // declares it before the driver, which is therefore destroyed first.
        Caller* c = caller;
        if (!c->open.get()) return Text("No project open");
        // One editor per project, as the projects page shows it.
        return View(ProjectEditorView{Binding<ProjectDraft>([c] { return c->draft.get(); }, [c](ProjectDraft d) { c->draft.set(std::move(d)); }),
                                 c->locked,
                                 c->folderStatus,
                                 [c] { ++c->opens; },
                                 [c] { ++c->closes; },
                                 [c] { ++c->saves; },
                                 nullptr,
                                 &c->folders})
            .id(c->draft.get().project.id);
    }
};

// The icon is set to briefcase so that the Work icon starts out selected.
ProjectDraft storedDraft() {
    ProjectDraft d;
    d.project = FocusProject::defaultProjects()[0];
    d.project.iconName = "briefcase";
    return d;
}

struct ProjectEditorViewTest : ::testing::Test {
    platform::ManualRunLoop loop{orvane::testing::utc(2026, 3, 2, 10, 0, 0)};
    Caller caller;
    std::unique_ptr<ViewDriver> d;

    // Draft and lock are set before the driver is built, because its view reads them. A second
    // call in a test replaces the driver, and with it the focus and any opened section.
    void show(ProjectDraft draft, bool locked = false) {
        caller.draft.set(std::move(draft));
        caller.locked = locked;
        d = std::make_unique<ViewDriver>(View(Host{&caller}), Size{520, 1200}, Environment{}.withRunLoop(loop));
        d->setColorScheme(ColorScheme::dark);
    }
    const FocusProject& project() { return caller.draft.get().project; }
    // The name field (the caption above it reads "Project name" too).
    Inspected nameField() { return d->root().find([](const Node& n) { return std::string_view(n.kindName()) == "TextField"; }); }
    // Goes by the kind of the focused node alone; with no focus at all the answer is false.
    bool nameEditing() {
        Node* f = d->graph().focusedNode();
        return f && std::string_view(f->kindName()) == "TextField";
    }
    // Advancing by zero runs work that is already due without moving the clock, and the update
    // then brings the view up to date. The tests look at the name focus only after this.
    void nextTurn() {
        loop.advance(0);
        d->update();
    }
    void openAdvanced() { d->tap(d->label("Advanced")); }
};

} // namespace

TEST_F(ProjectEditorViewTest, ANewDraftIsCreatedAndTakesTheNameFocus) {
    show(ProjectDraft::newProject(orvane::testing::utc(2026, 3, 2)));
    EXPECT_TRUE(d->text("Create new project"));
    EXPECT_TRUE(d->text("Create Project"));
    EXPECT_EQ(d->text("Create new project").font(), Font::named("Figtree-Bold", 23));
    nextTurn();
    EXPECT_TRUE(nameEditing());
    // Typed without a tap first, so the text arrives only if the name field really holds the
    // focus.
    d->type("Thesis");
    EXPECT_EQ(project().name, "Thesis");
    d->key(keys::returnKey);
    EXPECT_EQ(caller.saves, 1);
    // The stored project's editor reads differently.
    show(storedDraft());
    EXPECT_TRUE(d->text("Edit project"));
    EXPECT_TRUE(d->text("Save Changes"));
    nextTurn();
    EXPECT_FALSE(nameEditing());
}

TEST_F(ProjectEditorViewTest, LockedFormIsDimmedAndOnlyTheCloseButtonWorks) {
    show(ProjectDraft::newProject(orvane::testing::utc(2026, 3, 2)), true);
    // An unlocked new draft takes the name focus on this turn, so the check that follows would
    // prove nothing without it.
    nextTurn();
    EXPECT_FALSE(nameEditing());
    EXPECT_DOUBLE_EQ(d->text("Project name").opacity(), 0.6);
    EXPECT_DOUBLE_EQ(d->text("Create new project").opacity(), 1);
    EXPECT_FALSE(d->label("Work icon").isEnabled());
    // The new draft has no icon and nothing has been saved, so a tap that got through a disabled
    // control would show in one of the two values below.
    d->tap(d->label("Work icon"));
    d->tap(d->label("Create Project"));
    EXPECT_EQ(caller.saves, 0);
    EXPECT_EQ(project().iconName, std::nullopt);
    d->tap(d->label("Close project editor"));
    EXPECT_EQ(caller.closes, 1);
}

TEST_F(ProjectEditorViewTest, DescriptionKeepsTwoHundredCharactersAndStaysTextOnceEdited) {
    show(storedDraft());
    EXPECT_FALSE(d->text("What's this project about?").isHidden());
    EXPECT_TRUE(d->text("0/200"));
    d->tap(d->label("Project description, optional, 200 characters maximum"));
    // Typed after a paste: the 200th and the 201st character.
    platform::display::KeyEvent paste;
    // The paste leaves room for one character: the first typed letter makes 200, the second is
    // dropped.
    paste.text = std::string(199, 'a');
    d->graph().keyEvent(paste);
    d->type("aa");
    EXPECT_EQ(project().projectDescription, std::string(200, 'a'));
    EXPECT_TRUE(d->text("200/200"));
    EXPECT_TRUE(d->text("What's this project about?").isHidden());
    d->key('a', command);
    d->key(keys::backSpace);
    // Cleared text stays as an empty string and does not go back to no value. ProjectEditorState
    // tells the two apart, so this draft still counts as changed.
    EXPECT_EQ(project().projectDescription, std::string());
    EXPECT_FALSE(d->text("What's this project about?").isHidden());
}

TEST_F(ProjectEditorViewTest, TheSelectedIconTogglesOff) {
    show(storedDraft());
    EXPECT_EQ(d->accessibilityElement("Work icon").value, "Selected. Activate to remove.");
    EXPECT_EQ(d->accessibilityElement("Home icon").value, "Not selected");
    d->tap(d->label("Work icon"));
    EXPECT_EQ(project().iconName, std::nullopt);
    EXPECT_EQ(d->accessibilityElement("Work icon").value, "Not selected");
    d->tap(d->label("Creative icon"));
    EXPECT_EQ(project().iconName, "paintpalette");
}

TEST_F(ProjectEditorViewTest, ABlankNameCannotBeSavedButCanStillBeCleared) {
    ProjectDraft blanks = storedDraft();
    // Three spaces are blank for saving but not empty for the clear button. Save is disabled and
    // Return does nothing, yet the button is offered until the text is really gone.
    blanks.project.name = "   ";
    show(blanks);
    EXPECT_DOUBLE_EQ(d->text("Save Changes").opacity(), 0.5);
    EXPECT_FALSE(d->label("Save Changes").isEnabled());
    d->tap(nameField());
    ASSERT_TRUE(nameEditing());
    d->key(keys::returnKey);
    EXPECT_EQ(caller.saves, 0);
    d->tap(d->label("Clear project name"));
    EXPECT_EQ(project().name, "");
    EXPECT_TRUE(d->texts("Clear project name").empty());
    EXPECT_FALSE(d->findAll([](const Node& n) { return n.accessibility.label == "Clear project name"; }).size());
}

TEST_F(ProjectEditorViewTest, ChoosingLinkingAndRemovingAFolder) {
    show(storedDraft());
    openAdvanced();
    EXPECT_TRUE(d->text("Linked folder"));
    caller.folders.answer = std::nullopt;
    d->tap(d->label("Choose Folder…"));
    EXPECT_EQ(caller.folders.asked, 1);
    EXPECT_EQ(caller.draft.get(), storedDraft());   // cancelled: nothing changes

    // One choice changes three things: the path waits in pendingFolderURL, the name mode switches
    // to the linked folder, and the name becomes the last part of the path, here Reports.
    caller.folders.answer = std::filesystem::path("/home/ada/Documents/Reports");
    d->tap(d->label("Choose Folder…"));
    EXPECT_EQ(project().name, "Reports");
    EXPECT_EQ(project().nameMode, ProjectNameMode::linkedFolder);
    EXPECT_TRUE(d->text("/home/ada/Documents/Reports"));
    // Only pending: nothing to open, nothing unavailable.
    EXPECT_TRUE(d->texts("Open in Files").empty());
    EXPECT_TRUE(d->texts("Not available").empty());
    // The name follows the folder: the field is disabled and has no clear button.
    EXPECT_FALSE(nameField().isEnabled());
    EXPECT_TRUE(d->findAll([](const Node& n) { return n.accessibility.label == "Clear project name"; }).empty());
    // Back to a custom name keeps the text; the folder name comes back with "Folder Name".
    d->tap(d->text("Custom Name"));
    EXPECT_EQ(project().nameMode, ProjectNameMode::custom);
    EXPECT_EQ(project().name, "Reports");

    // Removing drops the pending path but keeps the name taken from it, so the project is not left
    // nameless.
    d->tap(d->label("Remove"));
    EXPECT_EQ(caller.draft.get().pendingFolderURL, std::nullopt);
    EXPECT_EQ(project().nameMode, ProjectNameMode::custom);
    EXPECT_EQ(project().name, "Reports");
    EXPECT_TRUE(d->text("Choose Folder…"));
}

// The desktop's chooser answers once the user has chosen, while the program goes on: the folder
// goes to the editor that asked while it is still open, and to no other.
TEST_F(ProjectEditorViewTest, AFolderChosenLaterGoesOnlyToTheEditorThatAskedWhileItIsOpen) {
    show(storedDraft());
    openAdvanced();
    caller.folders.holding = true;
    caller.folders.answer = std::filesystem::path("/home/ada/Documents/Reports");
    d->tap(d->label("Choose Folder…"));
    EXPECT_EQ(caller.folders.waiting.size(), 1u);
    EXPECT_EQ(caller.draft.get(), storedDraft());  // nothing until the user has chosen

    // Meanwhile the editor moved on to another project.
    ProjectDraft other;
    other.project = FocusProject::defaultProjects()[1];
    caller.draft.set(other);
    // This update must come before the answer. Host keys the editor by project id, so it puts a
    // new editor in place, and the held callback then belongs to one that is gone.
    d->update();
    caller.folders.answerNow();
    d->update();
    EXPECT_EQ(caller.draft.get(), other);

    // Or it closed.
    openAdvanced();
    d->tap(d->label("Choose Folder…"));
    caller.open.set(false);
    d->update();
    ASSERT_TRUE(d->text("No project open"));
    caller.folders.answerNow();
    EXPECT_EQ(caller.draft.get(), other);

    // Still open: the folder is the draft's, and names it.
    caller.open.set(true);
    d->update();
    // The reopened editor is a new one, so its Advanced section has to be opened again.
    openAdvanced();
    d->tap(d->label("Choose Folder…"));
    caller.folders.answerNow();
    d->update();
    EXPECT_EQ(caller.draft.get().pendingFolderURL, std::filesystem::path("/home/ada/Documents/Reports"));
    EXPECT_EQ(project().name, "Reports");
    EXPECT_TRUE(d->text("/home/ada/Documents/Reports"));
}

TEST_F(ProjectEditorViewTest, AMissingLinkedFolderShowsItsPathAndCannotBeOpened) {
    ProjectDraft linked = storedDraft();
    linked.project.folderLink = ProjectFolderLink{"bookmark", "/home/ada/Gone/Notes"};
    linked.project.nameMode = ProjectNameMode::linkedFolder;
    // The false marks the folder as missing. That disables only Open in Files; Change and Remove
    // stay enabled, so the user can still point the project elsewhere or drop the link.
    caller.folderStatus = ProjectFolderStatus{"Notes", "/home/ada/Gone/Notes", false};
    show(linked);
    openAdvanced();
    EXPECT_TRUE(d->text("/home/ada/Gone/Notes"));
    EXPECT_TRUE(d->text("Notes"));
    EXPECT_EQ(describe(*d->text("Not available").fill()), "#B68B56");
    EXPECT_FALSE(d->label("Open in Files").isEnabled());
    EXPECT_TRUE(d->label("Change…").isEnabled());
    EXPECT_TRUE(d->label("Remove").isEnabled());

    caller.folderStatus = ProjectFolderStatus{"Notes", "/home/ada/Notes", true};
    show(linked);
    openAdvanced();
    EXPECT_TRUE(d->texts("Not available").empty());
    d->tap(d->label("Open in Files"));
    EXPECT_EQ(caller.opens, 1);
}

TEST_F(ProjectEditorViewTest, PreferredFocusOffersTheTimerDefaultAndEachChoiceOnce) {
    using Choices = std::vector<std::int64_t>;
    // A preference that is not among the standard lengths is put in ascending order, so 30 lands
    // between 25 and 45. 90 is there already and is not repeated.
    EXPECT_EQ(ProjectEditorView::preferredFocusChoices(std::nullopt), (Choices{25, 45, 60, 90}));
    EXPECT_EQ(ProjectEditorView::preferredFocusChoices(30), (Choices{25, 30, 45, 60, 90}));
    EXPECT_EQ(ProjectEditorView::preferredFocusChoices(90), (Choices{25, 45, 60, 90}));

    show(storedDraft());
    openAdvanced();
    EXPECT_TRUE(d->text("Use timer default"));
    // With no preferred length the form reads Use timer default; a stored 30 must replace that
    // wording, not stand beside it.
    ProjectDraft prefers = storedDraft();
    prefers.project.preferredFocusMinutes = 30;
    show(prefers);
    openAdvanced();
    EXPECT_TRUE(d->text("30 min"));
    EXPECT_TRUE(d->texts("Use timer default").empty());
}

} // namespace project_editor_view_test
