/*
 * Puts two choice lists in order, in place. Both sorts use the sign of the same name comparison
 * and turn to the id only when it gives zero, so entries with equal names come out in one fixed
 * order however they went in.
 */
#include "stats/history/SessionExplorerProjectOption.h"

#include "model/registry/WorldRegistry.h"
#include "stats/metrics/StatisticsRules.h"

#include <algorithm>
#include <utility>

namespace orvane {

void sortProjectOptions(std::vector<SessionExplorerProjectOption>& options) {
    std::sort(options.begin(), options.end(), [](const auto& a, const auto& b) {
        if (int byName = compareNames(a.name, b.name)) return byName < 0;
        return a.id < b.id;
    });
}

void sortWorldIDs(std::vector<std::string>& worldIDs) {
    // Names looked up once per id, not once per comparison.
    std::vector<std::pair<std::string, std::string>> named;
    // The definition is looked up before the id is moved out. Until the last loop moves them back,
    // the entries of `worldIDs` hold no usable ids.
    for (auto& id : worldIDs) {
        const WorldDefinition* definition = WorldRegistry::shared().definition(id);
        named.emplace_back(definition ? definition->displayName : "Unavailable World", std::move(id));
    }
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        if (int byName = compareNames(a.first, b.first)) return byName < 0;
        return a.second < b.second;
    });
    for (std::size_t i = 0; i < named.size(); ++i) worldIDs[i] = std::move(named[i].second);
}

} // namespace orvane
