#pragma once

#include <string>

namespace orvane {

// A modal alert with its default single button; the display host supplies the real one.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void showAlert(const std::string& messageText, const std::string& informativeText) = 0;
};

} // namespace orvane
