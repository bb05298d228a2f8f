#include "platform/foundation/DefaultsText.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace orvane::platform {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view blanks = " \t\r\n";
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

std::string tooDeepProblem() { return "nests values deeper than " + std::to_string(json::maximumDepth) + " levels"; }

std::size_t skipBlanks(std::string_view text, std::size_t at) { return std::min(text.find_first_not_of(blanks, at), text.size()); }

// Just past the closing quote of the string whose opening quote is at `at`; npos when the text
// ends first.
std::size_t stringEnd(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return npos;
}

// Where the value that starts at `at` ends, and how deep its brackets nest (its own bracket is
// level 1). Found by matching quotes and brackets alone, without reading the value: one nested
// too deep to read is passed over all the same, and the settings after it are read.
struct Extent {
    std::size_t end = npos;  // npos: the text ends before the value is known to be whole
    int depth = 0;
};
Extent extentOf(std::string_view text, std::size_t at) {
    const char first = text[at];
    if (first == '"') return {stringEnd(text, at), 0};
    if (first == '[' || first == '{') {
        int depth = 0, deepest = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i);
                if (i == npos) break;
                --i;
            } else if (c == '[' || c == '{') {
                deepest = std::max(deepest, ++depth);
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return {i + 1, deepest};
            }
        }
        return {npos, deepest};
    }
    // A number or a word ends where a character that cannot be part of one follows it. With none
    // before the text ends, a number may have lost its last digits; a word is whole once all its
    // letters are there, as nothing can follow them.
    const std::size_t end = text.find_first_not_of("+-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", at);
    if (end == npos) {
        const std::string_view last = text.substr(at);
        return {last == "true" || last == "false" || last == "null" ? text.size() : npos, 0};
    }
    return {end, 0};
}

// Why a value's text cannot be read, or nothing when it can (the value is then in `value`).
std::optional<std::string> readValue(std::string_view text, Json& value) {
    try {
        value = Json::parse(text.begin(), text.end());
        return std::nullopt;
    } catch (const Json::out_of_range&) {
        // A number beyond what a double holds (1e400) is valid JSON, but no setting can hold it.
        return "holds a number too large to be read";
    } catch (const Json::exception&) {
        return "is not valid JSON";
    }
}

// What a text that is no object holds, as the rest of a sentence about the file.
std::string notSettings(std::string_view text) {
    if (json::tooDeepAt(text) != npos) return tooDeepProblem();
    Json value;
    try {
        value = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        return error.byte > text.size() ? "is cut off before its end" : "is not valid JSON";
    } catch (const Json::exception&) {
        // Read whole but for a number too large: what the text holds is still plain from its start.
        return text.starts_with('[') ? "holds an array, not settings" : "holds a number, not settings";
    }
    return std::string("holds ") + json::typeName(value) + ", not settings";
}

// Reads the settings of the object that opens at `at`, each on its own. Answers the first
// problem found; the settings read whole are in `out`.
std::string readObject(std::string_view text, std::size_t at, std::map<std::string, Json>& out) {
    std::string problem;
    auto note = [&](const std::string& why) {
        if (problem.empty()) problem = why;
    };
    auto stop = [&](const std::string& why) {
        note(why);
        return problem;
    };
    const std::string cutOff = "is cut off before its end", broken = "is not valid JSON";
    at = skipBlanks(text, at + 1);
    if (at < text.size() && text[at] == '}') {
        at = skipBlanks(text, at + 1);
        return at < text.size() ? stop(broken) : problem;
    }
    for (;;) {
        // The key.
        if (at >= text.size()) return stop(cutOff);
        if (text[at] != '"') return stop(broken);
        const std::size_t keyEnd = stringEnd(text, at);
        if (keyEnd == npos) return stop(cutOff);
        Json key;
        const auto keyProblem = readValue(text.substr(at, keyEnd - at), key);
        at = skipBlanks(text, keyEnd);
        if (at >= text.size()) return stop(cutOff);
        if (text[at] != ':') return stop(broken);
        at = skipBlanks(text, at + 1);
        if (at >= text.size()) return stop(cutOff);

        // Its value.
        const Extent extent = extentOf(text, at);
        if (1 + extent.depth > json::maximumDepth) note(tooDeepProblem());
        if (extent.end == npos) return stop(cutOff);
        if (keyProblem) {
            note(*keyProblem);
        } else if (1 + extent.depth <= json::maximumDepth) {
            Json value;
            if (auto why = readValue(text.substr(at, extent.end - at), value)) note(*why);
            // Null is no value: the key reads as absent, as when it is missing.
            else if (!value.is_null()) out[key.get<std::string>()] = std::move(value);
        }
        at = skipBlanks(text, extent.end);

        // What follows it: another setting, or the end of the object and of the text.
        if (at >= text.size()) return stop(cutOff);
        if (text[at] == ',') {
            at = skipBlanks(text, at + 1);
            continue;
        }
        if (text[at] != '}') return stop(broken);
        return skipBlanks(text, at + 1) < text.size() ? stop(broken) : problem;
    }
}

} // namespace

DefaultsText DefaultsText::read(std::string text) {
    DefaultsText out;
    if (text.find_first_not_of(blanks) == std::string::npos) {
        out.problem = "is empty";
        return out;
    }
    // Each ill-formed sequence becomes U+FFFD, so that the settings after it still read; the
    // settings that held one are left out below.
    const bool repaired = !text::isValidUTF8(text);
    if (repaired) text = text::fromUTF32(text::toUTF32(text));
    std::string_view readable = text;
    // A byte order mark, as some editors write one.
    if (readable.starts_with("\xEF\xBB\xBF")) readable.remove_prefix(3);
    const std::size_t start = skipBlanks(readable, 0);
    if (start < readable.size() && readable[start] == '{') out.problem = readObject(readable, start, out.values);
    else out.problem = notSettings(readable);

    if (repaired) {
        std::erase_if(out.values, [&](const auto& entry) {
            return entry.first.find(replacementCharacter) != std::string::npos ||
                   json::dump(entry.second).find(replacementCharacter) != std::string::npos;
        });
        if (out.problem.empty() || out.problem == "is not valid JSON") out.problem = "holds bytes that are not UTF-8 text";
    }
    return out;
}

std::string DefaultsText::write(const std::map<std::string, Json>& values) {
    Json object = Json::object();
    for (const auto& [key, value] : values) object[key] = value;
    return json::dump(object) + "\n";
}

} // namespace orvane::platform
