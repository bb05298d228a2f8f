#pragma once

#include <map>
#include <optional>
#include <string>

namespace orvane {

// The build's information, by key ("SUFeedURL", "SUPublicEDKey"); a key the build did not set is
// absent.
using InfoDictionary = std::map<std::string, std::string>;

// Where updates come from and the key that signs them. Updating is available only with a valid
// one: an https feed on a real host and a 32-byte Ed25519 key.
struct UpdateConfiguration {
    std::string feedURL;
    std::string publicKey;  // Base64, as given

    bool operator==(const UpdateConfiguration&) const = default;

    // None as soon as one rule fails: the feed must parse as an https address with a host that is
    // no reserved example or placeholder name, without blanks, user information, query or
    // fragment; the key must decode as Base64 to exactly 32 bytes.
    static std::optional<UpdateConfiguration> fromInfoDictionary(const InfoDictionary& info);

    // The build's own information: the feed and key when the build set them.
    static InfoDictionary buildInformation();
};

} // namespace orvane
