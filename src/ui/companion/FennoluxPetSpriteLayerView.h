#pragma once

// Draws the companion's current pose from the one decoded sprite sheet, shared by reference with
// every other user of the atlas: a frame change only moves the window onto the sheet (the cell
// shown) and asks for the sprite's own rectangle to be drawn again. Frames step on a one-shot
// timer per frame on the main run loop; a still, inactive or reduced-motion pet costs no timer.
// Main thread only.

#include "companion/FennoluxPetAnimation.h"
#include "platform/runloop/RunLoop.h"
#include "platform/scene/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace orvane {

class FennoluxPetSpriteLayerView {
public:
    struct Configuration {
        FennoluxPetAnimation animation;
        bool reducesMotion = false;
        bool reducedPerformance = false;
        bool isActive = false;
        bool operator==(const Configuration&) const = default;
    };

    // A part of the sheet in unit coordinates with the origin at its bottom-left corner.
    using UnitRect = platform::ui::Rect;

    explicit FennoluxPetSpriteLayerView(platform::RunLoop& loop);
    ~FennoluxPetSpriteLayerView();
    FennoluxPetSpriteLayerView(const FennoluxPetSpriteLayerView&) = delete;
    FennoluxPetSpriteLayerView& operator=(const FennoluxPetSpriteLayerView&) = delete;

    // A configuration equal to the last one changes nothing, so redrawing the views with the same
    // inputs never disturbs the animation. Any other starts its playback at frame 0.
    void apply(const Configuration& configuration);
    // The same with a playback of the caller's (the animation's own otherwise).
    void apply(const Configuration& configuration, FennoluxPetAnimationPlayback playback);
    // Compared by identity: the same sheet object changes nothing. A new sheet shows at once and
    // leaves the frame and the timer as they are.
    void setSpritesheet(platform::scene::TexturePtr sheet);
    void showCurrentFrame();
    void scheduleNextFrame();
    // The frame timer fired.
    void advanceFrame();

    // The drawing scale: the backing scale of the window it was last drawn in, else `fallback`
    // (the main screen's), else 2.
    void updateContentsScale(std::optional<double> windowScale, std::optional<double> fallback = std::nullopt);

    // Draws the shown cell fitted into `size` (aspect kept, centred, bilinear); nothing without a
    // sheet or before the first configuration.
    void draw(cairo_t* cr, platform::ui::Size size) const;
    // Where the cell lies in a drawing of `size`.
    static platform::ui::Rect fittedCellRect(platform::ui::Size size);

    // Cell (row, column) of the 8 × 11 sheet; row 0 is the top row.
    static UnitRect cellRect(int row, int column);
    // How late the frame timer may fire: up to 15 % of a short frame (at most 0.08 s), 25 % of a
    // long one (at most 0.3 s).
    static double frameTolerance(double duration);

    // Asks the window to draw the sprite again; handed to the canvas that shows it.
    const std::shared_ptr<platform::ui::CanvasRedrawRequest>& redrawRequest() const { return redraw_; }
    // The cell shown changed from `before`: asks for the pixels that change. Drawn last from a
    // filtered copy of the cell, around where the two cells differ on the sheet (a turn of the
    // eyes redraws the face, not the pet); else the part of the sprite where either cell puts any
    // pixel (the cells' transparent margins stay as they were); all of it before the first
    // drawing.
    void redrawChangedCell(const std::optional<UnitRect>& before);
    // The bounds of the pixels where the filtered copies of two cells, placed as in the last
    // drawing, may differ: those the filter takes from where the cells' pixels differ on the
    // sheet (the drawing's points, on whole device pixels; empty where none does). None without
    // such a drawing.
    std::optional<platform::ui::Rect> changedArea(const UnitRect& before, const UnitRect& now) const;
    // Where the cell `cell` puts any pixel in a drawing of `size` (empty for a transparent cell).
    platform::ui::Rect drawnArea(const UnitRect& cell, platform::ui::Size size) const;

    const std::optional<Configuration>& configuration() const { return configuration_; }
    const std::optional<FennoluxPetAnimationPlayback>& playback() const { return playback_; }
    int frameIndex() const { return frameIndex_; }
    bool hasPendingFrame() const { return frameTimer_.isScheduled(); }
    double pendingFrameTolerance() const { return frameTimer_.tolerance(); }
    const platform::scene::TexturePtr& spritesheet() const { return spritesheet_; }
    const std::optional<UnitRect>& contentsRect() const { return contentsRect_; }
    double contentsScale() const { return contentsScale_; }

private:
    platform::RunLoop& loop_;
    std::optional<Configuration> configuration_;
    std::optional<FennoluxPetAnimationPlayback> playback_;
    int frameIndex_ = 0;
    platform::Timer frameTimer_;
    platform::scene::TexturePtr spritesheet_;
    std::optional<UnitRect> contentsRect_;
    double contentsScale_ = 2;
    std::shared_ptr<platform::ui::CanvasRedrawRequest> redraw_ = std::make_shared<platform::ui::CanvasRedrawRequest>();
    // The size of the last drawing, where a frame change is drawn again.
    mutable std::optional<platform::ui::Size> drawnSize_;
    // How the last drawing placed a filtered copy of its cell: the cell's rectangle (points), the
    // scale and origin of the device (no turn), where the copy's grid lies within its device
    // pixel and the device pixel of its top-left corner.
    struct CopyPlacement {
        platform::ui::Rect target;
        double scaleX, scaleY, originX, originY;
        double offsetX, offsetY;
        double left, top;
        bool operator==(const CopyPlacement&) const = default;
    };
    mutable std::optional<CopyPlacement> copyPlacement_;
    // Where two cells differ on the sheet, by where each lies on it: the bounds of the pixels of
    // their copies (the cell and the margin the filter reaches into, relative to the cell's
    // corner) that differ, empty where none does. Found once per pair of cells and sheet; none
    // for cells of different sizes.
    mutable std::vector<std::pair<std::array<int, 4>, platform::ui::Rect>> differingPixels_;
    std::optional<platform::ui::Rect> differingSheetPixels(const platform::ui::Rect& before, const platform::ui::Rect& now) const;
    // The bounds of the pixels each cell of the sheet shows (sheet pixels, within the cell grown
    // by the one pixel the filter reaches into), found once per cell and sheet.
    mutable std::map<std::pair<int, int>, platform::ui::Rect> opaqueBounds_;
    // Cells already filtered to the size and device pixels they were last drawn at, the most
    // recently drawn first: the eyes following the pointer step through the 16 looks and back,
    // and each step then costs a copy instead of filtering the sheet again. A cell new to it
    // starts as a copy of the last one drawn at the same place, filtered again where the two
    // differ. Enough for every look and the idle loop; the oldest goes first, and its image
    // holds the next.
    struct ScaledCellKey {
        double x, y, width, height;                // the cell in sheet pixels
        double targetWidth, targetHeight;          // its drawing, in points
        double scaleX, scaleY, offsetX, offsetY;   // points to device pixels; the origin within its device pixel
        bool operator==(const ScaledCellKey&) const = default;
        bool samePlacement(const ScaledCellKey& other) const {
            return targetWidth == other.targetWidth && targetHeight == other.targetHeight && scaleX == other.scaleX &&
                   scaleY == other.scaleY && offsetX == other.offsetX && offsetY == other.offsetY;
        }
        // The size of the filtered copy, in device pixels.
        int pixelWidth() const { return std::max(1, static_cast<int>(std::ceil(offsetX + targetWidth * scaleX))); }
        int pixelHeight() const { return std::max(1, static_cast<int>(std::ceil(offsetY + targetHeight * scaleY))); }
    };
    struct ScaledCell {
        ScaledCellKey key;
        std::shared_ptr<cairo_surface_t> surface;
    };
    static constexpr std::size_t scaledCellLimit = 24;
    mutable std::list<ScaledCell> scaledCells_;
    // The copy of the cell last filtered (reused while cells keep their size).
    mutable std::shared_ptr<cairo_surface_t> cutCopy_;
    cairo_surface_t* scaledCell(const platform::ui::Rect& cell, const platform::ui::Rect& target, const cairo_matrix_t& device,
                                double offsetX, double offsetY) const;
    // The device pixels of a copy filtered as `placement` (of `width` by `height`) that may
    // differ between the cells `before` and `now`: around where they differ on the sheet. None
    // where that is not known.
    std::optional<platform::ui::Rect> changedPixels(const platform::ui::Rect& before, const platform::ui::Rect& now,
                                                    const platform::ui::Rect& target, const ScaledCellKey& placement, int width,
                                                    int height) const;
    // Filters `cell` into `surface` as `placement` tells: all of it, or only the device pixels
    // `only` (cleared first).
    void filterCell(cairo_surface_t* surface, const platform::ui::Rect& cell, const platform::ui::Rect& target,
                    const ScaledCellKey& placement, const std::optional<platform::ui::Rect>& only) const;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
