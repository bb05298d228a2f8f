#pragma once

#include "platform/ui/ViewDriver.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Compares the driver's image loosely (same size, small mean difference) with the committed
// snapshot `name`.png in the test folder's snapshots/; a missing one fails. The fresh image is
// written to snapshots/`name`.png in the test program's build folder and kept there when it
// differs or has nothing to compare with. With ORVANE_UPDATE_SNAPSHOTS=1 it writes the committed
// snapshot instead.
void snapshot(orvane::platform::ui::ViewDriver& driver, const std::string& name, double scale = 1);
// The same for an image that `write` puts at the path it is given (a window's own drawing).
void snapshotImage(const std::function<void(const std::filesystem::path&)>& write, const std::string& name);

// The pixel at (x, y) of a PNG file, as 0xAARRGGBB.
std::uint32_t pixelOf(const std::filesystem::path& png, int x, int y);
