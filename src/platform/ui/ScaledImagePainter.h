#pragma once

// Paints a picture scaled with a smooth filter whose cost grows with its kernel (the separable
// convolutions of Cairo's good and best filters): the first paint at a scale and sub-pixel phase
// filters the picture into pixels of its own, later paints at the same scale and phase only
// composite those in whole-pixel steps. An animation around a picture that stays put (a ring
// drawing itself around a tree) then pays the filter once, and a picture repainted in part, or
// moved by whole pixels, looks exactly as before. Its pixels are Cairo's filtering at that phase;
// they may differ from a direct paint as much as Cairo's own paints at two whole-pixel positions
// differ (its sample positions round differently at each).
//
// Hand one painter to every paint of the same picture (a canvas keeps it in its draw function);
// it holds the picture and the last filtered pixels until it goes.

#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace orvane::platform::ui {

class ScaledImagePainter {
public:
    enum class Filter { good, best };

    // `source`: the part of `image` (an image surface; kept alive by the painter) that is painted.
    ScaledImagePainter(cairo_surface_t* image, Rect source, Filter filter);
    ~ScaledImagePainter();
    ScaledImagePainter(const ScaledImagePainter&) = delete;
    ScaledImagePainter& operator=(const ScaledImagePainter&) = delete;

    // Paints the source part of the image, filtered, over (0, 0, size) of the user space of `cr`,
    // within its clip, at `alpha`.
    void paint(cairo_t* cr, Size size, double alpha);

    // How many times the picture was filtered (a test sees the later paints reuse the pixels).
    int filterings() const { return filterings_; }

private:
    void paintFiltered(cairo_t* cr, Size size, double alpha) const;

    cairo_surface_t* image_;
    Rect source_;
    Filter filter_;
    // The last filtered pixels and the scale, phase and size they were filtered for.
    cairo_surface_t* filtered_ = nullptr;
    double keyScaleX_ = 0, keyScaleY_ = 0, keyPhaseX_ = -1, keyPhaseY_ = -1, keyWidth_ = 0, keyHeight_ = 0;
    int filterings_ = 0;
};

} // namespace orvane::platform::ui
