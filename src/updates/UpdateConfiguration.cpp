/*
 * Decides whether the build's information describes a usable update source. buildInformation
 * gathers the configured values into a dictionary, and fromInfoDictionary checks the feed first
 * and the key second, giving up at the first rule that fails. A caller therefore gets both values
 * or none.
 */
#include "updates/UpdateConfiguration.h"

#include "BuildInfo.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/URLComponents.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvane {

namespace {

constexpr std::size_t ed25519PublicKeyLength = 32;

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Names reserved for documentation and tests: a feed there is a placeholder nobody serves.
bool isPlaceholderHost(std::string_view host) {
    // These names must match the whole host, while the two suffixes below match any host that ends
    // in them.
    constexpr std::array<std::string_view, 4> reserved{"example.com", "example.org", "example.net", "localhost"};
    if (endsWith(host, ".invalid") || endsWith(host, ".example")) return true;
    return std::find(reserved.begin(), reserved.end(), host) != reserved.end();
}

bool containsWhitespace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

const std::string* lookup(const InfoDictionary& info, const char* key) {
    auto found = info.find(key);
    return found == info.end() ? nullptr : &found->second;
}

} // namespace

std::optional<UpdateConfiguration> UpdateConfiguration::fromInfoDictionary(const InfoDictionary& info) {
    const std::string* feed = lookup(info, "SUFeedURL");
    if (!feed) return std::nullopt;
    auto url = platform::URLComponents::parse(*feed);
    if (!url) return std::nullopt;
    if (url->scheme != "https") return std::nullopt;
    // The host is optional in the parsed address, so this test must come before the placeholder
    // check that dereferences it.
    if (!url->host || url->host->empty()) return std::nullopt;
    if (isPlaceholderHost(*url->host)) return std::nullopt;
    if (containsWhitespace(*feed)) return std::nullopt;
    if (url->user || url->password || url->query || url->fragment) return std::nullopt;

    const std::string* key = lookup(info, "SUPublicEDKey");
    if (!key) return std::nullopt;
    auto decoded = platform::base64Decode(*key);
    // The length is that of the decoded bytes: a 32-byte key is 44 characters of padded Base64.
    if (!decoded || decoded->size() != ed25519PublicKeyLength) return std::nullopt;
    // The original strings are returned, not the parsed address or the decoded bytes, which serve
    // only for checking.
    return UpdateConfiguration{*feed, *key};
}

InfoDictionary UpdateConfiguration::buildInformation() {
    InfoDictionary info;
    // Tests the first character, so an empty setting leaves its key out and fromInfoDictionary
    // stops at the lookup.
    if (*buildinfo::updateFeedURL) info["SUFeedURL"] = buildinfo::updateFeedURL;
    if (*buildinfo::updatePublicKey) info["SUPublicEDKey"] = buildinfo::updatePublicKey;
    return info;
}

} // namespace orvane
