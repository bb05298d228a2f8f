/*
 * Builds the page for browsing chapters: the chapter list, a rendered miniature, and a pane with
 * either project shares or one tree's details. Each build takes the chapters from a cache, looks
 * up the chosen chapter and tree, and hands them to the three columns. A click in the list or on a
 * tree just writes the chapter index, the selection or the pane flag; the change reactions then
 * bring index and selection into agreement through the static selection functions. Two memos kept
 * in the page's state spare repeated builds the costly metrics and wallpaper state, relying on
 * revision numbers to notice changes.
 */
#include "ui/stats/chapters/ForestArchiveView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ContentUnavailableView.h"
#include "platform/ui/Picker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "stats/metrics/ChapterProjectMetrics.h"
#include "stats/metrics/ForestArchiveChapters.h"
#include "ui/design/OrvanePalette.h"
#include "ui/editors/RoundedCardBackground.h"
#include "ui/stats/chapters/ChapterProjectsView.h"
#include "ui/stats/chapters/ForestArchiveParts.h"
#include "wallpaper/SpriteKitWallpaperView.h"

#include <memory>

namespace orvane {

using namespace platform::ui;

namespace {

using Chapters = std::vector<ForestArchiveChapter>;

// The selected chapter's project metrics, worked out again only when the chapter, the world, the
// history or the projects change: each working walks the whole history.
struct MetricsMemo {
    // Holds one result, not one per chapter: going from chapter 1 to 2 and back to 1 works the
    // metrics out three times.
    std::int64_t chapterIndex = -1;
    std::uint64_t worldRevision = 0, historyRevision = 0, projectsRevision = 0;
    std::optional<ChapterProjectMetrics> metrics;

    const ChapterProjectMetrics& of(const ForestArchiveChapter& chapter, const FocusAppController& c) {
        // The empty optional forces the first working, since the zero revisions could match by
        // chance. A further input to the metrics would need its own revision here, or an old
        // result would be returned.
        if (!metrics || chapterIndex != chapter.index || worldRevision != c.worldState().revision() ||
            historyRevision != c.sessionHistory().revision() || projectsRevision != c.projects().revision()) {
            metrics = chapterProjectMetrics(chapter, c.worldState().get().objects, c.sessionHistory().get(), c.projects().get());
            chapterIndex = chapter.index;
            worldRevision = c.worldState().revision();
            historyRevision = c.sessionHistory().revision();
            projectsRevision = c.projects().revision();
        }
        return *metrics;
    }
};

// The live wallpaper's state, read again only when what the miniature keeps of it may have
// changed: making it sorts every object of the active world.
struct LiveStateMemo {
    // These three sources are the ones compared. The preview, completion effect and focus activity
    // in the stored state may therefore be out of date, and miniatureRenderState overwrites them.
    // A field that follows some other source needs its revision here or an overwrite there.
    std::uint64_t worldRevision = 0, settingsRevision = 0, reduceMotionRevision = 0;
    std::optional<WallpaperRenderState> state;

    const WallpaperRenderState& of(const FocusAppController& c) {
        if (!state || worldRevision != c.worldState().revision() || settingsRevision != c.wallpaperSettings().revision() ||
            reduceMotionRevision != c.systemReduceMotionEnabled().revision()) {
            state = c.wallpaperRenderState();
            state->objects.clear();  // the miniature shows a chapter's own
            worldRevision = c.worldState().revision();
            settingsRevision = c.wallpaperSettings().revision();
            reduceMotionRevision = c.systemReduceMotionEnabled().revision();
        }
        return *state;
    }
};

View titleBlock() {
    return VStack(HorizontalAlignment::leading, 4,
                  {Text("Chapter Overview").font(Font::named("Caprasimo-Regular", 30)).foreground(OrvanePalette::textPrimary()),
                   Text("See how your projects shape each Tannewyk chapter.")
                       .font(Font::named("Figtree-Medium", 12))
                       .foreground(OrvanePalette::textSecondary())});
}

// Padding and the full-width frame come before the background and the content shape, so the
// selection fill and the clickable area both span the row and not just its text. The selected
// trait tells assistive technology what the fill shows to the eye.
View chapterRow(const ForestArchiveChapter& chapter, bool isSelected, std::function<void()> select) {
    View label = VStack(HorizontalAlignment::leading, 3,
                        {Text(chapter.title()).foreground(OrvanePalette::textPrimary()).lineLimit(1),
                         Text(ForestArchiveView::chapterCountText(chapter))
                             .font(Font::style(TextStyle::caption))
                             .foreground(OrvanePalette::textSecondary())
                             .lineLimit(1)})
                     .padding(Edges::vertical, 4)
                     .padding(Edges::horizontal, 8)
                     .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                     .background(isSelected ? View(RoundedRectangle(6).fill(OrvanePalette::selectionFill())) : View())
                     .contentShape(Rectangle());
    View row = Button(label, std::move(select))
                   .buttonStyle(ButtonStyle::plain())
                   .accessibilityElement(AccessibilityChildren::combine)
                   .accessibilityValue(chapter.isArchived() ? "Archived" : "Current chapter");
    return isSelected ? row.accessibilityAddTraits(AccessibilityTrait::selected) : row;
}

View chapterList(const Chapters& chapters, const State<std::int64_t>& chapterIndex) {
    std::vector<View> rows;
    for (const auto& chapter : chapters) {
        const std::int64_t index = chapter.index;
        // The closure takes copies of the state handle and the index, as it runs long after the
        // loop's chapter reference is gone. It sets the index alone; the page's reaction then
        // settles the tree.
        rows.push_back(chapterRow(chapter, chapterIndex.get() == index, [chapterIndex, index] { chapterIndex.set(index); }).id(ViewID(index)));
    }
    return chapters::card(VStack(HorizontalAlignment::leading, 10,
                                 {Text("All chapters").font(Font::named("Figtree-Bold", 13)).foreground(OrvanePalette::textPrimary()),
                                  ScrollView(VStack(HorizontalAlignment::leading, 2, std::move(rows)))})
                              .padding(14)
                              .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()}))
        .frame({.width = 220})
        .accessibilityIdentifier("chapters.list");
}

View chapterMiniature(const ForestArchiveChapter& chapter, const WallpaperRenderState& live, const std::optional<UUID>& selected,
                      std::function<void(const UUID&)> onSelect) {
    SpriteKitWallpaperView scene;
    scene.renderState = ForestArchiveView::miniatureRenderState(live, chapter);
    scene.selectedWorldObjectID = selected;
    scene.onSelectWorldObject = std::move(onSelect);
    scene.releasesSceneOnDisappear = false;
    scene.isActive = true;
    View badge = HStack(VerticalAlignment::center, 8,
                        {Text(chapter.title()).font(Font::style(TextStyle::headline)),
                         Text(chapter.isArchived() ? "Archived" : "Current")
                             .font(Font::style(TextStyle::caption).weight(FontWeight::semibold))
                             .foreground(OrvanePalette::teal())})
                     .foreground(OrvanePalette::textPrimary())
                     .padding(12)
                     .background(RoundedRectangle(8).fill(OrvanePalette::surface()))
                     .padding(12);
    return ZStack(Alignment::topLeading(),
                  {View(scene).frame({.maxWidth = infinity, .maxHeight = infinity}).accessibilityLabel(ForestArchiveView::miniatureLabel(chapter)),
                   badge})
        .frame({.maxWidth = infinity, .maxHeight = infinity})
        .clipShape(RoundedRectangle(8))
        .overlay(RoundedRectangle(8).stroke(OrvanePalette::border(), 1))
        .accessibilityIdentifier("chapters.miniature");
}

} // namespace

View chapters::card(const View& content) { return content.modifier(RoundedCardBackground{}); }

// Searches by the index field, so an index need not equal the position in the list. The pointer
// leads into the given list and is valid no longer than it.
const ForestArchiveChapter* ForestArchiveView::selectedChapter(const Chapters& chapters, std::int64_t index) {
    for (const auto& chapter : chapters)
        if (chapter.index == index) return &chapter;
    return nullptr;
}

const WorldObject* ForestArchiveView::selectedObject(const ForestArchiveChapter* chapter, const std::optional<UUID>& objectID) {
    if (!chapter || !objectID) return nullptr;
    for (const auto& object : chapter->objects)
        if (object.id == *objectID) return &object;
    return nullptr;
}

// The tree outranks the index: with chapter 3 shown and the selected tree held by chapter 2, the
// index becomes 2. With no chapter holding the tree and a stale index 7 among chapters 1 to 3, it
// becomes 3. The list must not be empty, because this fallback takes its last entry.
void ForestArchiveView::synchronizeSelection(const Chapters& chapters, std::int64_t& chapterIndex, std::optional<UUID>& objectID) {
    if (auto holding = archiveChapterIndex(objectID, chapters)) chapterIndex = *holding;
    else if (!selectedChapter(chapters, chapterIndex)) chapterIndex = chapters.back().index;
    // Comes last because it needs the settled index; with the old one the tree would be chosen for
    // the wrong chapter.
    objectID = chapterObjectSelection(objectID, selectedChapter(chapters, chapterIndex));
}

// Takes the live state by value, so the changes leave the memo's copy as it was. Index, layout and
// tree count must come from the same chapter as the objects, or the state would describe two
// forests at once.
WallpaperRenderState ForestArchiveView::miniatureRenderState(WallpaperRenderState live, const ForestArchiveChapter& chapter) {
    live.objects = chapter.objects;
    live.preview.reset();
    live.completionEffect.reset();
    live.isRenderingThrottled = true;
    live.theme = live.theme.withMostDetailedMapVariant();
    live.forestIndex = chapter.index;
    live.forestLayoutID = chapter.layoutID;
    live.forestTreeCount = static_cast<std::int64_t>(chapter.objects.size());
    live.isFocusActive = false;
    live.showsPlacementMap = false;
    return live;
}

std::string ForestArchiveView::miniatureLabel(const ForestArchiveChapter& chapter) {
    return chapter.title() + ", " + std::to_string(chapter.objects.size()) + " trees";
}

std::string ForestArchiveView::chapterCountText(const ForestArchiveChapter& chapter) {
    return std::to_string(chapter.objects.size()) + "/" + std::to_string(chapter.capacity) + " trees";
}

View ForestArchiveView::body(Context& context) const {
    // The memos compare revisions only when a build runs, so their sources have to be observed
    // here. The active session and the pending break are observed too, because they decide whether
    // the inspector offers to repeat a session.
    context.observe(controller->worldState());
    context.observe(controller->sessionHistory());
    context.observe(controller->projects());
    context.observe(controller->activeSession());
    context.observe(controller->pendingBreakKind());
    context.observe(controller->settings());
    context.observe(controller->systemReduceMotionEnabled());
    context.observe(controller->wallpaperSettings());
    auto chapterIndex = context.state<std::int64_t>(-1);
    auto showsTreeDetails = context.state(false);
    auto copiesIntention = context.state(false);
    auto actionMessage = context.state(std::optional<std::string>());
    // The slots hold shared pointers, so a build can refill the objects behind them without
    // setting any state.
    auto cacheSlot = context.state(std::make_shared<ForestArchiveChapterCache>());
    auto memoSlot = context.state(std::make_shared<MetricsMemo>());
    auto liveSlot = context.state(std::make_shared<LiveStateMemo>());

    FocusAppController* c = controller;
    std::shared_ptr<ForestArchiveChapterCache> cache = *cacheSlot;
    // The list as the world holds it now: the reactions run after the build and read it again.
    auto chaptersNow = [cache, c]() -> const Chapters& { return cache->chapters(c->worldState()); };
    // This list and the two pointers taken from it belong to the cache and serve this build. The
    // reactions capture chaptersNow instead, and the inspector receives copies.
    const Chapters& chapters = chaptersNow();
    const ForestArchiveChapter* chapter = selectedChapter(chapters, *chapterIndex);
    const std::optional<UUID> selectedID = selectedObjectID.get();
    const WorldObject* object = selectedObject(chapter, selectedID);

    const auto selection = selectedObjectID;
    // Works on local copies, as synchronizeSelection changes both values by reference, and then
    // writes them back. The selection is shared with the embedding window, so it is set only when
    // it really differs; this also helps the chapter and tree reactions come to rest instead of
    // setting each other off.
    auto synchronize = [chaptersNow, chapterIndex, selection] {
        std::int64_t index = chapterIndex.get();
        std::optional<UUID> id = selection.get();
        synchronizeSelection(chaptersNow(), index, id);
        chapterIndex.set(index);
        if (id != selection.get()) selection.set(id);
    };
    // The copy choice and the message concern one tree's session. The page holds them, not the
    // inspector, so that both can be reset when the tree or chapter changes.
    auto forgetAction = [copiesIntention, actionMessage] {
        copiesIntention.set(false);
        actionMessage.set(std::nullopt);
    };

    // The flag is set apart from the selection, so a click on the tree already selected still
    // opens its details. Without a chapter an empty view fills the middle and keeps the outer
    // columns in place.
    View miniature = chapter ? chapterMiniature(*chapter, (*liveSlot)->of(*c), selectedID,
                                                [showsTreeDetails, selection](const UUID& id) {
                                                    showsTreeDetails.set(true);
                                                    selection.set(id);
                                                })
                             : View().frame({.maxWidth = infinity, .maxHeight = infinity});

    View pane;
    // In project mode without a chapter the pane stays empty. In tree mode the placeholder also
    // covers a selected tree that does not lie in the shown chapter.
    if (!*showsTreeDetails) {
        if (chapter) pane = ChapterProjectsView{*chapter, (*memoSlot)->of(*chapter, *c)}.body();
    } else if (chapter && object) {
        pane = chapters::card(ScrollView(View(chapters::TreeInspector{c, *chapter, *object, selection, copiesIntention, actionMessage, onShowSession}))
                                  .scrollIndicators(ScrollIndicatorVisibility::visible));
    } else {
        pane = chapters::card(ContentUnavailableView("Select a tree", "tree", "Tree details will appear here.")
                                  .foreground(OrvanePalette::textPrimary())
                                  .frame({.maxWidth = infinity, .maxHeight = infinity}));
    }
    View details = VStack(HorizontalAlignment::center, 12,
                          {Picker("Chapter details", showsTreeDetails.binding(), {PickerOption<bool>{false, "Projects"}, PickerOption<bool>{true, "Tree details"}})
                               .pickerStyle(PickerStyle::segmented)
                               .labelsHidden(),
                           pane.frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()})})
                       .frame({.width = 310})
                       .frame({.maxHeight = infinity, .alignment = Alignment::top()})
                       .accessibilityIdentifier("chapters.details");

    // The list takes 220 points, the details 310 and the miniature the rest: in a page 1200 wide
    // with its title, 1200 - 60 - 220 - 310 - 32 leaves 578. Without the title the top inset drops
    // to 0 and the sides grow to 32.
    const double horizontal = showsTitle ? 30 : 32;
    return VStack(HorizontalAlignment::leading, 18,
                  {showsTitle ? titleBlock() : View(),
                   HStack(VerticalAlignment::top, 16, {chapterList(chapters, chapterIndex), miniature, details})
                       .frame({.maxHeight = infinity, .alignment = Alignment::topLeading()})})
        .padding(EdgeInsets{showsTitle ? 30.0 : 0.0, horizontal, 30, horizontal})
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
        .background(View(OrvanePalette::canvas()))
        .onAppear([showsTreeDetails, selection, synchronize] {
            // Read before synchronize, which may change the selection: the page opens on the tree
            // details only when a tree was already selected on arrival.
            showsTreeDetails.set(selection.get().has_value());
            synchronize();
        })
        .onChange(*chapterIndex, [chaptersNow, chapterIndex, selection, forgetAction] {
            // Calls chapterObjectSelection rather than synchronize, where the tree still selected
            // in the previous chapter would pull the index back and undo the click in the list.
            std::optional<UUID> id = chapterObjectSelection(selection.get(), selectedChapter(chaptersNow(), chapterIndex.get()));
            if (id != selection.get()) selection.set(id);
            forgetAction();
        })
        .onChange(selectedID, [synchronize, forgetAction] {
            // The tree can change from the miniature, the inspector's picker or outside the page,
            // so the chapter has to follow it here.
            synchronize();
            forgetAction();
        });
}

} // namespace orvane
