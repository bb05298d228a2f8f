// The text of labels and fields as clients read it, and fields edited through their binding.
// Offsets count characters, as the protocol does; any outside the text is answered with an error.

#include "platform/atspi/AccessibleTree.h"

#include "platform/atspi/AnswerHelpers.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/nodes/TextFieldNode.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::atspi {

using namespace answers;

namespace text_detail {

// The stretch of `text` around `offset` for a granularity (character, word, sentence, line,
// paragraph): characters and words on their own, the rest as the whole text (our texts are one
// line or one paragraph).
std::pair<glong, glong> stretch(const std::string& text, glong offset, std::uint32_t granularity) {
    glong count = characterCount(text);
    if (granularity == 0) return {offset, std::min(offset + 1, count)};
    if (granularity != 1) return {0, count};
    auto isSpace = [&](glong i) { return g_unichar_isspace(g_utf8_get_char(text.c_str() + byteOffset(text, i))); };
    glong from = offset, to = offset;
    while (from > 0 && !isSpace(from - 1)) --from;
    while (to < count && !isSpace(to)) ++to;
    return {from, to};
}

} // namespace text_detail

using namespace text_detail;

// --- Text

Answer AccessibleTree::text(Object& o, const Call& call) {
    const std::string t = textOf(o);
    const glong count = characterCount(t);
    const std::string& m = call.method;
    auto* field = fieldOf(o);
    const ui::detail::TextEditState* edit = field && field->isEditing() ? field->editState() : nullptr;
    if (m == "GetText") {
        gint32 from = 0, to = 0;
        g_variant_get(call.parameters, "(ii)", &from, &to);
        if (to == -1) to = static_cast<gint32>(count);
        if (from < 0 || from > count || to < from || to > count) return badOffset();
        return value(g_variant_new("(s)", characters(t, from, to).c_str()));
    }
    if (m == "SetCaretOffset") {
        gint32 offset = 0;
        g_variant_get(call.parameters, "(i)", &offset);
        if (offset < 0 || offset > count) return badOffset();
        return boolean(false);
    }
    if (m == "GetCharacterAtOffset") {
        gint32 offset = 0;
        g_variant_get(call.parameters, "(i)", &offset);
        if (offset < 0 || offset >= count) return badOffset();
        return value(g_variant_new("(i)", static_cast<gint32>(g_utf8_get_char(t.c_str() + byteOffset(t, offset)))));
    }
    if (m == "GetStringAtOffset" || m == "GetTextAtOffset") {
        gint32 offset = 0;
        std::uint32_t granularity = 0;
        g_variant_get(call.parameters, "(iu)", &offset, &granularity);
        if (offset < 0 || offset > count) return badOffset();
        if (granularity > 6) return Answer::error(invalidArgs, "Unknown granularity");
        // The older boundaries: 0 character, 1–2 word, 3–4 sentence, 5–6 line.
        std::uint32_t g = m == "GetStringAtOffset" ? granularity : granularity == 0 ? 0 : granularity <= 2 ? 1 : 3;
        auto [from, to] = stretch(t, offset, g);
        return value(g_variant_new("(sii)", characters(t, from, to).c_str(), static_cast<gint32>(from), static_cast<gint32>(to)));
    }
    if (m == "GetAttributeRun" || m == "GetAttributes") {
        gint32 offset = 0;
        if (m == "GetAttributeRun") {
            gboolean includeDefaults = FALSE;
            g_variant_get(call.parameters, "(ib)", &offset, &includeDefaults);
        } else {
            g_variant_get(call.parameters, "(i)", &offset);
        }
        if (offset < 0 || offset > count) return badOffset();
        return value(g_variant_new("(@a{ss}ii)", emptyAttributes(), 0, static_cast<gint32>(count)));
    }
    if (m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") return value(g_variant_new("(@a{ss})", emptyAttributes()));
    if (m == "GetNSelections") return value(g_variant_new("(i)", edit && edit->caret != edit->anchor ? 1 : 0));
    if (m == "GetSelection") {
        gint32 index = 0;
        g_variant_get(call.parameters, "(i)", &index);
        if (!edit || edit->caret == edit->anchor || index != 0) return Answer::error(invalidArgs, "No selection at index " + std::to_string(index));
        auto from = characterOffset(edit->text, std::min(edit->caret, edit->anchor)), to = characterOffset(edit->text, std::max(edit->caret, edit->anchor));
        return value(g_variant_new("(ii)", static_cast<gint32>(from), static_cast<gint32>(to)));
    }
    if (m == "GetCharacterExtents") {
        gint32 offset = 0;
        std::uint32_t c = 0;
        g_variant_get(call.parameters, "(iu)", &offset, &c);
        if (offset < 0 || offset >= std::max<glong>(count, 1)) return badOffset();
        // The element's extents: we do not place single characters for clients.
        ui::Rect r = extentsOf(o).value_or(ui::Rect{});
        return value(g_variant_new("(iiii)", static_cast<gint32>(std::lround(r.x)), static_cast<gint32>(std::lround(r.y)),
                                   static_cast<gint32>(std::lround(r.width)), static_cast<gint32>(std::lround(r.height))));
    }
    if (m == "GetOffsetAtPoint") return value(g_variant_new("(i)", -1));
    return Answer::error(unknownMethod, "No such method");
}

// --- EditableText

bool AccessibleTree::replaceText(Object& o, const std::string& replacement) {
    auto* field = fieldOf(o);
    if (!field || !o.graph || !field->replaceText(*o.graph, replacement)) return false;
    windowsStale_ = true;
    return true;
}

Answer AccessibleTree::editableText(Object& o, const Call& call) {
    const std::string t = textOf(o);
    const glong count = characterCount(t);
    const std::string& m = call.method;
    if (m == "SetTextContents") {
        const gchar* s = nullptr;
        g_variant_get(call.parameters, "(&s)", &s);
        return boolean(replaceText(o, s));
    }
    if (m == "InsertText") {
        gint32 position = 0, length = 0;
        const gchar* s = nullptr;
        g_variant_get(call.parameters, "(i&si)", &position, &s, &length);
        if (position < 0 || position > count) return badOffset();
        std::string inserted = s;
        if (length >= 0 && length < characterCount(inserted)) inserted = characters(inserted, 0, length);
        return boolean(replaceText(o, characters(t, 0, position) + inserted + characters(t, position, count)));
    }
    gint32 from = 0, to = 0;
    if (m == "PasteText") {
        g_variant_get(call.parameters, "(i)", &from);
        if (from < 0 || from > count) return badOffset();
        return boolean(false);
    }
    g_variant_get(call.parameters, "(ii)", &from, &to);
    if (to == -1) to = static_cast<gint32>(count);
    if (from < 0 || from > count || to < from || to > count) return badOffset();
    if (m == "CopyText" || m == "CutText") {
        if (o.graph) o.graph->clipboard().setText(characters(t, from, to));
        if (m == "CopyText") return value(g_variant_new("()"));
    }
    if (m == "CutText" || m == "DeleteText") return boolean(replaceText(o, characters(t, 0, from) + characters(t, to, count)));
    return Answer::error(unknownMethod, "No such method");
}

} // namespace orvane::platform::atspi
