#include "model/species/TreeSpecies.h"
#include "platform/foundation/Text.h"
#include "world/theme/ForestTheme.h"

namespace orvane {

const TreeSpecies& TreeSpecies::resolve(std::string_view id) { return resolve(id, ForestTheme::active()); }

const TreeSpecies& TreeSpecies::resolve(std::string_view id, const ForestTheme& theme) {
    // Ids match as the theme's validation matches them: canonically equivalent spellings are one.
    if (const TreeSpecies* species = theme.species(id)) return *species;
    for (const auto& species : catalog())
        if (platform::text::nfcEquals(species.id, id)) return species;
    if (platform::text::nfcEquals(ancientOak().id, id)) return ancientOak();
    return *catalogEntry("oak");
}

} // namespace orvane
