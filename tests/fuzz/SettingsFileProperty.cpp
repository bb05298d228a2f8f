#include "ReaderProperties.h"

#include "platform/foundation/DefaultsText.h"

#include <algorithm>

namespace orvane::fuzz {

namespace {

using platform::DefaultsText;
namespace json = platform::json;

bool sameValues(const std::map<std::string, Json>& a, const std::map<std::string, Json>& b) {
    if (a.size() != b.size()) return false;
    for (auto at = a.begin(), bt = b.begin(); at != a.end(); ++at, ++bt)
        // By text: JSON equality holds 1 and 1.0 equal, which read otherwise.
        if (at->first != bt->first || json::dump(at->second) != json::dump(bt->second)) return false;
    return true;
}

// Every setting of a text that is one whole settings object (JSON, no deeper than the settings
// may nest), in the order the text holds them, duplicates and nulls too; none for any other text.
// Read by the JSON library as a whole, apart from the reader under test.
std::optional<std::vector<std::pair<std::string, Json>>> wholeSettings(std::string_view text) {
    if (json::tooDeepAt(text) != std::string_view::npos) return std::nullopt;
    // The library takes a NUL for the end of the text: a file whose end a crash filled with zeros
    // would be whole to it.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::pair<std::string, Json>> settings;
    std::string key;
    bool isObject = false;
    try {
        using Event = Json::parse_event_t;
        const Json root = Json::parse(text.begin(), text.end(), [&](int depth, Event event, Json& parsed) {
            if (depth == 0 && event == Event::object_start) isObject = true;
            if (depth != 1) return true;
            if (event == Event::key) key = parsed.get<std::string>();
            else if (event == Event::value || event == Event::object_end || event == Event::array_end) settings.emplace_back(key, parsed);
            return true;
        });
        isObject = isObject && root.is_object();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    if (!isObject) return std::nullopt;
    return settings;
}

// What a launch must keep of a whole settings object: each key's last value, nulls being no value.
std::map<std::string, Json> kept(const std::vector<std::pair<std::string, Json>>& settings) {
    std::map<std::string, Json> out;
    for (const auto& [key, value] : settings)
        if (!value.is_null()) out[key] = value;
    return out;
}

// The properties that hold for any text on its own.
Broken holdsAlone(const std::string& text, const DefaultsText& read) {
    // What was kept is what the next launch reads, once written.
    const std::string written = DefaultsText::write(read.values);
    const DefaultsText again = DefaultsText::read(written);
    if (!again.problem.empty()) return "what was kept, once written, reads as a file that " + again.problem + ": " + shown(written);
    if (!sameValues(again.values, read.values)) return "what was kept reads back otherwise once written: " + shown(written);
    if (DefaultsText::write(again.values) != written) return "what was kept is written otherwise the second time";
    // A text found whole is a whole settings object, and all of it is kept; any other is said.
    auto whole = wholeSettings(text);
    if (read.problem.empty() && !whole) return "a text that is no whole settings object was read without a word";
    if (whole && !read.problem.empty()) return "a whole settings object was read as one that " + read.problem;
    if (whole && !sameValues(read.values, kept(*whole))) return "a whole settings object was not kept as it stands";
    return std::nullopt;
}

} // namespace

Broken settingsFileHolds(std::string_view bytes) {
    const std::string text(bytes);
    const DefaultsText read = DefaultsText::read(text);
    if (auto broken = holdsAlone(text, read)) return broken;
    // A whole file cut anywhere, as a write that never finished or a disk that lost its end, and
    // padded as an editor or a crash leaves it: what is kept of it, the file held whole, and the
    // cut is said.
    auto whole = wholeSettings(text);
    if (!whole) return std::nullopt;
    // One padding at each cut, each in turn, besides the bare cut: every padding meets every kind
    // of place over the inputs, at twice the cost of the cuts rather than five times.
    static const std::string paddings[] = {"\n", " ", "\t", std::string(4, '\0')};
    for (std::size_t cut : cutsOf(text.size())) {
        for (const std::string& padding : {std::string(), paddings[cut % std::size(paddings)]}) {
            const std::string part = text.substr(0, cut) + padding;
            const std::string where = "cut after " + std::to_string(cut) + " bytes" + (padding.empty() ? "" : " and padded") + ", ";
            const DefaultsText partRead = DefaultsText::read(part);
            if (auto broken = holdsAlone(part, partRead)) return where + *broken;
            for (const auto& entry : partRead.values) {
                const std::string& key = entry.first;
                const Json& value = entry.second;
                const bool held = std::any_of(whole->begin(), whole->end(), [&](const auto& setting) {
                    return setting.first == key && json::dump(setting.second) == json::dump(value);
                });
                if (!held) return where + "it kept " + shown(key) + " as " + shown(json::dump(value)) + ", which the whole file does not hold";
            }
        }
    }
    return std::nullopt;
}

} // namespace orvane::fuzz
