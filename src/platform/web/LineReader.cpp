/*
 * Keeps an unfinished line between calls and, once it passes the cap, discards its bytes up to the
 * next newline.
 */
#include "platform/web/LineReader.h"

namespace orvane::platform::web {

std::vector<std::string> LineReader::append(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view piece = bytes.substr(0, end);
        if (!dropping_) {
            // With a cap of 4, "ab" followed by "cde\nx\n" makes 2 + 3 = 5, so just "x" comes out.
            if (partial_.size() + piece.size() > maximum_) {
                dropping_ = true;
                partial_.clear();
                partial_.shrink_to_fit();
            } else {
                partial_.append(piece);
            }
        }
        if (end == std::string_view::npos) break;
        if (!dropping_) lines.push_back(std::move(partial_));
        partial_.clear();
        dropping_ = false;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace orvane::platform::web
