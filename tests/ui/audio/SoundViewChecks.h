#pragma once

// Reading the sound views through the driver.

#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/ImageNode.h"
#include "support/SnapshotSupport.h"

#include <string>
#include <vector>

namespace orvane::testing {

// The names of the symbols shown, in tree order.
inline std::vector<std::string> symbolNames(platform::ui::ViewDriver& d) {
    std::vector<std::string> names;
    for (auto& n : d.findAll([](const platform::ui::Node& n) { return n.kind() == platform::ui::NodeKind::symbol; }))
        names.push_back(static_cast<const platform::ui::SymbolNode&>(n.node()).name());
    return names;
}

// `name`-light and `name`-dark.
inline void snapshotsInBothAppearances(platform::ui::ViewDriver& d, const std::string& name) {
    d.setColorScheme(platform::ui::ColorScheme::light);
    snapshot(d, name + "-light");
    d.setColorScheme(platform::ui::ColorScheme::dark);
    snapshot(d, name + "-dark");
}

} // namespace orvane::testing
