#pragma once

#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::ui {

namespace detail {
struct TextLayoutRequest;
class DrawSignature;
}

// Styled text laid out by Pango at absolute pixel sizes. Wraps at the proposed width, stops at
// the line limit (or the proposed height), shrinks down to the minimum scale factor and then
// truncates.
class TextNode final : public NodeBase<TextNode> {
public:
    explicit TextNode(std::vector<TextRun> runs);
    TextNode(const TextNode& other);
    ~TextNode() override;

    NodeKind kind() const override { return NodeKind::text; }
    const char* kindName() const override { return "Text"; }

    const std::vector<TextRun>& runs() const { return runs_; }
    std::string string() const;
    // The font of the first run as drawn (scale-down applied), and the paint of the first run.
    Font resolvedFont() const;
    Paint resolvedForeground() const;
    // The fraction of its size the text is drawn at (below 1 after scaling down).
    double drawnScale() const;
    bool isTruncated() const;
    // The layout the text was last placed with (none before it is placed).
    const detail::TextLayoutRequest* placedRequest() const { return placed_.get(); }
    // Where each character of `string()` is drawn, relative to the text's frame, and the offset
    // (in characters) at which each drawn line starts: how assistive technology reads the text by
    // line and points at its words. Empty before the text is placed.
    struct CharacterLayout {
        std::vector<Rect> characters;
        std::vector<std::size_t> lineStarts;
    };
    CharacterLayout characterLayout() const;

    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    Rect drawExtent() const override;
    // A text whose runs all set tabular digits (a clock, a counter) keeps every character in its
    // place while its digits count: each glyph is a cell, so a tick repaints the digits it turns.
    std::optional<DrawCells> drawCells() const override;
    Node* hitTest(Point point) override;

protected:
    // A text made anew in place of one that differs from it only in some digits, in runs that all
    // set tabular digits (a clock's next second), measures as that one did: it takes over its
    // sizes and its requests with the new strings, once the layout it was placed with is seen to
    // come out the same with the new digits. A clock's second then lays out one text, not one for
    // every proposal its views were asked.
    void takeOver(const Node& previous) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    // Adds what it draws to `signature`, its strings only with `strings`; false when its paint
    // cannot be told apart.
    bool addDrawing(detail::DrawSignature& signature, bool strings) const;
    detail::TextLayoutRequest requestFor(ProposedSize proposal) const;
    // The request for a proposal, kept while the environment stays (the runs never change).
    const std::shared_ptr<const detail::TextLayoutRequest>& requestAt(ProposedSize proposal);
    std::vector<TextRun> runs_;
    std::shared_ptr<const detail::TextLayoutRequest> placed_;
    struct KeptRequest {
        ProposedSize proposal;
        std::shared_ptr<const detail::TextLayoutRequest> request;
    };
    std::shared_ptr<const Environment> requestsEnvironment_;
    std::array<KeptRequest, 4> requests_{};
    std::uint8_t requestCount_ = 0;
    std::uint8_t requestNext_ = 0;
    // Forgets the requests and sizes kept for another environment.
    void keepToEnvironment();
    // The sizes it answered, by proposal, under the layout epoch and fonts they were measured with.
    struct KeptSize {
        ProposedSize proposal;
        Size size;
    };
    std::vector<KeptSize> sizes_;
    std::uint64_t sizesEpoch_ = 0;
    std::uint64_t sizesFonts_ = 0;
};

} // namespace orvane::platform::ui
