#pragma once

#include "art/Brush.h"
#include "art/Canvas.h"

namespace orvane::art {

// Small forest props. Each comes in its everyday look and its Halloween look (same size, so the
// renderer's proportions hold when it swaps them).
Canvas paintShrub(int number, bool halloween);        // 256 × 208
Canvas paintGrassTuft(int number, bool halloween);    // 192 × 128
Canvas paintFlowers(int number, bool halloween);      // 192 × 144
Canvas paintMushrooms(int number, bool halloween);    // 160 × 160
Canvas paintStones(int number, bool halloween);       // 192 × 144
Canvas paintWell(bool halloween);                     // 384 × 448
Canvas paintFallenLog(bool halloween);                // 384 × 224
Canvas paintLilyPads(bool halloween);                 // 320 × 176
Canvas paintReeds(bool halloween);                    // 192 × 256
Canvas paintGlints(bool halloween);                   // 256 × 128

// Shared pieces for the Halloween props.
void paintPumpkin(cairo_t* cr, Point base, double width, bool lit, uint64_t seed);
void paintCandle(cairo_t* cr, Point base, double height);
void paintCobweb(cairo_t* cr, Point corner, double size, double angle);

// The finish every painted prop gets: light on its upper-left rim, a soft outline, grain.
void finishProp(Canvas& canvas, Rgb outline, double scale, uint64_t seed);

} // namespace orvane::art
