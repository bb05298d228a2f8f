/*
 * Two thin adapters that let code written against the display inventory and save panel interfaces
 * reach the real display host and file chooser. Each keeps only a reference.
 */
#pragma once

// The host's side of the diagnostics export: its screens, and the portal's save dialog.

#include "diagnostics/DisplayInventory.h"
#include "diagnostics/SavePanel.h"

namespace orvane::platform::display {
class DisplayHost;
}
namespace orvane::platform::system {
class FileChooser;
}

namespace orvane {

class HostDisplayInventory final : public DisplayInventory {
public:
    explicit HostDisplayInventory(platform::display::DisplayHost& display) : display_(display) {}
    std::vector<DiagnosticDisplay> diagnosticDisplays() const override;

private:
    // Not owned: the host must outlive this object.
    platform::display::DisplayHost& display_;
};

class FileChooserSavePanel final : public SavePanel {
public:
    explicit FileChooserSavePanel(platform::system::FileChooser& chooser) : chooser_(chooser) {}
    void begin(const SavePanelRequest& request, std::function<void(const SavePanelResponse&)> completion) override;

private:
    // Not owned either, so the chooser has to be created before the panel and destroyed after it.
    platform::system::FileChooser& chooser_;
};

} // namespace orvane
