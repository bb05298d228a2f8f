/*
 * Presents two possible tray icons as one. The notifier item exists throughout, and its
 * registration decides whether a fallback icon stands beside it. Setters pass each value to
 * whichever icons exist and keep a copy, from which a fallback made later is set up. Clicks, menu
 * openings and docking changes of either icon come out through this object's own signals.
 */
#include "platform/display/TrayStatusItem.h"

namespace orvane::platform::display {

TrayStatusItem::TrayStatusItem(std::unique_ptr<StatusNotifierItem> notifierItem, Fallback makeFallback)
    : notifierItem_(std::move(notifierItem)), makeFallback_(std::move(makeFallback)) {
    subscriptions_.push_back(notifierItem_->clicked.connect([this](const StatusClick& c) { clicked.emit(c); }));
    subscriptions_.push_back(notifierItem_->menuWillOpen.connect([this] { menuWillOpen.emit(); }));
    subscriptions_.push_back(notifierItem_->registrationChanged.connect(
        [this](StatusNotifierItem::Registration r) { follow(r); }));
    // The signal tells only of later changes, so the state already reached is applied here.
    follow(notifierItem_->registration());
}

TrayStatusItem::~TrayStatusItem() {
    // The handlers capture this, so they go before either icon is destroyed.
    fallbackSubscriptions_.clear();
    subscriptions_.clear();
}

void TrayStatusItem::follow(StatusNotifierItem::Registration registration) {
    // Never two icons: the fallback goes as soon as a watcher's panel may show the item (a
    // watcher that is being asked may already show it), whatever it answers later.
    if (registration == StatusNotifierItem::Registration::unavailable) {
        makeFallback();
    } else {
        fallbackSubscriptions_.clear();
        fallback_.reset();
    }
    // Worked out from both icons: a docked fallback dropped for a pending registration reports
    // false, and a later registered state reports true.
    setDocked(isDocked());
}

void TrayStatusItem::makeFallback() {
    // A repeated unavailable keeps the fallback there is.
    if (fallback_ || !makeFallback_) return;
    fallback_ = makeFallback_();
    if (!fallback_) return;
    if (painter_) fallback_->setPainter(painter_);
    fallback_->setIconName(iconName_, iconThemePath_);
    fallback_->setAccessibilityLabel(label_);
    fallback_->setMenu(menu_);
    // Docking during the setup above goes unheard here; follow compares the state once this
    // returns.
    fallbackSubscriptions_.push_back(fallback_->clicked.connect([this](const StatusClick& c) { clicked.emit(c); }));
    fallbackSubscriptions_.push_back(fallback_->menuWillOpen.connect([this] { menuWillOpen.emit(); }));
    fallbackSubscriptions_.push_back(fallback_->dockedChanged.connect([this](bool) { setDocked(isDocked()); }));
}

void TrayStatusItem::setDocked(bool docked) {
    if (docked == docked_) return;
    // Stored before emitting, so a handler that leads back here with the same value stops at the
    // check.
    docked_ = docked;
    dockedChanged.emit(docked);
}

void TrayStatusItem::setPainter(Painter painter) {
    painter_ = painter;
    notifierItem_->setPainter(painter);
    if (fallback_) fallback_->setPainter(std::move(painter));
}

void TrayStatusItem::refresh() {
    notifierItem_->refresh();
    if (fallback_) fallback_->refresh();
}

void TrayStatusItem::setIconName(std::string name, std::string themePath) {
    StatusItem::setIconName(name, themePath);
    notifierItem_->setIconName(name, themePath);
    if (fallback_) fallback_->setIconName(std::move(name), std::move(themePath));
}

void TrayStatusItem::setAccessibilityLabel(const std::string& label) {
    label_ = label;
    notifierItem_->setAccessibilityLabel(label);
    if (fallback_) fallback_->setAccessibilityLabel(label);
}

bool TrayStatusItem::isDocked() const { return notifierItem_->isDocked() || (fallback_ && fallback_->isDocked()); }

std::optional<Rect> TrayStatusItem::frame() const {
    // A fallback without a frame gives none; the notifier item is not asked instead.
    if (fallback_) return fallback_->frame();
    return notifierItem_->frame();
}

void TrayStatusItem::setMenu(std::vector<TrayMenuItem> items) {
    notifierItem_->setMenu(items);
    if (fallback_) fallback_->setMenu(items);
    // Last, because the move empties the list the calls above copy from.
    StatusItem::setMenu(std::move(items));
}

} // namespace orvane::platform::display
