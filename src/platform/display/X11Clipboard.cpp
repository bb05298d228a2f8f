#include "platform/display/detail/X11Internal.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace orvane::platform::display {

X11Clipboard::X11Clipboard(X11Host::Impl& host) : host_(&host) {
    selection_ = XInternAtom(host.display, "CLIPBOARD", False);
    targets_ = XInternAtom(host.display, "TARGETS", False);
    textTarget_ = XInternAtom(host.display, "TEXT", False);
    utf8Target_ = host.atoms.utf8String;
}

X11Clipboard::~X11Clipboard() { detach(); }

void X11Clipboard::detach() {
    if (host_ && owner_) XDestroyWindow(host_->display, owner_);
    owner_ = 0;
    host_ = nullptr;
    text_.reset();
}

void X11Clipboard::setText(const std::string& text) {
    if (!host_) return;
    Display* d = host_->display;
    if (!owner_) {
        XSetWindowAttributes a{};
        owner_ = XCreateWindow(d, host_->root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &a);
    }
    text_ = text;
    // Dated by the last input the server sent (the copy's own key press), as selection owners
    // must be: a stale request from before it is refused by the server, not by us.
    XSetSelectionOwner(d, selection_, owner_, host_->lastTime);
    if (XGetSelectionOwner(d, selection_) != owner_) text_.reset();
    host_->afterRequests();
}

bool X11Clipboard::handle(XEvent& event) {
    if (!owner_ || event.xany.window != owner_) return false;
    if (event.type == SelectionClear && event.xselectionclear.selection == selection_) {
        // Another program copied something: the clipboard is theirs now.
        text_.reset();
        return true;
    }
    if (event.type == SelectionRequest) {
        answer(event.xselectionrequest);
        return true;
    }
    return false;
}

void X11Clipboard::answer(const XSelectionRequestEvent& request) {
    Display* d = host_->display;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Clients from before the property was required name none: the target then serves.
    Atom property = request.property != None ? request.property : request.target;
    // Larger texts would need the incremental protocol; a refusal is the honest answer then.
    const long maxBytes = std::max(XExtendedMaxRequestSize(d), XMaxRequestSize(d)) * 4 - 1024;
    if (request.selection == selection_ && text_) {
        if (request.target == targets_) {
            Atom offered[] = {targets_, utf8Target_, textTarget_};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 3);
            reply.property = property;
        } else if ((request.target == utf8Target_ || request.target == textTarget_) && static_cast<long>(text_->size()) <= maxBytes) {
            XChangeProperty(d, request.requestor, property, utf8Target_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_->data()), static_cast<int>(text_->size()));
            reply.property = property;
        }
    }
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    host_->afterRequests();
}

std::shared_ptr<Clipboard> X11Host::clipboard() const { return impl_->clipboard; }

} // namespace orvane::platform::display
