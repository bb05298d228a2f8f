#pragma once

// The Chapter Overview page: the chapters of the first world in a list, a miniature of the
// selected chapter's forest in which a tree can be clicked, and beside it either the projects
// that grew the chapter or the details of one of its trees (the tree inspector). The selected
// tree belongs to the embedding window, so it outlives the page; the page owns the rest of its
// view state.

#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Date.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "stats/metrics/ForestArchiveChapter.h"
#include "world/render/WallpaperRenderState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;

struct ForestArchiveView {
    // --- Inputs
    FocusAppController* controller = nullptr;
    platform::ui::Binding<std::optional<UUID>> selectedObjectID = platform::ui::Binding<std::optional<UUID>>::variable(std::nullopt);
    std::function<void(const UUID&)> onShowSession;
    bool showsTitle = true;

    platform::ui::View body(platform::ui::Context& context) const;

    // --- Selection

    // The chapter of that index; none when no chapter has it.
    static const ForestArchiveChapter* selectedChapter(const std::vector<ForestArchiveChapter>& chapters, std::int64_t index);
    // The selected object when it lies in the chapter; none otherwise.
    static const WorldObject* selectedObject(const ForestArchiveChapter* chapter, const std::optional<UUID>& objectID);
    // The chapter follows the selected object when a chapter holds it, else stays when valid and
    // becomes the last one when not; the object then becomes that chapter's choice.
    static void synchronizeSelection(const std::vector<ForestArchiveChapter>& chapters, std::int64_t& chapterIndex,
                                     std::optional<UUID>& objectID);

    // --- The miniature

    // The live wallpaper's state showing only this chapter's forest: no preview or effect, no
    // focus, throttled, with the dashboard's detailed map.
    static WallpaperRenderState miniatureRenderState(WallpaperRenderState live, const ForestArchiveChapter& chapter);
    // "Tannewyk · Chapter 2, 57 trees".
    static std::string miniatureLabel(const ForestArchiveChapter& chapter);
    // "12/500 trees".
    static std::string chapterCountText(const ForestArchiveChapter& chapter);

    // --- The tree inspector

    // "Tree 3 · Oak": the object's place in its chapter from 1 and its species.
    static std::string treeTitle(std::size_t position, const WorldObject& object);
    // The planting date in the user's own locale and zone, medium date and short time.
    static std::string treeDateText(Date date);
    // Why "Focus Again" is not offered now; none when it is.
    static std::optional<std::string> focusAgainBlockReason(const FocusSession& session, const FocusAppController& controller);
    // Prepares the session's setup as the next focus; returns the sentence the inspector shows.
    static std::string focusAgain(const FocusSession& session, FocusAppController& controller, bool copiesIntention);
};

} // namespace orvane
