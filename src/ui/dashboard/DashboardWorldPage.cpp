// The dashboard's World page: the live copy of the wallpaper with the world's title, the view
// switch, the display chip and the world cards over it, and the chapter overview page.

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/dashboard/DashboardBindings.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/dashboard/WorldChapterCard.h"
#include "ui/dashboard/WorldDisplayChip.h"
#include "ui/dashboard/WorldLibraryCard.h"
#include "ui/dashboard/WorldSectionSwitch.h"
#include "ui/design/OrvanePalette.h"
#include "ui/stats/chapters/ForestArchiveView.h"
#include "wallpaper/SpriteKitWallpaperView.h"

namespace orvane {

using namespace platform::ui;

namespace {

const Color& night() { return OrvanePalette::fixedInk(); }
const Color& cream() { return OrvanePalette::fixedCream(); }

} // namespace

std::string DashboardView::worldCaption() const {
    if (auto progress = controller.activeWorldProgress())
        return "Chapter " + std::to_string(progress->worldNumber) + " · " + std::to_string(progress->completedElements) + " of " +
               std::to_string(progress->capacity) + " trees";
    return controller.activeWorld().descriptor;
}

// Serves both views of the World page: onMap picks the fixed cream for text over the live scene,
// otherwise the palette's text colours for the chapter overview. Title and caption are combined
// into one accessibility element, so they are read together.
View DashboardView::worldTitleBlock(bool onMap) const {
    return VStack(HorizontalAlignment::leading, 4,
                  {
                      Text(controller.activeWorld().displayName)
                          .font(Font::named("Caprasimo-Regular", 38))
                          .foreground(onMap ? cream() : OrvanePalette::textPrimary()),
                      Text(worldCaption())
                          .font(Font::named("Figtree-Regular", 14))
                          .foreground(onMap ? cream().opacity(0.8) : OrvanePalette::textSecondary()),
                  })
        .accessibilityElement(AccessibilityChildren::combine);
}

// Builds the scene whether or not it is shown. isShown is worked out once and drives both the
// scene's activity and the modifiers that hide the layer, so the two cannot disagree. Appearing
// sets keepsLiveWorldMounted in the navigation state, and nothing here clears it.
View DashboardView::liveWorldLayer(const State<Navigation>& navigation) const {
    const bool isShown = navigation->isShowingLiveWorld();
    WallpaperRenderState state = controller.wallpaperRenderState();
    // The theme is swapped in this local copy, so the controller's render state keeps its own.
    // This has to happen before the copy is moved into the scene view below.
    state.theme = state.theme.withMostDetailedMapVariant();
    // A scene for looking at only: no object is selected and no selection handler is given. Its
    // children are left out of accessibility in favour of one label naming the active world.
    View scene = View(SpriteKitWallpaperView{
                          .renderState = std::move(state),
                          .selectedWorldObjectID = std::nullopt,
                          .onSelectWorldObject = nullptr,
                          .releasesSceneOnDisappear = false,
                          .isActive = isShown,
                      })
                     .accessibilityElement(AccessibilityChildren::ignore)
                     .accessibilityLabel(controller.activeWorld().displayName + ", current focus world");
    return ZStack(Alignment::center(), {scene, worldOverlayColumn(navigation)})
        .background(night())
        .accessibilityIdentifier("dashboard.liveWorld")
        // Hidden, the layer stays built but can neither be clicked nor read, and its scene is
        // told it is inactive so its frames stop.
        .opacity(isShown ? 1 : 0)
        .allowsHitTesting(isShown)
        .disabled(!isShown)
        .accessibilityHidden(!isShown)
        .onAppear([navigation] { navigation.modify([](Navigation& n) { n.keepsLiveWorldMounted = true; }); });
}

// Title and view switch run along the top, display chip and cards along the bottom; the spacer
// between the rows takes the remaining height and leaves the middle of the scene open.
View DashboardView::worldOverlayColumn(const State<Navigation>& navigation) const {
    // The chip's callback can run after this call has returned, so it captures a copy of the view
    // instead of this. The copy still refers to the same controller and navigation state, which
    // are reference members.
    DashboardView view = *this;
    FocusAppController* shown = &controller;
    const WallpaperSettings& wallpaper = controller.wallpaperSettings().get();
    const auto& worlds = controller.worldRegistry().definitions;

    // The library card is added only with at least two worlds to choose from; the chapter card
    // always follows, so the list holds one or two cards and is never empty. Browsing is bound to
    // the navigation state's browsedWorldID, while activating a world goes through the controller.
    std::vector<View> cards;
    if (worlds.size() >= 2)
        cards.push_back(View(WorldLibraryCard{
                                 .worlds = worlds,
                                 .activeWorldID = controller.activeWorldID().get(),
                                 .browsedWorldID = navigationField(navigation, &Navigation::browsedWorldID),
                                 .canSelectWorld = controller.canChangeActiveWorld(),
                                 .activeWorldProgress = controller.activeWorldProgress(),
                                 .onShowChapterOverview = [navigation] { navigation.modify([](Navigation& n) { n.openChapterOverview(); }); },
                                 .onActivate = [shown](const std::string& id) { shown->setActiveWorld(id); },
                             })
                            .frame({.width = 300}));
    cards.push_back(WorldChapterCard{controller, [navigation] { navigation.modify([](Navigation& n) { n.openToday(); }); }});

    return VStack(HorizontalAlignment::center, 0,
                  {
                      HStack(VerticalAlignment::top, 16,
                             {
                                 worldTitleBlock(true)
                                     .padding(EdgeInsets{10, 14, 10, 14})
                                     .background(RoundedRectangle(14).fill(night().opacity(0.45))),
                                 Spacer(16),
                                 WorldSectionSwitch{navigationField(navigation, &Navigation::worldSection), true},
                             }),
                      Spacer(16),
                      HStack(VerticalAlignment::bottom, 12,
                             {
                                 WorldDisplayChip{wallpaper.displayMode, wallpaper.isWallpaperHidden,
                                                  [view, navigation] {
                                                      // With unsaved project edits this change is parked
                                                      // instead of run, and another may replace it. It
                                                      // therefore captures nothing and works only on the
                                                      // Navigation it is handed when its turn comes.
                                                      view.navigateGuarded(navigation, [](Navigation& n) {
                                                          n.openSettings(DashboardSettingsSection::look);
                                                      });
                                                  }},
                                 Spacer(16),
                                 VStack(HorizontalAlignment::trailing, 12, ViewList(std::move(cards))),
                             }),
                  })
        .padding(24);
}

// The switch edits the same worldSection field as the one over the live scene, so the two stay in
// step. The archive's own title is off because the title block already heads the page. The change
// in onShowSession captures id by reference, which relies on modify running it before returning.
View DashboardView::chapterOverviewPage(const State<Navigation>& navigation) const {
    return VStack(HorizontalAlignment::leading, 18,
                  {
                      HStack(VerticalAlignment::bottom, 16,
                             {
                                 worldTitleBlock(false),
                                 Spacer(16),
                                 WorldSectionSwitch{navigationField(navigation, &Navigation::worldSection), false},
                             })
                          .padding(EdgeInsets{30, 32, 0, 32}),
                      ForestArchiveView{
                          .controller = &controller,
                          .selectedObjectID = navigationField(navigation, &Navigation::selectedArchiveObjectID),
                          .onShowSession = [navigation](const UUID& id) { navigation.modify([&](Navigation& n) { n.showSession(id); }); },
                          .showsTitle = false,
                      },
                  })
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
        .background(OrvanePalette::canvas());
}

} // namespace orvane
