#pragma once

#include "platform/scene/BlendMode.h"
#include "platform/scene/Color.h"
#include "platform/scene/Node.h"
#include "platform/scene/Path.h"

namespace orvane::platform::scene {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// A path filled and then stroked, antialiased. Fills use the non-zero winding rule, so a subpath
// traced the other way round cuts a hole. The line width scales with the node.
class ShapeNode : public Node {
public:
    ShapeNode();
    static std::shared_ptr<ShapeNode> make(Path path);
    // An ellipse of `size` centred on the node's position.
    static std::shared_ptr<ShapeNode> ellipse(Size size);

    const Path& path() const { return path_; }
    // Replaces the path; the node stays where it is in the tree.
    void setPath(Path path);
    Color fillColor() const { return fillColor_; }
    void setFillColor(Color color);
    Color strokeColor() const { return strokeColor_; }
    void setStrokeColor(Color color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin join);
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode mode);

    // Whether the stroke draws anything (a visible colour and a positive width).
    bool isStroked() const;
    // The path's bounds, grown by half the line width when stroked.
    Rect localBounds() const override;

private:
    Path path_;
    Color fillColor_ = Color::clear();
    Color strokeColor_ = Color::white();
    double lineWidth_ = 1;
    LineCap lineCap_ = LineCap::butt;
    LineJoin lineJoin_ = LineJoin::miter;
    BlendMode blendMode_ = BlendMode::alpha;
};

using ShapeNodePtr = std::shared_ptr<ShapeNode>;

} // namespace orvane::platform::scene
