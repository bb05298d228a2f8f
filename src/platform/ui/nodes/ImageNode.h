/*
 * Declares two leaf nodes, one drawing an image file and one a named symbol. Layout asks `measure`
 * for a size, and drawing then fits the content to whatever frame the node was given.
 */
#pragma once

#include "platform/ui/Node.h"

#include <filesystem>
#include <string>

namespace orvane::platform::ui {

class ImageNode final : public NodeBase<ImageNode> {
public:
    ImageNode(std::filesystem::path path, std::string name, bool resizable);
    NodeKind kind() const override { return NodeKind::image; }
    const char* kindName() const override { return "Image"; }
    const std::string& name() const { return name_; }
    // Pixel size of the image; zero when it cannot be read.
    Size intrinsicSize() const;
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    // The negative inset widens the frame by one unit on each side.
    Rect drawExtent() const override { return frame().insetBy(-1, -1); }
    Node* hitTest(Point point) override { return frame().contains(point) ? this : nullptr; }

protected:
    Size measure(ProposedSize proposal) override;

private:
    std::filesystem::path path_;
    // Neither measuring nor drawing reads this; it is only handed out through `name()`.
    std::string name_;
    // When false, proposals are ignored in `measure`, yet `draw` still stretches the image to the
    // frame it receives.
    bool resizable_;
};

class SymbolNode final : public NodeBase<SymbolNode> {
public:
    SymbolNode(std::string name, bool resizable) : name_(std::move(name)), resizable_(resizable) {}
    NodeKind kind() const override { return NodeKind::symbol; }
    const char* kindName() const override { return "Symbol"; }
    const std::string& name() const { return name_; }
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    Rect drawExtent() const override { return frame().insetBy(-2, -2); }
    // The whole frame is hit, including the margins left when the glyph is fitted to its aspect.
    Node* hitTest(Point point) override { return frame().contains(point) ? this : nullptr; }

protected:
    Size measure(ProposedSize proposal) override;

private:
    std::string name_;
    bool resizable_;
};

} // namespace orvane::platform::ui
