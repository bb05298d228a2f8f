#include "world/layout/ForestLayoutCatalog.h"

namespace orvane {

// The templates with their areas. Their tree slots are generated on top of these.
std::vector<ForestLayoutTemplate> ForestLayoutCatalog::makeTemplates() {
    std::vector<ForestLayoutTemplate> templates;
    const auto& variants = clearingVariants();
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const auto& variant = variants[i];
        templates.push_back({variant.id,
                             variant.displayName,
                             {},
                             i == 0 ? baseReservedAreas() : reservedAreas(variant, clearingCenter),
                             growableAreas(variant.id)});
    }
    return templates;
}

} // namespace orvane
