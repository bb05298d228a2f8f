/*
 * Builds the card from top to bottom: header, a row per world when there are at least two, a
 * summary of the displayed world, its progress when it is the active one, and the control that
 * activates it. Pressing a row writes the browsed id through the binding; displayedWorld() turns
 * that id back into a world, which the summary and the activation control follow. Browsing and
 * activating stay apart: a row never calls onActivate, and the activation button never writes the
 * browsed id.
 */
#include "ui/dashboard/WorldLibraryCard.h"

#include "model/registry/WorldRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/foundation/Text.h"
#include "ui/design/OrvanePalette.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;

namespace {

Font figtree(const char* face, double size) { return Font::named(std::string("Figtree-") + face, size); }

// The pointer leads into the caller's vector, so it holds only while that vector is unchanged. An
// unknown id gives null, and of two worlds with the same id the first one wins.
const WorldDefinition* listed(const std::vector<WorldDefinition>& worlds, const std::string& id) {
    auto found = std::find_if(worlds.begin(), worlds.end(), [&](const WorldDefinition& w) { return w.id == id; });
    return found == worlds.end() ? nullptr : &*found;
}

View hairlineDivider() { return Rectangle().fill(OrvanePalette::border()).frame({.height = 1, .maxWidth = infinity}); }

} // namespace

// Returns a copy, so the result does not depend on the list behind listed(). With worlds A and B,
// B active and an unlisted browsed id, the answer is B; if the active id is not listed either, the
// registry answers, and it must hold at least one definition for front() to be valid.
WorldDefinition WorldLibraryCard::displayedWorld() const {
    if (const WorldDefinition* browsed = listed(worlds, browsedWorldID.get())) return *browsed;
    if (const WorldDefinition* active = listed(worlds, activeWorldID)) return *active;
    // The first world of the program, whatever the list holds.
    return WorldRegistry::shared().definitions.front();
}

// Fewer than two covers an empty list too; body() draws the rows from two worlds up, so title and
// rows change at the same count.
std::string WorldLibraryCard::headerTitle() const { return worlds.size() < 2 ? "Tannewyk" : "Worlds"; }

std::string WorldLibraryCard::headerSubtitle() const {
    if (worlds.size() < 2) return "Current world";
    // Counts by availability alone: two available worlds and one that is coming soon give "2
    // available", whichever of them is active.
    auto available = std::count_if(worlds.begin(), worlds.end(),
                                   [](const WorldDefinition& w) { return w.availability == WorldAvailability::available; });
    return std::to_string(available) + " available";
}

std::string WorldLibraryCard::rowAccessibilityValue(const WorldDefinition& world) const {
    if (world.id == activeWorldID) return "Active";
    switch (world.availability) {
    case WorldAvailability::available: return "Available";
    case WorldAvailability::comingSoon: return "Coming soon";
    case WorldAvailability::unavailable: return "Unavailable";
    }
    return "Available";
}

std::string WorldLibraryCard::progressAccessibilityValue(const WorldProgressSummary& progress) {
    return std::to_string(progress.completedElements) + " of " + std::to_string(progress.capacity) + " world elements, " +
           std::to_string(progress.placesRemaining()) + " places remaining";
}

void WorldLibraryCard::browseWorld(const std::string& worldID) const { browsedWorldID.set(worldID); }

void WorldLibraryCard::activateDisplayedWorld() const {
    // Passes on the id of the world on display, not the raw browsed id, so a browsed id that is
    // not in the list gives way to the fallback first. Without a callback the press does nothing.
    if (onActivate) onActivate(displayedWorld().id);
}

View WorldLibraryCard::body() const {
    const WorldDefinition world = displayedWorld();
    const bool listsWorlds = worlds.size() >= 2;
    std::vector<View> content{header(), hairlineDivider()};
    if (listsWorlds) {
        std::vector<View> rows;
        for (const auto& w : worlds) rows.push_back(worldRow(w).id(ViewID(w.id)));
        content.push_back(VStack(HorizontalAlignment::leading, 8, ViewList(std::move(rows))));
        content.push_back(hairlineDivider());
    }
    content.push_back(worldSummary(world));
    // The progress input belongs to the active world, so browsing another one hides it rather than
    // showing the active world's numbers under the wrong name.
    if (world.id == activeWorldID && activeWorldProgress) content.push_back(chapterProgress(*activeWorldProgress));
    content.push_back(activation(world));
    // The button depends on the displayed world's id, not on its being active. The id is matched
    // literally, so changing it in the world's definition would drop the button.
    if (world.id == "tannewyk") {
        content.push_back(Button(Label("Chapter Overview", "chart.bar.xaxis"), onShowChapterOverview)
                              .buttonStyle(ButtonStyle::bordered())
                              .help("See project contributions to your current chapter and revisit earlier chapters."));
    }
    if (listsWorlds)
        content.push_back(Text("More living focus worlds can be added here without changing your session history.")
                              .font(figtree("Medium", 10))
                              .foreground(OrvanePalette::textTertiary())
                              .fixedSize(false, true));
    return VStack(HorizontalAlignment::leading, 12, ViewList(std::move(content)))
        .padding(16)
        .background(RoundedRectangle(18).fill(OrvanePalette::surface()))
        .overlay(RoundedRectangle(18).stroke(OrvanePalette::border(), 1))
        .accessibilityElement(AccessibilityChildren::contain);
}

View WorldLibraryCard::header() const {
    return HStack(VerticalAlignment::center,
                  {
                      Text(headerTitle()).font(figtree("Bold", 14)).foreground(OrvanePalette::textPrimary()),
                      Spacer(),
                      Text(headerSubtitle()).font(figtree("Medium", 10)).foreground(OrvanePalette::textTertiary()),
                  });
}

View WorldLibraryCard::worldRowContent(const WorldDefinition& world) const {
    std::vector<View> items{
        Image::symbol(world.systemImage).foreground(OrvanePalette::teal()).frame({.width = 18}),
        Text(world.displayName).font(figtree("SemiBold", 12)).foreground(OrvanePalette::textPrimary()),
        Spacer(),
    };
    if (world.id == activeWorldID) items.push_back(Text("Active").font(figtree("Bold", 9)).foreground(OrvanePalette::teal()));
    if (world.availability == WorldAvailability::comingSoon)
        items.push_back(Text("Soon").font(figtree("Bold", 9)).foreground(OrvanePalette::textSecondary()));
    // Compares with the raw browsed id, as worldRowLabel() does. When that id is in no row,
    // displayedWorld() still falls back to a world, but no row is marked.
    if (world.id == browsedWorldID.get())
        items.push_back(Image::symbol("chevron.right")
                            .font(Font::system(9, FontWeight::semibold))
                            .foreground(OrvanePalette::textSecondary()));
    return HStack(VerticalAlignment::center, 10, ViewList(std::move(items)));
}

View WorldLibraryCard::worldRowLabel(const WorldDefinition& world) const {
    const bool isBrowsed = world.id == browsedWorldID.get();
    View label = worldRowContent(world)
                     .padding(Edges::horizontal, 10)
                     .frame({.maxWidth = infinity, .minHeight = 38})
                     .background(RoundedRectangle(12).fill(isBrowsed ? OrvanePalette::selectionFill() : Color::clear()))
                     .contentShape(RoundedRectangle(12));
    // An overlay adds no height, so a row keeps its size when it gains or loses the line; the
    // browsed row leaves it out and shows its fill instead.
    if (!isBrowsed) label = label.overlay(hairlineDivider(), Alignment::bottom());
    return label;
}

View WorldLibraryCard::worldRow(const WorldDefinition& world) const {
    // The handler can run after this card value is gone, so it holds its own copy of the card and
    // of the id rather than `this` or the reference.
    WorldLibraryCard card = *this;
    // Disabling stops at unavailable: a world that is coming soon can be browsed, and activation()
    // keeps it from being used.
    return Button(worldRowLabel(world), [card, id = world.id] { card.browseWorld(id); })
        .accessibilityLabel(world.displayName + " world")
        .accessibilityValue(rowAccessibilityValue(world))
        .buttonStyle(ButtonStyle::plain())
        .disabled(world.availability == WorldAvailability::unavailable);
}

View WorldLibraryCard::worldSummary(const WorldDefinition& world) const {
    return VStack(HorizontalAlignment::leading, 6,
                  {
                      Text(platform::text::uppercased(world.displayName))
                          .font(figtree("Bold", 10))
                          .tracking(1.1)
                          .foreground(OrvanePalette::textPrimary()),
                      Text(world.descriptor)
                          .font(figtree("Medium", 11))
                          .foreground(OrvanePalette::textSecondary())
                          .fixedSize(false, true),
                  });
}

View WorldLibraryCard::activation(const WorldDefinition& world) const {
    if (world.id == activeWorldID)
        return Label("Active world", "checkmark.circle.fill").font(figtree("SemiBold", 10)).foreground(OrvanePalette::teal());
    WorldLibraryCard card = *this;
    // Pressing needs both an available world and canSelectWorld; a world that is coming soon
    // therefore shows the button disabled even while nothing runs.
    return Button("Use This World", [card] { card.activateDisplayedWorld(); })
        .buttonStyle(ButtonStyle::borderedProminent())
        .tint(OrvanePalette::moss())
        .help(canSelectWorld ? "Use this world for future world elements." : "Finish the current session before changing worlds.")
        .disabled(!canSelectWorld || world.availability != WorldAvailability::available);
}

// The visible parts are hidden from assistive technology and replaced by one label and one value.
// With 12 of 500 elements in chapter 3 the card shows "Chapter 3", "12 / 500" and "488 places
// remaining", and the spoken value comes from progressAccessibilityValue().
View WorldLibraryCard::chapterProgress(const WorldProgressSummary& progress) {
    return VStack(HorizontalAlignment::leading, 7,
                  {
                      HStack(VerticalAlignment::firstTextBaseline,
                             {
                                 Text("Chapter " + std::to_string(progress.worldNumber))
                                     .font(figtree("Bold", 10))
                                     .foreground(OrvanePalette::textPrimary()),
                                 Spacer(),
                                 Text(std::to_string(progress.completedElements) + " / " + std::to_string(progress.capacity))
                                     .font(Font::named("Caprasimo-Regular", 20).monospacedDigit())
                                     .foreground(OrvanePalette::textSecondary()),
                             }),
                      ProgressView(progress.fraction()).tint(OrvanePalette::moss()).frame({.height = 6}),
                      HStack(VerticalAlignment::center,
                             {
                                 Text("World elements"),
                                 Spacer(),
                                 Text(std::to_string(progress.placesRemaining())).monospacedDigit() + Text(" places remaining"),
                             })
                          .font(figtree("Medium", 9))
                          .foreground(OrvanePalette::textTertiary()),
                  })
        .padding(Edges::vertical, 2)
        .accessibilityElement(AccessibilityChildren::ignore)
        .accessibilityLabel("Chapter " + std::to_string(progress.worldNumber) + " progress")
        .accessibilityValue(progressAccessibilityValue(progress));
}

} // namespace orvane
