#include "platform/display/detail/X11Internal.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>

namespace orvane::platform::display {

X11Clipboard::X11Clipboard(X11Host::Impl& host) : host_(host) {
    Display* d = host_.display;
    // Selections need a window to be owned by and to receive answers on; it is never mapped.
    window_ = XCreateSimpleWindow(d, host_.root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d, window_, PropertyChangeMask);
    clipboard_ = XInternAtom(d, "CLIPBOARD", False);
    targets_ = XInternAtom(d, "TARGETS", False);
    timestamp_ = XInternAtom(d, "TIMESTAMP", False);
    text_ = XInternAtom(d, "TEXT", False);
    property_ = XInternAtom(d, "ORVANE_CLIPBOARD", False);
    incr_ = XInternAtom(d, "INCR", False);
}

X11Clipboard::~X11Clipboard() {
    timeout_.cancel();
    XDestroyWindow(host_.display, window_);
}

bool X11Clipboard::setText(std::string text) {
    Display* d = host_.display;
    // Dated by what asks (the key or click being handled), else by the server's time now: a
    // screen reader's cut comes with no input of ours, and the time of an older one could lie
    // before another program's claim.
    Time since = host_.activation.timeNow();
    XSetSelectionOwner(d, clipboard_, window_, since);
    // The server refuses an owner whose time lies before the current owner's.
    bool taken = XGetSelectionOwner(d, clipboard_) == window_ && since != CurrentTime;
    if (taken) {
        owned_ = std::move(text);
        ownedSince_ = since;
    } else {
        owned_.reset();
    }
    host_.afterRequests();
    return taken;
}

void X11Clipboard::requestText(std::function<void(std::optional<std::string>)> done) {
    if (owned_) {
        done(owned_);
        return;
    }
    ::Window owner = XGetSelectionOwner(host_.display, clipboard_);
    host_.afterRequests();
    if (owner == None) {
        done(std::nullopt);
        return;
    }
    waiting_.push_back(std::move(done));
    if (!asking_) askOwner();
}

void X11Clipboard::askOwner() {
    asking_ = true;
    XDeleteProperty(host_.display, window_, property_);
    XConvertSelection(host_.display, clipboard_, host_.atoms.utf8String, property_, window_, host_.activation.timeNow());
    // An owner that never answers must not leave the paste waiting for ever.
    timeout_ = host_.loop.oneShot(answerTimeout, [this] { finish(std::nullopt); });
    host_.afterRequests();
}

void X11Clipboard::finish(std::optional<std::string> text) {
    timeout_.cancel();
    asking_ = false;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done(text);
}

bool X11Clipboard::handle(XEvent& event) {
    if (event.xany.window != window_) return false;
    switch (event.type) {
    case SelectionRequest: answerRequest(event.xselectionrequest); break;
    case SelectionClear:
        if (event.xselectionclear.selection == clipboard_) owned_.reset();
        break;
    case SelectionNotify: {
        const XSelectionEvent& answer = event.xselection;
        if (!asking_ || answer.selection != clipboard_) break;
        if (answer.property == None) {
            finish(std::nullopt);
            break;
        }
        std::string text;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        long offset = 0;
        bool readable = true;
        do {
            unsigned char* data = nullptr;
            if (XGetWindowProperty(host_.display, window_, answer.property, offset, 1 << 16, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data) != Success) {
                readable = false;
                break;
            }
            // Text comes in 8-bit items; an incremental transfer (very large texts) is not taken.
            if (type == incr_ || format != 8) readable = false;
            else if (data) text.append(reinterpret_cast<const char*>(data), count);
            if (data) XFree(data);
            offset += static_cast<long>(count / 4);
        } while (readable && after > 0);
        XDeleteProperty(host_.display, window_, answer.property);
        host_.afterRequests();
        finish(readable ? std::optional<std::string>(std::move(text)) : std::nullopt);
        break;
    }
    default: break;
    }
    return true;
}

void X11Clipboard::answerRequest(const XSelectionRequestEvent& request) {
    Display* d = host_.display;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients name no property: the answer goes into one named like the target.
    Atom property = request.property == None ? request.target : request.property;
    bool current = request.time == CurrentTime || ownedSince_ == CurrentTime || request.time >= ownedSince_;
    if (request.selection == clipboard_ && owned_ && current) {
        X11ErrorTrap trap(d);
        if (request.target == targets_) {
            Atom offered[] = {targets_, timestamp_, host_.atoms.utf8String, text_};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 4);
            reply.property = property;
        } else if (request.target == timestamp_) {
            long since = static_cast<long>(ownedSince_);
            XChangeProperty(d, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&since), 1);
            reply.property = property;
        } else if (request.target == host_.atoms.utf8String || request.target == text_) {
            // One request carries the text; larger texts would need an incremental transfer.
            long limit = std::max(XExtendedMaxRequestSize(d), XMaxRequestSize(d)) * 4 - 1024;
            if (static_cast<long>(owned_->size()) <= limit) {
                XChangeProperty(d, request.requestor, property, host_.atoms.utf8String, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(owned_->data()), static_cast<int>(owned_->size()));
                reply.property = property;
            }
        }
        // The requestor may be gone already.
        if (trap.failed()) reply.property = None;
    }
    X11ErrorTrap trap(d);
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    trap.failed();
    host_.afterRequests();
}

} // namespace orvane::platform::display
