#pragma once

#include "platform/observe/Signal.h"
#include "platform/ui/DynamicTypeSize.h"
#include "platform/ui/Environment.h"

#include <functional>
#include <string>

namespace orvane::platform::ui {

// What the program as a whole hands the views of every window, besides its appearance
// (ApplicationAppearance): how links and "open" buttons open an address, the signal of the program
// becoming active again, and the text size the user chose for the desktop. The program sets them
// at launch; every window content, whether made before or after, starts its tree from them and
// follows their changes, so a control reads the same values wherever it stands. What a content's
// own environment sets stays its own. Main thread only.
class ApplicationEnvironment {
public:
    static ApplicationEnvironment& shared();

    // None: links do nothing.
    void setOpenURL(std::function<void(const std::string& url)> open);
    // Fires true when one of the program's windows becomes active after another program's was.
    // None: pages look again only when they are shown.
    void setActivation(Signal<bool>* activation);
    void setDynamicTypeSize(DynamicTypeSize size);
    // All three back to none and the standard size.
    void reset();

    const std::function<void(const std::string&)>& openURL() const { return openURL_; }
    Signal<bool>* activation() const { return activation_; }
    DynamicTypeSize dynamicTypeSize() const { return dynamicTypeSize_; }

    // `environment` with the program's values in place of those `own` leaves unset.
    Environment applied(Environment environment, const Environment& own) const;
    // Fires after any of the values changed.
    Signal<> changed;

private:
    std::function<void(const std::string&)> openURL_;
    Signal<bool>* activation_ = nullptr;
    DynamicTypeSize dynamicTypeSize_ = DynamicTypeSizeKey::defaultValue();
};

} // namespace orvane::platform::ui
