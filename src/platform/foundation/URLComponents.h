#pragma once

// A URL reference split into its components the way RFC 3986 splits it. Text with characters a
// URL cannot hold (blanks, non-ASCII, a stray "%") does not parse.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;   // none for an item without "="
    bool operator==(const URLQueryItem&) const = default;
};

struct URLComponents {
    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;     // as written, without brackets' contents decoded
    std::optional<std::string> port;     // the digits as written; present (maybe empty) after a ":"
    std::string path;                    // percent-encoded, as written
    std::optional<std::string> query;    // without the "?"
    std::optional<std::string> fragment; // without the "#"

    static std::optional<URLComponents> parse(std::string_view text);

    std::string percentDecodedPath() const;
    // The query's name/value pairs in order, percent-decoded; none without a query.
    std::vector<URLQueryItem> queryItems() const;
};

// "%41" → "A"; other text unchanged. Only called on text that parsed.
std::string percentDecoded(std::string_view text);

} // namespace orvane::platform
