/*
 * Works out where a caret may stand in UTF-8 text and applies edits to a TextEditState using those
 * positions. Pango's per-character attributes are computed afresh on each query, and the stop and
 * word functions search them. The state functions treat anchor and caret as the two ends of a
 * selection, equal when nothing is selected. Deleting first widens an empty selection with a stop
 * or word query, then replaces it with nothing through insert.
 */
#include "platform/ui/detail/TextEditing.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>

namespace orvane::platform::ui::detail::editing {

namespace {

struct Attributes {
    std::vector<std::size_t> offsets;  // byte offset of each character, plus the end
    std::vector<PangoLogAttr> attrs;   // one per offset
};

// Walks by lead bytes, so the text must already be valid UTF-8. "aé" gives offsets 0, 1, 3. Pango
// needs one attribute more than there are characters, which the end offset provides even for empty
// text.
Attributes attributesOf(std::string_view text) {
    Attributes a;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p))
        a.offsets.push_back(static_cast<std::size_t>(p - text.data()));
    a.offsets.push_back(text.size());
    a.attrs.resize(a.offsets.size());
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), a.attrs.data(),
                        static_cast<int>(a.attrs.size()));
    return a;
}

} // namespace

std::vector<std::size_t> caretStops(std::string_view text) {
    Attributes a = attributesOf(text);
    std::vector<std::size_t> stops;
    // Both ends are forced in, and offsets ascend, which the binary searches below depend on.
    for (std::size_t i = 0; i < a.offsets.size(); ++i)
        if (a.attrs[i].is_cursor_position || i == 0 || i + 1 == a.offsets.size()) stops.push_back(a.offsets[i]);
    return stops;
}

std::size_t snap(std::string_view text, std::size_t offset) {
    auto stops = caretStops(text);
    // The first stop past the offset follows the one wanted: with stops 0, 1, 3, offset 2 gives 1
    // and offset 3 stays 3.
    auto it = std::upper_bound(stops.begin(), stops.end(), offset);
    return it == stops.begin() ? 0 : *(it - 1);
}

std::size_t previousStop(std::string_view text, std::size_t offset) {
    auto stops = caretStops(text);
    // lower_bound makes the result strictly smaller, so a caret already on a stop still moves.
    auto it = std::lower_bound(stops.begin(), stops.end(), offset);
    return it == stops.begin() ? 0 : *(it - 1);
}

std::size_t nextStop(std::string_view text, std::size_t offset) {
    auto stops = caretStops(text);
    auto it = std::upper_bound(stops.begin(), stops.end(), offset);
    return it == stops.end() ? text.size() : *it;
}

std::size_t previousWord(std::string_view text, std::size_t offset) {
    Attributes a = attributesOf(text);
    // Inside a word this finds that word's own start: in "ab cd", 4 gives 3 and 3 gives 0.
    for (std::size_t i = a.offsets.size(); i-- > 0;)
        if (a.offsets[i] < offset && a.attrs[i].is_word_start) return a.offsets[i];
    return 0;
}

std::size_t nextWord(std::string_view text, std::size_t offset) {
    Attributes a = attributesOf(text);
    for (std::size_t i = 0; i < a.offsets.size(); ++i)
        if (a.offsets[i] > offset && a.attrs[i].is_word_end) return a.offsets[i];
    return text.size();
}

std::pair<std::size_t, std::size_t> wordAround(std::string_view text, std::size_t offset) {
    Attributes a = attributesOf(text);
    std::size_t start = 0, end = text.size();
    for (std::size_t i = 0; i < a.offsets.size(); ++i) {
        // The last boundary at or before the offset wins. Offset 2 in "ab cd" selects the space,
        // {2, 3}.
        if (a.offsets[i] <= offset && (a.attrs[i].is_word_start || a.attrs[i].is_word_boundary)) start = a.offsets[i];
        if (a.offsets[i] > offset && (a.attrs[i].is_word_end || a.attrs[i].is_word_boundary)) {
            end = a.offsets[i];
            break;
        }
    }
    return {start, std::max(start, end)};
}

std::string sanitized(std::string_view text, bool multiline) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out;
    for (const char* p = valid; *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        // Dropping the carriage return leaves a CRLF pair as one line break.
        if (c == '\r') continue;
        if (c == '\n' || c == '\t') {
            // Tabs become spaces in multiline text too.
            out += multiline && c == '\n' ? '\n' : ' ';
            continue;
        }
        // Control characters and the replacement mark of broken bytes are dropped.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD) continue;
        out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
    g_free(valid);
    return out;
}

void selectAll(TextEditState& s) {
    s.anchor = 0;
    s.caret = s.text.size();
    s.goalX.reset();
}

bool hasSelection(const TextEditState& s) { return s.anchor != s.caret; }

std::pair<std::size_t, std::size_t> selection(const TextEditState& s) { return {std::min(s.anchor, s.caret), std::max(s.anchor, s.caret)}; }

void insert(TextEditState& s, std::string_view text) {
    auto [from, to] = selection(s);
    // Offsets beyond the text are clamped, since replace throws when its start is past the end.
    from = std::min(from, s.text.size());
    to = std::min(to, s.text.size());
    s.text.replace(from, to - from, text);
    // Combining marks join the character before them: the caret lands on the next stop after
    // the inserted bytes.
    s.caret = snap(s.text, from + text.size());
    // Inserting "e" before a two-byte combining accent at 0 leaves stops 0 and 3. Snapping 1 gives
    // 0, so the caret advances to 3.
    if (s.caret < from + text.size()) s.caret = nextStop(s.text, s.caret);
    s.anchor = s.caret;
    s.goalX.reset();
}

void deleteBackward(TextEditState& s, bool word) {
    // At the start of the text the anchor equals the caret, so nothing is removed.
    if (!hasSelection(s)) s.anchor = word ? previousWord(s.text, s.caret) : previousStop(s.text, s.caret);
    insert(s, "");
}

void deleteForward(TextEditState& s, bool word) {
    if (!hasSelection(s)) s.anchor = word ? nextWord(s.text, s.caret) : nextStop(s.text, s.caret);
    insert(s, "");
}

void moveTo(TextEditState& s, std::size_t offset, bool extend) {
    // Clamped but not snapped: the caller passes an offset that is already a stop.
    s.caret = std::min(offset, s.text.size());
    if (!extend) s.anchor = s.caret;
    s.goalX.reset();
}

} // namespace orvane::platform::ui::detail::editing
