#pragma once

#include "platform/ui/ViewDriver.h"

#include <string>

// Writes the driver's image as `name`.png into the build's temporary folder and compares it
// loosely (same size, small mean difference) with the committed snapshot beside the tests, when
// there is one. With ORVANE_UPDATE_SNAPSHOTS=1 it writes the committed snapshot instead.
void snapshot(orvane::platform::ui::ViewDriver& driver, const std::string& name, double scale = 1);
