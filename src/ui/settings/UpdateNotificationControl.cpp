/*
 * Lays out a checkbox above a note that explains it. The checkbox works directly on the caller's
 * binding, so the choice is kept wherever that binding leads.
 */
#include "ui/settings/UpdateNotificationControl.h"

#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/design/OrvaneDesign.h"

namespace orvane {

using namespace platform::ui;

View UpdateNotificationControl::body() const {
    // Just the checkbox depends on `isAvailable`. The note is shown either way, and the bound
    // choice is left untouched while it cannot be changed.
    return VStack(HorizontalAlignment::leading, 8,
                  {
                      Toggle("Notify me when an update is available", enabled).toggleStyle(ToggleStyle::checkbox).disabled(!isAvailable),
                      Text("ORVANE can check for updates while it is running and show a notice when one is available. "
                           "You choose when to download and install.")
                          .font(OrvaneFont::regular12())
                          .foreground(OrvanePalette::textTertiary())
                          .fixedSize(false, true),
                  });
}

} // namespace orvane
