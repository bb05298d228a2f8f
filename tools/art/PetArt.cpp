/*
 * Draws an animated cartoon animal with cairo and lays its frames out as one sprite sheet, with a
 * small JSON manifest to go beside it. paintPetSheet walks the table of rows, asks framesFor for
 * the poses belonging to a row's name, has paintPose draw them into separate cells and copies the
 * cells into the grid. A Pose is the sole link between animation and drawing: framesFor fills in
 * numbers and paintPose turns them into shapes. The row table and framesFor must agree on names
 * and frame counts, because an unknown name yields no poses. The Halloween variant uses the same
 * poses with other headwear, a scarf and a different notebook cover.
 */
#include "art/PetArt.h"

#include "art/Brush.h"
#include "art/PropArt.h"
#include "art/Random.h"

#include <cairo.h>

#include <cmath>

namespace orvane::art {
namespace {

// happy and closed are drawn as a single curved stroke; the other three share one eyeball shape
// and differ in its height and in added lines.
enum class Eyes { open, happy, closed, focused, sleepy };
enum class Mouth { smile, open, small, flat, grin };

// One drawing of Pibbet, in cell pixels relative to its resting pose.
struct Pose {
    // The defaults describe the resting pose, so a frame sets just what differs from it. y grows
    // downwards, so a jump uses negative values.
    double x = 0, y = 0;          // body offset
    double squash = 1;            // < 1 squashed, > 1 stretched
    double lean = 0;              // radians, positive leans right
    double lookX = 0, lookY = 0;  // where the eyes look, −1 … 1
    double facing = 0;            // −1 turned left, 0 front, 1 turned right
    Eyes eyes = Eyes::open;
    Mouth mouth = Mouth::smile;
    double armLeft = 0.25, armRight = 0.25;  // radians raised away from the body
    double footLeft = 0, footRight = 0;      // how far each foot is lifted
    double footStrideLeft = 0, footStrideRight = 0;
    double earLeft = 0, earRight = 0;        // extra ear angle
    // A unitless amount: 1 moves the tip of the stem 8 pixels to the right, and the hat turns 0.3
    // radians for the same value.
    double sprout = 0;                       // sway of the leaf sprout
    double shadow = 1;                       // ground shadow scale (smaller when airborne)
    bool notebook = false;
    double notebookTilt = 0;
};

const Rgb fur = Rgb::hex(0xF2BD78), furLight = Rgb::hex(0xFFE4B8), furShade = Rgb::hex(0xD68E4E);
const Rgb cream = Rgb::hex(0xFFF4DE), innerEar = Rgb::hex(0xF4A6A2), eyeDark = Rgb::hex(0x2A2130);
const Rgb blush = Rgb::hex(0xF48E84), leafGreen = Rgb::hex(0x78B04A), line = Rgb::hex(0x5A3622);

using brush::fillRadial;

// Drawn upwards from an origin at the base, so angle 0 stands upright and a positive angle tips
// the ear to the right. far darkens the colours for the ear behind the body.
void ear(cairo_t* cr, Point base, double angle, double length, double width, bool far) {
    cairo_save(cr);
    cairo_translate(cr, base.x, base.y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, -width / 2, 0);
    cairo_curve_to(cr, -width * 0.55, -length * 0.55, -width * 0.2, -length * 0.95, 0, -length);
    cairo_curve_to(cr, width * 0.2, -length * 0.95, width * 0.55, -length * 0.55, width / 2, 0);
    cairo_close_path(cr);
    fillRadial(cr, {-width * 0.25, -length * 0.6}, length, far ? furLight.scaled(0.92) : furLight, far ? furShade.scaled(0.9) : furShade);
    cairo_new_path(cr);
    // The inner ear starts a little above the base and stops short of the tip, leaving a border of
    // fur. At length 58 it runs from about 4.6 to 49.9 pixels up.
    cairo_move_to(cr, -width * 0.3, -length * 0.08);
    cairo_curve_to(cr, -width * 0.32, -length * 0.5, -width * 0.12, -length * 0.82, 0, -length * 0.86);
    cairo_curve_to(cr, width * 0.12, -length * 0.82, width * 0.32, -length * 0.5, width * 0.3, -length * 0.08);
    cairo_close_path(cr);
    brush::color(cr, far ? innerEar.scaled(0.88) : innerEar);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The happy and closed cases return early and ignore the gaze here, though paintPose still shifts
// the whole face with it. The remaining cases fall out of the switch to the shared eyeball code.
void eye(cairo_t* cr, Point c, double rx, double ry, const Pose& p) {
    switch (p.eyes) {
    case Eyes::happy:
        cairo_new_path(cr);
        cairo_move_to(cr, c.x - rx * 1.1, c.y + ry * 0.25);
        // The control points lie above the ends, which makes a cheerful arch; the closed eye below
        // puts them underneath, so its lid curves down.
        cairo_curve_to(cr, c.x - rx * 0.6, c.y - ry * 0.7, c.x + rx * 0.6, c.y - ry * 0.7, c.x + rx * 1.1, c.y + ry * 0.25);
        cairo_set_line_width(cr, 4.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        brush::color(cr, eyeDark);
        cairo_stroke(cr);
        return;
    case Eyes::closed:
        cairo_new_path(cr);
        cairo_move_to(cr, c.x - rx, c.y + ry * 0.1);
        cairo_curve_to(cr, c.x - rx * 0.5, c.y + ry * 0.6, c.x + rx * 0.5, c.y + ry * 0.6, c.x + rx, c.y + ry * 0.1);
        cairo_set_line_width(cr, 3.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        brush::color(cr, eyeDark);
        cairo_stroke(cr);
        return;
    default: break;
    }
    // With ry 12 the half-height is 9.36 when focused, 6.6 when sleepy and 12 when open.
    double h = p.eyes == Eyes::focused ? ry * 0.78 : p.eyes == Eyes::sleepy ? ry * 0.55 : ry;
    Point look{p.lookX * rx * 0.3, p.lookY * ry * 0.26};
    // A narrowed eye also sinks, so it closes mainly from the top. For a sleepy eye with ry 12 the
    // centre drops 2.16 pixels: the top edge comes down by 7.56 and the bottom edge rises by 3.24.
    brush::ellipse(cr, c.x + look.x, c.y + look.y + (ry - h) * 0.4, rx, h);
    // The gradient spans the full eye height ry, not h, so a narrowed eye shows the middle part of
    // the shading instead of squeezing in the whole range.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, c.y - ry, 0, c.y + ry);
    cairo_pattern_add_color_stop_rgb(g, 0, eyeDark.r, eyeDark.g, eyeDark.b);
    Rgb low = Rgb::hex(0x5A4070);
    cairo_pattern_add_color_stop_rgb(g, 1, low.r, low.g, low.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this releases the one from the create
    // call.
    cairo_pattern_destroy(g);
    // Highlights that make the eyes shine; they move with the gaze.
    look = look * 1.6;
    // The highlights shift 1.6 times as far as the eye, which gives a sense of depth. At lookX 1
    // and rx 9.5 the eye moves 2.85 pixels and the highlights 4.56.
    Point hl{c.x + look.x - rx * 0.32, c.y + look.y - h * 0.38};
    // rx serves for both radii, so the highlight stays round when the eye is narrowed.
    brush::ellipse(cr, hl.x, hl.y, rx * 0.42, rx * 0.42);
    brush::color(cr, Rgb{1, 1, 1}, 0.95);
    cairo_fill(cr);
    brush::ellipse(cr, c.x + look.x + rx * 0.35, c.y + look.y + h * 0.35, rx * 0.18, rx * 0.18);
    brush::color(cr, Rgb{1, 1, 1}, 0.8);
    cairo_fill(cr);
    if (p.eyes == Eyes::focused) {  // a determined brow
        cairo_new_path(cr);
        // The brow is placed from c and ry, so it stays put when the gaze moves and keeps its
        // height above the narrowed eye.
        cairo_move_to(cr, c.x - rx, c.y - ry * 1.15);
        cairo_line_to(cr, c.x + rx, c.y - ry * 1.05);
        cairo_set_line_width(cr, 2.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        brush::color(cr, line, 0.8);
        cairo_stroke(cr);
    }
    if (p.eyes == Eyes::sleepy) {  // heavy lids
        cairo_new_path(cr);
        cairo_move_to(cr, c.x - rx * 1.1, c.y - h * 0.2);
        cairo_line_to(cr, c.x + rx * 1.1, c.y - h * 0.2);
        cairo_set_line_width(cr, 2.4);
        brush::color(cr, line, 0.7);
        cairo_stroke(cr);
    }
}

// c is the anchor near the upper lip; the shapes hang mostly below it. Sizes are fixed in pixels
// and do not follow the eye size.
void mouth(cairo_t* cr, Point c, const Pose& p) {
    cairo_new_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (p.mouth) {
    case Mouth::smile:
        cairo_move_to(cr, c.x - 7, c.y - 1);
        // Two shallow curves meet at c, giving the double-curved smile of an animal's muzzle.
        cairo_curve_to(cr, c.x - 5, c.y + 3.5, c.x - 1, c.y + 3.5, c.x, c.y);
        cairo_curve_to(cr, c.x + 1, c.y + 3.5, c.x + 5, c.y + 3.5, c.x + 7, c.y - 1);
        cairo_set_line_width(cr, 2.4);
        brush::color(cr, line);
        cairo_stroke(cr);
        break;
    case Mouth::grin:
    case Mouth::open:
        cairo_move_to(cr, c.x - 8, c.y - 1);
        // A curve of this kind does not reach its control points: the open mouth bottoms out 8.75
        // pixels below c and the grin 6.5.
        cairo_curve_to(cr, c.x - 6, c.y + (p.mouth == Mouth::open ? 12 : 9), c.x + 6, c.y + (p.mouth == Mouth::open ? 12 : 9), c.x + 8, c.y - 1);
        cairo_close_path(cr);
        brush::color(cr, Rgb::hex(0x6A2A2E));
        // The path is kept after filling so that the same shape can be stroked as the lip line.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        brush::color(cr, line);
        cairo_stroke(cr);
        brush::ellipse(cr, c.x, c.y + 5.5, 4.5, 2.6);
        brush::color(cr, Rgb::hex(0xF2888A));
        cairo_fill(cr);
        break;
    case Mouth::small:
        brush::ellipse(cr, c.x, c.y + 2, 3.2, 3.6);
        brush::color(cr, Rgb::hex(0x6A2A2E));
        cairo_fill(cr);
        break;
    case Mouth::flat:
        cairo_move_to(cr, c.x - 5, c.y + 1);
        cairo_line_to(cr, c.x + 5, c.y + 1);
        cairo_set_line_width(cr, 2.4);
        brush::color(cr, line);
        cairo_stroke(cr);
        break;
    }
}

void arm(cairo_t* cr, Point shoulder, double angle, int side) {
    // Angle 0 hangs down along the body; raising turns it outward and up.
    Point tip{shoulder.x + side * (std::sin(angle) * 24 + 4), shoulder.y + std::cos(angle) * 24};
    cairo_new_path(cr);
    // The middle point is pushed 2 pixels outwards, so the arm bends slightly away from the body.
    brush::limb(cr, {shoulder, (shoulder + tip) * 0.5 + Point{side * 2.0, 0}, tip}, 17, 14);
    fillRadial(cr, {shoulder.x - 4, shoulder.y - 4}, 30, furLight, furShade);
}

// The origin is the centre of the brim, which is also the pivot for tilt. The brim comes first,
// then the cone over its middle, and the band and buckle over the cone.
void witchHat(cairo_t* cr, Point top, double tilt) {
    cairo_save(cr);
    cairo_translate(cr, top.x, top.y);
    cairo_rotate(cr, tilt);
    brush::ellipse(cr, 0, 0, 40, 10);
    brush::fillVertical(cr, -10, Rgb::hex(0x6A4A9A), 10, Rgb::hex(0x34244E));
    cairo_new_path(cr);
    cairo_move_to(cr, -24, -2);
    cairo_curve_to(cr, -18, -24, -8, -40, 6, -52);
    cairo_curve_to(cr, 12, -56, 20, -50, 16, -46);
    cairo_curve_to(cr, 12, -38, 16, -20, 24, -2);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(-24, 0, 24, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.46, 0.34, 0.66);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.22, 0.15, 0.34);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    cairo_move_to(cr, -23, -6);
    cairo_curve_to(cr, -8, -2, 8, -2, 23, -6);
    cairo_line_to(cr, 21, -14);
    cairo_curve_to(cr, 8, -10, -8, -10, -21, -14);
    cairo_close_path(cr);
    brush::color(cr, Rgb::hex(0xF08A2A));
    cairo_fill(cr);
    cairo_rectangle(cr, -4, -13, 8, 8);
    brush::color(cr, Rgb::hex(0xF6D35A));
    cairo_fill(cr);
    // A little star charm at the tip.
    cairo_new_path(cr);
    // Ten points 36 degrees apart alternate between radius 5.5 and 2.4, which makes five spikes.
    // The first lies straight above the centre, at (18, -52.5).
    for (int k = 0; k < 10; ++k) {
        double r = k % 2 ? 2.4 : 5.5, a = -M_PI / 2 + k * M_PI / 5;
        double x = 18 + std::cos(a) * r, y = -47 + std::sin(a) * r;
        if (k == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    brush::color(cr, Rgb::hex(0xF6D35A));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Later shapes cover earlier ones, so the order of the blocks is the depth order: feet, tail, far
// ear, body, near ears, arms, face, headwear, scarf, notebook. Moving a block changes what hides
// what.
Canvas paintPose(const Pose& p, bool halloween) {
    Canvas c(petCellWidth, petCellHeight);
    cairo_t* cr = c.cr();
    const double groundY = 194, cx = 96;
    // The ground shadow stays on the ground; everything else moves with the body.
    brush::softSpot(cr, cx + 2, groundY + 3, 42 * p.shadow, 7 * p.shadow, Rgb::hex(0x2A1E14), 0.32);
    cairo_save(cr);
    // Cairo applies the last of these transforms to the points first: the shape is squashed along
    // its own axes, then leaned, then moved. With the origin at the feet, squashing and leaning
    // pivot at the ground.
    cairo_translate(cr, cx + p.x, groundY + p.y);
    cairo_rotate(cr, p.lean);
    // The width changes against the height to suggest constant volume: a squash of 0.86 widens the
    // body by about 1.08. squash must be above zero because the width divides by its root.
    cairo_scale(cr, 1 / std::sqrt(p.squash), p.squash);
    // From here the origin is the point between the feet.
    const double bodyY = -58, rx = 54, ry = 50;
    // Parts take different fractions of this shift, such as 0.9 for the cream patch, 0.4 for the
    // ears and 0.2 for the shoulders, so a turn looks round rather than flat.
    double face = p.facing * 11;
    // Feet.
    for (int side : {-1, 1}) {
        double lift = side < 0 ? p.footLeft : p.footRight;
        double stride = side < 0 ? p.footStrideLeft : p.footStrideRight;
        brush::ellipse(cr, side * 20 + stride + p.facing * 4, -7 - lift, 15, 9);
        fillRadial(cr, {side * 20 + stride - 4, -11 - lift}, 18, furLight, furShade);
    }
    // A fluffy tail peeks out behind a turned body.
    if (p.facing != 0) {
        // The tail lies opposite to the turn: facing right puts its centre at -50. The body
        // painted later hides its inner half and leaves the outer part showing.
        double tx = -p.facing * 50;
        brush::ellipse(cr, tx, bodyY + 26, 20, 15, -p.facing * 0.5);
        fillRadial(cr, {tx - 5, bodyY + 20}, 24, cream, furShade);
    }
    // Ears: the far one first when turned.
    double earSpread = 30;
    Point earL{-earSpread + face * 0.4, bodyY - 34}, earR{earSpread + face * 0.4, bodyY - 34};
    // The ear on the side turned away is shortened: facing right gives 52 for the left ear and 64
    // for the right.
    double lenL = 58 - p.facing * 6, lenR = 58 + p.facing * 6;
    // An ear goes behind the body just when the turn passes half way. Each ear is drawn once,
    // either here or after the body.
    bool leftFar = p.facing > 0.5, rightFar = p.facing < -0.5;
    if (leftFar) ear(cr, earL, -0.42 + p.earLeft, lenL, 38, true);
    if (rightFar) ear(cr, earR, 0.42 + p.earRight, lenR, 38, true);
    // Body: one round, slightly pear-shaped bun.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, bodyY - ry);
    // The widest point sits slightly below the centre and the lower curves bulge a little more
    // than the upper ones, which makes the pear shape.
    cairo_curve_to(cr, rx * 0.62, bodyY - ry, rx, bodyY - ry * 0.5, rx, bodyY + ry * 0.05);
    cairo_curve_to(cr, rx * 1.02, bodyY + ry * 0.6, rx * 0.62, bodyY + ry, 0, bodyY + ry);
    cairo_curve_to(cr, -rx * 0.62, bodyY + ry, -rx * 1.02, bodyY + ry * 0.6, -rx, bodyY + ry * 0.05);
    cairo_curve_to(cr, -rx, bodyY - ry * 0.5, -rx * 0.62, bodyY - ry, 0, bodyY - ry);
    cairo_close_path(cr);
    // The inner circle is offset up and to the left, so the light appears to come from there.
    cairo_pattern_t* g = cairo_pattern_create_radial(-rx * 0.35, bodyY - ry * 0.45, 4, 0, bodyY, rx * 1.25);
    cairo_pattern_add_color_stop_rgb(g, 0, furLight.r, furLight.g, furLight.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, fur.r, fur.g, fur.b);
    cairo_pattern_add_color_stop_rgb(g, 1, furShade.r, furShade.g, furShade.b);
    cairo_set_source(cr, g);
    // The outline must survive the fill, because it becomes the clip for the belly and cheeks
    // below.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // Keeps the clip local. Without the matching restore the ears, arms and hat would be cut off
    // at the body's edge.
    cairo_save(cr);
    cairo_clip(cr);
    // Cream face and belly.
    brush::ellipse(cr, face * 0.9, bodyY + 16, 38, 33);
    brush::color(cr, cream, 0.95);
    cairo_fill(cr);
    brush::softSpot(cr, face * 0.9 - 10, bodyY + 6, 26, 20, Rgb{1, 1, 1}, 0.3);
    // Fur tufts on the cheeks.
    for (int side : {-1, 1}) {
        // The spots overlap the body's edge and the clip trims them. The left one is light and the
        // right one dark, in keeping with the body's shading.
        brush::softSpot(cr, side * rx * 0.92, bodyY + 8, 12, 18, side < 0 ? furLight : furShade, 0.5);
    }
    cairo_restore(cr);
    // Near ears.
    if (!leftFar) ear(cr, earL, -0.42 + p.earLeft, lenL, 38, false);
    if (!rightFar) ear(cr, earR, 0.42 + p.earRight, lenR, 38, false);
    // Arms.
    arm(cr, {-rx * 0.8 + face * 0.2, bodyY + 14}, p.armLeft, -1);
    arm(cr, {rx * 0.8 + face * 0.2, bodyY + 14}, p.armRight, 1);
    // Face.
    double eyeGap = 18 - std::abs(p.facing) * 2;
    double faceY = p.lookY * 4;
    // The sprout (or the hat) sits on the head, which turns with the body; the face turns with
    // the eyes as well.
    const double head = face;
    // From here on face includes the gaze, so the scarf and notebook below follow the eyes
    // slightly too. Facing and looking right gives 14 here, while head stays at 11.
    face += p.lookX * 3;
    Point eyeL{-eyeGap + face, bodyY - 2 + faceY}, eyeR{eyeGap + face, bodyY - 2 + faceY};
    // The eye on the far side of a turn is narrowed from 9.5 to 8.3.
    eye(cr, eyeL, 9.5 - (p.facing > 0 ? 1.2 : 0), 12, p);
    eye(cr, eyeR, 9.5 - (p.facing < 0 ? 1.2 : 0), 12, p);
    for (Point e : {eyeL, eyeR}) {
        // The eyes lie on either side of face, so this comparison tells left from right and moves
        // the blush 8 pixels outwards.
        brush::ellipse(cr, e.x + (e.x < face ? -8 : 8), e.y + 17, 8, 5);
        brush::color(cr, blush, 0.5);
        cairo_fill(cr);
    }
    // The mouth gets a further 2 pixels of gaze shift, 5 in total at lookX 1 against 3 for the eye
    // positions.
    mouth(cr, {face + p.lookX * 2, bodyY + 16 + faceY}, p);
    // A leaf sprout on the head, or a witch's hat at Halloween.
    if (halloween) {
        // The brim sits 6 pixels below the crown so the hat looks worn. At rest it tips left by
        // 0.12 radians; a sprout of -0.5 makes that 0.27.
        witchHat(cr, {head * 0.5 + 2, bodyY - ry + 6}, -0.12 + p.sprout * 0.3);
    } else {
        // The root is 2 pixels inside the body, which leaves no gap under the stem.
        Point base{head * 0.5, bodyY - ry + 2};
        Point top{base.x + p.sprout * 8, base.y - 18};
        cairo_new_path(cr);
        cairo_move_to(cr, base.x, base.y);
        // The first control point is straight above the root, so the stem leaves the head upright
        // and bends towards the top as it sways.
        cairo_curve_to(cr, base.x, base.y - 8, top.x, top.y + 6, top.x, top.y);
        cairo_set_line_width(cr, 3);
        brush::color(cr, leafGreen.scaled(0.75));
        cairo_stroke(cr);
        // Both leaves grow from the stem's top and their tips move a further 4 pixels per unit of
        // sprout, so they swing more than the stem.
        brush::leaf(cr, top, top + Point{-17 + p.sprout * 4, -9}, 11);
        brush::fillVertical(cr, top.y - 12, leafGreen.mixed(Rgb{1, 1, 0.8}, 0.35), top.y + 4, leafGreen.scaled(0.8));
        brush::leaf(cr, top, top + Point{15 + p.sprout * 4, -13}, 10);
        brush::fillVertical(cr, top.y - 14, leafGreen.mixed(Rgb{1, 1, 0.8}, 0.3), top.y + 4, leafGreen.scaled(0.75));
    }
    if (halloween) {
        // A little orange scarf.
        cairo_new_path(cr);
        cairo_move_to(cr, -rx * 0.7 + face * 0.3, bodyY + 30);
        cairo_curve_to(cr, -20 + face * 0.3, bodyY + 40, 20 + face * 0.3, bodyY + 40, rx * 0.7 + face * 0.3, bodyY + 30);
        cairo_line_to(cr, rx * 0.66 + face * 0.3, bodyY + 40);
        cairo_curve_to(cr, 20 + face * 0.3, bodyY + 50, -20 + face * 0.3, bodyY + 50, -rx * 0.66 + face * 0.3, bodyY + 40);
        cairo_close_path(cr);
        brush::fillVertical(cr, bodyY + 30, Rgb::hex(0xF49A3A), bodyY + 50, Rgb::hex(0xC8601E));
        // The loose end starts above the band's lower edge and is painted over it, so the two look
        // joined.
        cairo_rectangle(cr, 12 + face * 0.3, bodyY + 42, 10, 22);
        brush::fillVertical(cr, bodyY + 42, Rgb::hex(0xF08A2A), bodyY + 64, Rgb::hex(0xB8561A));
        for (double y : {bodyY + 50, bodyY + 57}) {
            cairo_rectangle(cr, 12 + face * 0.3, y, 10, 3);
            brush::color(cr, Rgb::hex(0x5A3A7A));
            cairo_fill(cr);
        }
    }
    if (p.notebook) {
        cairo_save(cr);
        // The origin moves to the middle of the book, so the tilt turns cover, pages and writing
        // together.
        cairo_translate(cr, face * 0.6, bodyY + 36);
        cairo_rotate(cr, p.notebookTilt);
        cairo_rectangle(cr, -24, -16, 48, 32);
        brush::color(cr, halloween ? Rgb::hex(0x6A4A9A) : Rgb::hex(0x6E8E4E));
        cairo_fill(cr);
        // The page is smaller than the cover, which leaves a border of 2 pixels at the top and 3
        // on the other sides.
        cairo_rectangle(cr, -21, -14, 42, 27);
        brush::color(cr, Rgb::hex(0xFFFBEE));
        cairo_fill(cr);
        // No new path is needed, since cairo_fill has just cleared the old one.
        cairo_move_to(cr, 0, -14);
        cairo_line_to(cr, 0, 13);
        cairo_set_line_width(cr, 1.6);
        brush::color(cr, Rgb::hex(0xB8A888));
        cairo_stroke(cr);
        for (int k = 0; k < 3; ++k) {
            // Three rows at -8, -1 and 6, with a gap around the fold, collected into one path and
            // stroked together.
            cairo_move_to(cr, -17, -8 + k * 7);
            cairo_line_to(cr, -4, -8 + k * 7);
            cairo_move_to(cr, 4, -8 + k * 7);
            cairo_line_to(cr, 17, -8 + k * 7);
        }
        cairo_set_line_width(cr, 1.4);
        brush::color(cr, Rgb::hex(0x9A9080));
        cairo_stroke(cr);
        // A small tick for a finished focus.
        cairo_move_to(cr, 6, 4);
        cairo_line_to(cr, 9, 8);
        cairo_line_to(cr, 16, -1);
        cairo_set_line_width(cr, 2.2);
        brush::color(cr, Rgb::hex(0x5E9A3A));
        cairo_stroke(cr);
        cairo_restore(cr);
        // Paws holding it.
        for (int side : {-1, 1}) {
            // Painted after the restore, so the paws follow the body but not the book's tilt. At
            // 0.05 radians the book's side moves by just 1.2 pixels, so they still cover its edge.
            brush::ellipse(cr, side * 24 + face * 0.6, bodyY + 42, 8.5, 7.5);
            fillRadial(cr, {side * 24 + face * 0.6 - 2, bodyY + 39}, 11, furLight, furShade);
        }
    }
    cairo_restore(cr);
    // Rim light and outline work on the finished drawing, after the body transform is undone. A
    // new body part has to be painted before them to receive both.
    c.rimLight(Rgb::hex(0xFFF4DC), 0.25, line, 0.2, 4);
    c.outline(line, 0.85, 2.2);
    return c;
}

// phase counts whole turns: 0 gives 0, 0.25 gives 1, 0.75 gives -1, and the value repeats after 1.
double wave(double phase) { return std::sin(phase * 2 * M_PI); }

// Returns the frames in playing order, or an empty list for a name it does not know. The list must
// be at least as long as the frame count in petAnimationRows, or paintPetSheet's at() throws.
std::vector<Pose> framesFor(const std::string& name) {
    std::vector<Pose> f;
    if (name == "idle") {
        Pose rest;
        f.push_back(rest);
        Pose breatheIn = rest;
        breatheIn.squash = 0.97;
        breatheIn.sprout = 0.2;
        f.push_back(breatheIn);
        Pose blink = rest;
        blink.eyes = Eyes::closed;
        f.push_back(blink);
        Pose lookUp = rest;
        // Looking up also raises the face: -0.6 lifts the eyes, blush and mouth by 2.4 pixels.
        lookUp.lookY = -0.6;
        lookUp.lookX = 0.3;
        lookUp.squash = 1.02;
        lookUp.earLeft = -0.05;
        lookUp.earRight = 0.05;
        f.push_back(lookUp);
        Pose sway = rest;
        sway.sprout = -0.4;
        sway.lean = -0.03;
        sway.lookX = -0.3;
        f.push_back(sway);
        Pose content = rest;
        content.eyes = Eyes::happy;
        content.squash = 0.98;
        f.push_back(content);
    } else if (name == "runningRight" || name == "runningLeft") {
        // One gait serves both directions: dir flips the turn, gaze, lean, strides and ear drag,
        // while lifts and arm swing stay the same.
        double dir = name == "runningRight" ? 1 : -1;
        for (int i = 0; i < 8; ++i) {
            // Eighths of a cycle stop short of 1, so the loop closes without showing the first
            // pose twice.
            double ph = i / 8.0;
            Pose p;
            p.facing = dir;
            p.lookX = dir;
            p.lean = dir * 0.1;
            // The absolute value gives two hops per cycle, one for each step: the body is 8 pixels
            // up at frames 2 and 6 and down at 0 and 4.
            p.y = -std::abs(wave(ph)) * 8;
            p.squash = 1 + 0.04 * std::abs(wave(ph));
            // The feet move in opposition. Running right, frame 2 has the left foot 14 pixels
            // forward and lifted 10, and the right foot 14 back with no lift.
            p.footStrideLeft = dir * wave(ph) * 14;
            p.footStrideRight = -dir * wave(ph) * 14;
            p.footLeft = std::max(0.0, wave(ph)) * 10;
            p.footRight = std::max(0.0, -wave(ph)) * 10;
            p.armLeft = 0.5 + wave(ph) * 0.5;
            p.armRight = 0.5 - wave(ph) * 0.5;
            // Both ears tip the same way, against the direction of travel, with a small flutter in
            // opposite senses.
            p.earLeft = -dir * 0.12 - 0.04 * wave(ph);
            p.earRight = -dir * 0.12 + 0.04 * wave(ph);
            p.sprout = -dir * 0.5;
            p.mouth = Mouth::open;
            f.push_back(p);
        }
    } else if (name == "waving") {
        for (int i = 0; i < 4; ++i) {
            Pose p;
            // The arm alternates between 2.2 and 2.75 radians. Both are past a quarter turn, so
            // the hand stays above the shoulder.
            p.armRight = 2.4 + (i % 2 ? 0.35 : -0.2);
            p.lean = 0.04;
            p.eyes = Eyes::happy;
            p.mouth = Mouth::grin;
            p.earRight = 0.08;
            p.sprout = i % 2 ? 0.3 : -0.2;
            f.push_back(p);
        }
    } else if (name == "jumping") {
        // The five steps are crouch, rise, peak, fall and landing. The two arrays are read by the
        // same index, so they must keep equal length.
        const double ys[] = {4, -12, -24, -14, 3};
        const double sq[] = {0.86, 1.1, 1.04, 1.06, 0.92};
        for (int i = 0; i < 5; ++i) {
            Pose p;
            p.y = ys[i];
            p.squash = sq[i];
            // Height shrinks the shadow: the peak at -24 gives 0.6. The crouch and landing have
            // positive offsets, which count as 0 and leave it at 1.
            p.shadow = 1 - std::max(0.0, -ys[i]) / 60;
            p.eyes = i == 0 || i == 4 ? Eyes::closed : Eyes::happy;
            p.mouth = i == 0 ? Mouth::smile : Mouth::open;
            p.armLeft = p.armRight = i == 0 ? 0.2 : i == 4 ? 0.6 : 2.5;
            p.footLeft = p.footRight = i >= 1 && i <= 3 ? 6 : 0;
            p.earLeft = i == 2 ? -0.15 : 0.1;
            p.earRight = i == 2 ? 0.15 : -0.1;
            p.sprout = i % 2 ? 0.4 : -0.3;
            f.push_back(p);
        }
    } else if (name == "waiting") {
        // Two frames to the left, one ahead, two to the right, one ahead. Lean follows the gaze
        // and the sprout swings against it.
        const double looks[] = {-1, -1, 0, 1, 1, 0};
        for (int i = 0; i < 6; ++i) {
            Pose p;
            p.lookX = looks[i];
            p.mouth = i == 2 ? Mouth::small : Mouth::flat;
            p.eyes = i == 5 ? Eyes::closed : Eyes::open;
            p.footRight = i == 4 ? 6 : 0;
            p.lean = looks[i] * 0.03;
            p.armLeft = p.armRight = 0.1;
            p.sprout = -looks[i] * 0.3;
            f.push_back(p);
        }
    } else if (name == "running") {
        for (int i = 0; i < 6; ++i) {
            // Running on the spot, facing the viewer. Sixths of a cycle miss the top of the wave,
            // so the highest drawn hop is about 6.1 pixels rather than 7.
            double ph = i / 6.0;
            Pose p;
            p.eyes = Eyes::focused;
            p.mouth = Mouth::small;
            p.y = -std::abs(wave(ph)) * 7;
            p.squash = 1 + 0.03 * std::abs(wave(ph));
            p.footLeft = std::max(0.0, wave(ph)) * 12;
            p.footRight = std::max(0.0, -wave(ph)) * 12;
            p.armLeft = 0.55 + wave(ph) * 0.45;
            p.armRight = 0.55 - wave(ph) * 0.45;
            p.lean = wave(ph) * 0.03;
            p.sprout = wave(ph) * 0.4;
            f.push_back(p);
        }
    } else if (name == "review") {
        for (int i = 0; i < 6; ++i) {
            Pose p;
            p.notebook = true;
            // Turns the eyes towards the notebook and lowers the face by 2.8 pixels.
            p.lookY = 0.7;
            // The gaze goes left, right, left and repeats every three frames, like reading along
            // lines.
            p.lookX = i % 3 == 1 ? 0.4 : -0.2;
            p.y = i % 2 ? 2 : 0;
            p.notebookTilt = i % 2 ? 0.05 : -0.03;
            p.eyes = i == 3 ? Eyes::happy : Eyes::open;
            p.mouth = i == 3 ? Mouth::grin : Mouth::smile;
            p.armLeft = p.armRight = 0.1;
            p.sprout = (i % 3 - 1) * 0.3;
            f.push_back(p);
        }
    } else if (name == "look") {
        // Only the face turns: the eyes following the pointer step from one look to the next
        // many times a second, and a body that stands still leaves the rest of the pet as drawn.
        for (int d = 0; d < 16; ++d) {
            // Steps of 22.5 degrees: 0 looks up, 4 right, 8 down and 12 left. The cosine is
            // negated because y grows downwards.
            double a = d * M_PI / 8;  // clockwise from straight up
            Pose p;
            p.lookX = std::sin(a);
            p.lookY = -std::cos(a);
            f.push_back(p);
        }
    }
    return f;
}

} // namespace

// An entry gives the grid row, the number of frames and the name passed to framesFor. Position in
// the sheet comes from the stored row number, not from the order here; number 5 is not used. The
// table is built once and the reference stays valid afterwards.
const std::vector<PetRow>& petAnimationRows() {
    static const std::vector<PetRow> rows = {
        {0, 6, "idle"},    {1, 8, "runningRight"}, {2, 8, "runningLeft"}, {3, 4, "waving"},
        {4, 5, "jumping"}, {6, 6, "waiting"},      {7, 6, "running"},     {8, 6, "review"},
        {9, 8, "look"},    {10, 8, "look"},
    };
    return rows;
}

Canvas paintPetSheet(bool halloween) {
    // The grid has a fixed size, so a row's frame count must not exceed petColumns and its number
    // must be below petRowCount.
    Canvas sheet(petCellWidth * petColumns, petCellHeight * petRowCount);
    std::vector<Pose> looks = framesFor("look");
    for (const PetRow& row : petAnimationRows()) {
        std::vector<Pose> poses = framesFor(row.name);
        for (int col = 0; col < row.frames; ++col) {
            size_t index = static_cast<size_t>(col);
            // The sixteen look directions fill two rows of eight: row 9 takes poses 0 to 7 and row
            // 10 takes 8 to 15, so row 10, column 3 shows pose 11.
            if (std::string(row.name) == "look") index = static_cast<size_t>((row.row - 9) * 8 + col);
            Canvas cell = paintPose(poses.at(index), halloween);
            sheet.draw(cell, col * petCellWidth, row.row * petCellHeight);
        }
    }
    return sheet;
}

// Each variant is a complete JSON literal, so a field added to one has to be added to the other by
// hand. They differ in id, description and sheet file name.
std::string petManifest(bool halloween) {
    if (halloween)
        return "{\n"
               "  \"id\": \"pibbet-halloween\",\n"
               "  \"displayName\": \"Pibbet\",\n"
               "  \"description\": \"Pibbet in a witch's hat and a warm scarf, out for a Halloween walk in the forest.\",\n"
               "  \"spriteVersionNumber\": 2,\n"
               "  \"spritesheetPath\": \"pibbet-halloween-spritesheet.png\"\n"
               "}\n";
    return "{\n"
           "  \"id\": \"pibbet\",\n"
           "  \"displayName\": \"Pibbet\",\n"
           "  \"description\": \"A small round forest friend who keeps you company while you focus.\",\n"
           "  \"spriteVersionNumber\": 2,\n"
           "  \"spritesheetPath\": \"pibbet-spritesheet.png\"\n"
           "}\n";
}

} // namespace orvane::art
