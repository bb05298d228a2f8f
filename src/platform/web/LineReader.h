#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::web {

// Splits a byte stream into lines, as the web-view process and the program speak to each other:
// one line per message. A line longer than the cap is dropped whole, so one oversized message
// never costs more memory than the cap nor garbles the lines after it.
class LineReader {
public:
    explicit LineReader(std::size_t maximumLine) : maximum_(maximumLine) {}

    // The lines that `bytes` complete, without their newline, in order.
    std::vector<std::string> append(std::string_view bytes);

private:
    std::size_t maximum_;
    std::string partial_;
    bool dropping_ = false;
};

} // namespace orvane::platform::web
