/*
 * Maps a point to a caret byte offset, and a byte range to painted bands, both on the Pango layout
 * that the shared TextEngine returns for the request. Offsets are UTF-8 bytes; Pango's own units
 * are PANGO_SCALE to one layout unit, so points are multiplied on the way in and extents divided
 * on the way out.
 */
#include "platform/ui/detail/TextGeometry.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/detail/TextEditing.h"
#include "platform/ui/detail/TextEngine.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui::detail {

std::size_t caretIndexAt(const TextLayoutRequest& request, const std::string& text, Point p) {
    PangoLayout* layout = TextEngine::shared().layout(request);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, static_cast<int>(std::lround(p.x * PANGO_SCALE)), static_cast<int>(std::lround(p.y * PANGO_SCALE)), &index,
                             &trailing);
    std::size_t at = std::min(static_cast<std::size_t>(std::max(0, index)), text.size());
    // `trailing` counts characters, not bytes, so each step crosses one whole UTF-8 sequence:
    // index 3 on a two-byte letter with trailing 1 gives 5.
    for (int i = 0; i < trailing && at < text.size(); ++i) at = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - text.data());
    std::size_t snapped = editing::snap(text, at);
    // Past the middle of a cluster the caret goes after it.
    return snapped < at ? editing::nextStop(text, snapped) : snapped;
}

void fillSelection(DrawContext& context, const TextLayoutRequest& request, Point layoutOrigin, std::size_t from, std::size_t to,
                   bool markBreaks, const Color& fill, ColorScheme scheme, const Rect& clip) {
    PangoLayout* layout = TextEngine::shared().layout(request);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int start = std::max(static_cast<int>(from), line->start_index);
        int end = std::min(static_cast<int>(to), line->start_index + line->length);
        bool coversBreak = markBreaks && static_cast<int>(to) > line->start_index + line->length;
        // For a line of bytes 0 to 5, a selection of 2 to 8 gives start 2, end 5 and a covered
        // break. An empty line has start == end and is kept only for its break. `continue` still
        // runs the loop condition, so the iterator moves on.
        if (start > end || (start == end && !coversBreak)) continue;
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(iter, nullptr, &extents);
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
        for (int i = 0; i < count; ++i) {
            double x0 = static_cast<double>(ranges[2 * i]) / PANGO_SCALE, x1 = static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
            // Only the last range is widened, so a line split into several ranges by mixed text
            // direction shows the break once.
            if (coversBreak && i + 1 == count) x1 += 4;
            Path band;
            band.addRect(Rect(layoutOrigin.x + x0, layoutOrigin.y + static_cast<double>(extents.y) / PANGO_SCALE, std::max(0.0, x1 - x0),
                              static_cast<double>(extents.height) / PANGO_SCALE));
            context.fill(band, fill, scheme, clip);
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

} // namespace orvane::platform::ui::detail
