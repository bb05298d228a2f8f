#include "platform/ui/Presentation.h"

#include "platform/ui/ViewGraph.h"

namespace orvane::platform::ui {

Presentation::Presentation(std::uint64_t id, PresentationRequest request, std::shared_ptr<ViewGraph> graph)
    : id_(id), request_(std::move(request)), graph_(std::move(graph)), openedEdge_(request_.edge) {}

void Presentation::dismiss() const {
    // What was typed into it and not yet committed counts: a sheet closed with a number just
    // typed asks about that change.
    graph_->commitEditing();
    if (request_.onDismiss) request_.onDismiss();
}

void Presentation::setPlacement(Edges edge, double arrow) {
    if (edge == openedEdge_ && arrow == arrow_) return;
    openedEdge_ = edge;
    arrow_ = arrow;
    graph_->invalidate();
}

void Presentation::setFillsOwnWindow(bool fills) {
    if (fills == fillsOwnWindow_) return;
    fillsOwnWindow_ = fills;
    graph_->invalidate();
}

} // namespace orvane::platform::ui
