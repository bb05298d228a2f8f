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

// Where reading takes up again after a damaged place in the object's text: the next setting
// (after a comma, or a key and its colon, outside strings and brackets), or the object's end.
struct Resumption {
    enum class At { setting, end, nothing } at = At::nothing;
    std::size_t position = npos;
    // A closing bracket came before any opening one: the damaged place lay inside a value whose
    // opening was damaged, and what was read as settings since may lie inside it too.
    bool closedAValue = false;
};
Resumption resumeAfter(std::string_view text, std::size_t at) {
    Resumption found;
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = stringEnd(text, i);
            if (end == npos) return found;
            const std::size_t after = skipBlanks(text, end);
            if (depth == 0 && after < text.size() && text[after] == ':') return {Resumption::At::setting, i, found.closedAValue};
            i = end - 1;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
            else if (c == '}' && skipBlanks(text, i + 1) == text.size()) return {Resumption::At::end, i, found.closedAValue};
            else found.closedAValue = true;
        } else if (c == ',' && depth == 0) {
            const std::size_t next = skipBlanks(text, i + 1);
            if (next < text.size() && text[next] == '"') return {Resumption::At::setting, next, found.closedAValue};
        }
    }
    return found;
}

// Reads the settings of the object that opens at `at`, each on its own. Answers the first
// problem found; the settings read whole are in `out`.
//
// Past a damaged place (a stray byte, a key without quotes, a number with a byte changed in it)
// reading takes up again at the next setting. Those later settings are kept once the text is seen
// to end as the object does with no bracket closing on the way that no bracket opened: such a
// bracket shows that the damage hid a value's opening, and that what was read since may lie inside
// that value rather than among the settings.
std::string readObject(std::string_view text, std::size_t at, std::map<std::string, Json>& out) {
    std::string problem;
    auto note = [&](const std::string& why) {
        if (problem.empty()) problem = why;
    };
    const std::string cutOff = "is cut off before its end", broken = "is not valid JSON";
    std::map<std::string, Json> afterDamage;
    bool resumed = false;
    // The text ends as the object does: what was read past the damage stands among the settings,
    // a later value of a key in place of an earlier one.
    auto keepAfterDamage = [&] {
        for (auto& [key, value] : afterDamage) out[key] = std::move(value);
    };
    // Past the damaged place at `from`: reading takes up again at the next setting, or stops.
    // Answers false when there is nothing more to read.
    auto resume = [&](std::size_t from) {
        note(broken);
        const Resumption next = resumeAfter(text, from);
        if (next.closedAValue) afterDamage.clear();
        if (next.at == Resumption::At::setting) {
            at = next.position;
            resumed = true;
            return true;
        }
        if (next.at == Resumption::At::end) keepAfterDamage();
        else note(cutOff);
        return false;
    };
    at = skipBlanks(text, at + 1);
    if (at < text.size() && text[at] == '}') {
        at = skipBlanks(text, at + 1);
        if (at < text.size()) note(broken);
        return problem;
    }
    for (;;) {
        // The key.
        if (at >= text.size()) return note(cutOff), problem;
        if (text[at] != '"') {
            if (resume(at)) continue;
            return problem;
        }
        const std::size_t keyEnd = stringEnd(text, at);
        if (keyEnd == npos) return note(cutOff), problem;
        Json key;
        const auto keyProblem = readValue(text.substr(at, keyEnd - at), key);
        at = skipBlanks(text, keyEnd);
        if (at >= text.size()) return note(cutOff), problem;
        if (text[at] != ':') {
            if (resume(at)) continue;
            return problem;
        }
        at = skipBlanks(text, at + 1);
        if (at >= text.size()) return note(cutOff), problem;

        // Its value.
        const Extent extent = extentOf(text, at);
        if (1 + extent.depth > json::maximumDepth) note(tooDeepProblem());
        if (extent.end == npos) return note(cutOff), problem;
        const std::size_t after = skipBlanks(text, extent.end);
        // A number is whole only where the object's own punctuation follows it: at the end of the
        // text, before padding or a stray byte, it may have lost digits ("4" of "42", cut or
        // damaged after its first digit).
        const bool delimited = after < text.size() && (text[after] == ',' || text[after] == '}');
        const char first = text[at];
        const bool number = first == '-' || (first >= '0' && first <= '9');
        if (keyProblem) {
            note(*keyProblem);
        } else if (1 + extent.depth <= json::maximumDepth && (delimited || !number)) {
            Json value;
            if (auto why = readValue(text.substr(at, extent.end - at), value)) note(*why);
            // Null is no value: the key reads as absent, as when it is missing.
            else if (!value.is_null()) (resumed ? afterDamage : out)[key.get<std::string>()] = std::move(value);
        }
        at = after;

        // What follows it: another setting, or the end of the object and of the text.
        if (at >= text.size()) return note(cutOff), problem;
        if (text[at] == ',') {
            at = skipBlanks(text, at + 1);
            continue;
        }
        if (text[at] == '}' && skipBlanks(text, at + 1) == text.size()) {
            keepAfterDamage();
            return problem;
        }
        // Text after the object's end: the settings were read in step with it. Past a damaged
        // place, the bracket may instead close a value whose opening was damaged.
        if (text[at] == '}' && !resumed) return note(broken), problem;
        if (!resume(at)) return problem;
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
