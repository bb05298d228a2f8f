#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvane::platform::ui {

class ViewGraph;

enum class PresentationKind {
    menu,     // a pop-up menu under its button
    popover,  // content in a bubble whose arrow points at the view that opened it
    tooltip,  // a help text near the pointer; takes no input
    alert,    // alerts and confirmation dialogs: modal
    sheet,    // modal content over the window
};

// What a view asks to show above its window, for as long as it asks.
struct PresentationRequest {
    PresentationKind kind = PresentationKind::popover;
    View content;
    // What it points at or opens from (window points); tooltips: a point-sized rectangle at the
    // pointer.
    Rect anchor;
    // The side of the anchor it opens on; it flips when only the other side has room.
    Edges edge = Edges::bottom;
    // What names it where it opens in a window of its own (an alert's question); empty: the
    // window's name it was asked from.
    std::string title;
    // The user closed it outside its content (outside click, Escape): the presenter clears its
    // binding, after which the view stops asking.
    std::function<void()> onDismiss;
    // It closed for whatever reason (dismissed, or the view stopped asking).
    std::function<void()> onClosed;
};

// A presentation while it is shown: its own view graph (state, focus and input of its own) and
// where it sits. The graph of the presenting window owns it; a PresentationHost shows it.
class Presentation {
public:
    Presentation(std::uint64_t id, PresentationRequest request, std::shared_ptr<ViewGraph> graph);

    // The identity of the view that asked for it.
    std::uint64_t id() const { return id_; }
    PresentationKind kind() const { return request_.kind; }
    const PresentationRequest& request() const { return request_; }
    void setRequest(PresentationRequest request) { request_ = std::move(request); }
    // Alerts and sheets keep the window's input to themselves until they close.
    bool isModal() const { return kind() == PresentationKind::alert || kind() == PresentationKind::sheet; }
    // Everything but tooltips takes the pointer and keys while open (an outside press closes it).
    bool grabsInput() const { return kind() != PresentationKind::tooltip; }

    ViewGraph& graph() const { return *graph_; }
    const std::shared_ptr<ViewGraph>& sharedGraph() const { return graph_; }
    // Where it is drawn inside the presenting window when that window shows it itself.
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    // The edge it actually opened on (after flipping).
    Edges openedEdge() const { return openedEdge_; }
    // Where along that side the arrow of a popover points (0…1).
    double arrow() const { return arrow_; }
    // Places the chrome (its graph builds it again when this changes).
    void setPlacement(Edges edge, double arrow);
    // Shown in a window of its own, whose edges are its edges: an alert or a sheet fills it
    // rather than floating as a rounded card over its window.
    bool fillsOwnWindow() const { return fillsOwnWindow_; }
    void setFillsOwnWindow(bool fills);

    // Closes it as the user would (outside click or Escape).
    void dismiss() const;

private:
    std::uint64_t id_;
    PresentationRequest request_;
    std::shared_ptr<ViewGraph> graph_;
    Rect frame_;
    Edges openedEdge_ = Edges::bottom;
    double arrow_ = 0.5;
    bool fillsOwnWindow_ = false;
};

// Where presentations appear. A graph without a host draws them into its own surface, over its
// tree, and routes input to them (the test driver, the headless host); a window host sets one
// that opens a popup or dialog window for each.
class PresentationHost {
public:
    virtual ~PresentationHost() = default;
    virtual void open(Presentation& presentation) = 0;
    // The content changed (its size may have).
    virtual void update(Presentation& presentation) = 0;
    virtual void close(Presentation& presentation) = 0;
};

} // namespace orvane::platform::ui
