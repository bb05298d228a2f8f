#pragma once

// What every reader of a file or a text that others can put in place must hold, for any bytes at
// all: nothing is thrown out of it, what it keeps reads back identical once written and read
// again, and it keeps a value only where the bytes held it whole. Each property answers, in
// words, the first thing the bytes break, or nothing when all hold.
//
// One property per reader, checked two ways: by a fuzzer of its own (clang's libFuzzer, built with
// ORVANE_FUZZ), and by the test program beside it, which runs it over the committed seeds and
// fixed mutations of them wherever no fuzzing compiler is installed.

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::fuzz {

using Broken = std::optional<std::string>;

// The settings file (defaults.json), as a launch reads it.
Broken settingsFileHolds(std::string_view bytes);
// A file of desktop settings the program lent (SavedDesktopSettings/*.json).
Broken loansFileHolds(std::string_view bytes);
// The store file (Kestrune.store), as a launch opens and reads it.
Broken storeFileHolds(std::string_view bytes);
// A store file with one of its schema's listings changed, as a flipped bit or a stray edit leaves
// it: its type (a letter's case, a text stored as bytes), its name, its table or its statement.
// The bytes as they were where they hold no schema to change. A fuzzer of bytes alone reaches a
// listing's few bytes in one input of many thousands; this reaches one in every input it makes.
std::string withAListingChanged(std::string_view bytes, std::mt19937& random);
// The line a later start sends over the single-instance socket.
Broken requestLineHolds(std::string_view bytes);
// What Plasma's shell prints of the trays it laid out.
Broken shellTraysHold(std::string_view bytes);

// Bytes as a message shows them: printable ASCII as it is, the rest escaped, and a long text cut.
inline std::string shown(std::string_view bytes, std::size_t limit = 400) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\' || c == '"') out += {'\\', char(c)};
        else if (c >= 0x20 && c < 0x7f) out += char(c);
        else out += "\\x" + std::string{"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    }
    out += '"';
    if (bytes.size() > limit) out += " … (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

// Where a text of `size` bytes is cut to see what its reader keeps of it: everywhere in a short
// text, else at its last bytes and at points spread over it.
inline std::vector<std::size_t> cutsOf(std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut < size; ++cut)
        if (size <= 256 || size - cut <= 16 || cut % (size / 16) == 0) cuts.push_back(cut);
    return cuts;
}

} // namespace orvane::fuzz
