/*
 * Builds the product's web and mail links by plain joining: no slash is inserted and nothing is
 * escaped, so callers pass parts ready for a URL.
 */
#include "ui/settings/ProductPages.h"

#include "ProductLinks.h"

namespace orvane {

std::string productWebPageURL(std::string_view path, std::string_view fragment) {
    std::string url = std::string(productlinks::webHost) + std::string(path);
    if (!fragment.empty()) url += "#" + std::string(fragment);
    return url;
}

std::string contactEmailAddress() { return productlinks::contactEmail; }

std::string contactMailtoURL() { return "mailto:" + contactEmailAddress(); }

} // namespace orvane
