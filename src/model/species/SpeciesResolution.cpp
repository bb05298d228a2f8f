#include "model/species/TreeSpecies.h"
#include "world/theme/ForestTheme.h"

namespace orvane {

const TreeSpecies& TreeSpecies::resolve(std::string_view id) { return resolve(id, ForestTheme::active()); }

const TreeSpecies& TreeSpecies::resolve(std::string_view id, const ForestTheme& theme) {
    for (const auto& species : theme.treeSpecies)
        if (species.id == id) return species;
    for (const auto& species : catalog())
        if (species.id == id) return species;
    if (id == ancientOak().id) return ancientOak();
    return *catalogEntry("oak");
}

} // namespace orvane
