/*
 * Splits a URL reference into its parts and decodes them on request. The parser cuts the fragment
 * and then the query off the end, takes the scheme and authority off the front, and keeps what
 * remains as the path. Each part is checked before it is stored, and the first bad one ends the
 * parse with no result. Stored parts keep their percent escapes; the path and query accessors
 * decode them through percentDecoded.
 */
#include "platform/foundation/URLComponents.h"

#include "platform/foundation/Text.h"

namespace orvane::platform {

namespace {
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) {
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}
// Characters allowed in a path, query or fragment (besides percent escapes).
bool isPathOrQueryChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/' || c == '?'; }

// Every "%" starts a two-digit escape and every other character is allowed in that part.
bool validPart(std::string_view part, bool (*allowed)(char)) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        char c = part[i];
        if (c == '%') {
            // Both digits must lie inside this part: for "%4", i + 2 equals the size, and it is
            // refused before the reads below.
            if (i + 2 >= part.size()) return false;
            if (!isHex(part[i + 1]) || !isHex(part[i + 2])) return false;
            i += 2;
        } else if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool isUserInfoChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }
bool isRegNameChar(char c) { return isUnreserved(c) || isSubDelim(c); }
bool isIPLiteralChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }
} // namespace

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An incomplete or non-hex escape is copied as it stands. Decoding is a single pass:
        // "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.push_back(static_cast<char>(platform::text::hexDigitValue(text[i + 1]) * 16 + platform::text::hexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<URLComponents> URLComponents::parse(std::string_view text) {
    URLComponents url;
    std::string_view rest = text;

    // The fragment goes first because it may itself hold "?": in "a#b?c" the "?" starts no query.
    if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (!validPart(fragment, isPathOrQueryChar)) return std::nullopt;
        url.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    // Cut before the scheme is looked for, so that a ":" in the query, as in "a?t=b:c", is not
    // taken for the scheme's.
    if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        if (!validPart(query, isPathOrQueryChar)) return std::nullopt;
        url.query = std::string(query);
        rest = rest.substr(0, question);
    }

    // A scheme is everything before the first ":" when no "/" comes earlier.
    std::size_t colon = rest.find(':');
    std::size_t slash = rest.find('/');
    // In "a/b:c" the slash at 1 precedes the colon at 3, so all of it is path.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
        std::string_view scheme = rest.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme[0])) return std::nullopt;
        for (char c : scheme)
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        url.scheme = std::string(scheme);
        rest = rest.substr(colon + 1);
    }

    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        // The query and fragment are already gone, so only a "/" ends the authority, and it stays
        // with the path: "//h/a" gives "h" and "/a", while "///a" gives a host that is present but
        // empty.
        std::size_t end = rest.find('/');
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);

        if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            if (!validPart(userInfo, isUserInfoChar)) return std::nullopt;
            // The first ":" splits: "u:p:q" is user "u" and password "p:q". Without one the
            // password stays absent, while "u:" makes it present and empty.
            std::size_t split = userInfo.find(':');
            url.user = std::string(userInfo.substr(0, split));
            if (split != std::string_view::npos) url.password = std::string(userInfo.substr(split + 1));
            authority = authority.substr(at + 1);
        }
        std::string_view host;
        if (!authority.empty() && authority.front() == '[') {
            std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            // The brackets stay in the host, and colons between them are not taken for the port's:
            // "[::1]:80" gives "[::1]" and leaves ":80".
            host = authority.substr(0, close + 1);
            if (!validPart(host.substr(1, host.size() - 2), isIPLiteralChar)) return std::nullopt;
            authority = authority.substr(close + 1);
            if (!authority.empty() && authority.front() != ':') return std::nullopt;
        } else {
            std::size_t portColon = authority.find(':');
            host = authority.substr(0, portColon);
            if (!validPart(host, isRegNameChar)) return std::nullopt;
            authority = portColon == std::string_view::npos ? std::string_view() : authority.substr(portColon);
        }
        url.host = std::string(host);
        // Both branches leave either nothing or text starting with ":". A second colon, as in
        // "h:1:2", fails the digit check.
        if (!authority.empty()) {
            std::string_view port = authority.substr(1);
            for (char c : port)
                if (!isDigit(c)) return std::nullopt;
            url.port = std::string(port);
        }
    }

    if (!validPart(rest, [](char c) { return isPathOrQueryChar(c) && c != '?'; })) return std::nullopt;
    url.path = std::string(rest);
    return url;
}

std::string URLComponents::percentDecodedPath() const { return percentDecoded(path); }

std::vector<URLQueryItem> URLComponents::queryItems() const {
    std::vector<URLQueryItem> items;
    if (!query || query->empty()) return items;
    std::string_view rest = *query;
    while (true) {
        std::size_t amp = rest.find('&');
        std::string_view piece = rest.substr(0, amp);
        std::size_t equals = piece.find('=');
        // Splitting comes before decoding, so an escaped "%26" or "%3D" stays data. Only the first
        // "=" counts: "a=b=c" is "a" with "b=c".
        if (equals == std::string_view::npos)
            items.push_back({percentDecoded(piece), std::nullopt});
        else
            items.push_back({percentDecoded(piece.substr(0, equals)), percentDecoded(piece.substr(equals + 1))});
        // Tested after the piece is stored, so the last one is not lost; "a&" yields "a" and then
        // an item with an empty name.
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return items;
}

} // namespace orvane::platform
