#pragma once

#include "platform/display/StatusItem.h"
#include "platform/display/StatusNotifierItem.h"
#include "platform/observe/Subscription.h"

#include <functional>
#include <memory>

namespace orvane::platform::display {

// The program's one tray icon on a desktop that may speak either tray protocol: the
// StatusNotifierItem while a watcher shows it, and otherwise the fallback (the XEmbed icon), made
// only once it is known that no watcher's host shows the item, and dropped as soon as one may: a
// watcher that comes, a registration under way, a host that registers. The icon's painter, label
// and menu carry over to whichever is in use.
class TrayStatusItem final : public StatusItem {
public:
    using Fallback = std::function<std::unique_ptr<StatusItem>()>;
    TrayStatusItem(std::unique_ptr<StatusNotifierItem> notifierItem, Fallback makeFallback);
    ~TrayStatusItem() override;

    void setPainter(Painter painter) override;
    void refresh() override;
    void setIconName(std::string name, std::string themePath) override;
    void setAccessibilityLabel(const std::string& label) override;
    std::string accessibilityLabel() const override { return label_; }
    bool isDocked() const override;
    std::optional<Rect> frame() const override;
    void setMenu(std::vector<TrayMenuItem> items) override;
    // Through the notifier item's bus, which the shell is on whichever icon is in use.
    void leaveShellOverview() override { notifierItem_->leaveShellOverview(); }

    const StatusNotifierItem& notifierItem() const { return *notifierItem_; }
    // Keeps a subscription of the host's for as long as the item lives.
    void keep(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }
    // The fallback while it is in use.
    StatusItem* fallback() const { return fallback_.get(); }

private:
    void follow(StatusNotifierItem::Registration registration);
    void makeFallback();
    void setDocked(bool docked);

    std::unique_ptr<StatusNotifierItem> notifierItem_;
    Fallback makeFallback_;
    std::unique_ptr<StatusItem> fallback_;
    std::vector<Subscription> fallbackSubscriptions_;
    std::vector<Subscription> subscriptions_;
    Painter painter_;
    std::string label_;
    bool docked_ = false;
};

} // namespace orvane::platform::display
