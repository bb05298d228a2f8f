#pragma once

// Alerts that wait for an answer: a dialog window of our own, answered inside a nested turn of
// the run loop (so the watchdog's ping keeps being answered while it waits).

#include "diagnostics/AlertPresenter.h"

#include <string>
#include <vector>

namespace orvane::platform {
class RunLoop;
}
namespace orvane::platform::display {
class DisplayHost;
}

namespace orvane {

struct ModalAlert {
    enum class Style { warning, critical };
    Style style = Style::warning;
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;  // none: one "OK"
    bool operator==(const ModalAlert&) const = default;
};

class ModalAlertPresenter : public AlertPresenter {
public:
    // Shows the alert and waits; answers the index of the button chosen.
    virtual int runModal(const ModalAlert& alert) = 0;
    void showAlert(const std::string& messageText, const std::string& informativeText) override {
        runModal({ModalAlert::Style::warning, messageText, informativeText, {"OK"}});
    }
};

class DialogAlertPresenter final : public ModalAlertPresenter {
public:
    DialogAlertPresenter(platform::display::DisplayHost& display, platform::RunLoop& loop) : display_(display), loop_(loop) {}
    int runModal(const ModalAlert& alert) override;

private:
    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
};

} // namespace orvane
