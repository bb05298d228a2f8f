#pragma once

// Addresses of the product's web pages and of its contact, from the build settings: only the
// paths and fragments are the pages' own.

#include <string>
#include <string_view>

namespace orvane {

// The web host with `path` ("/privacy/") and, when given, "#" and `fragment`.
std::string productWebPageURL(std::string_view path, std::string_view fragment = {});
std::string contactEmailAddress();
// "mailto:" and the contact address.
std::string contactMailtoURL();

} // namespace orvane
