/*
 * Locates the built resources, reads files whole and takes a PNG's size from its header without
 * decoding the picture.
 */
#include "ArtFiles.h"
#include "support/TestPaths.h"

#include <fstream>
#include <sstream>

namespace orvane::testing {

std::filesystem::path builtResources() { return orvane::test::resourceDirectory(); }

std::optional<std::string> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<PngSize> pngSize(const std::filesystem::path& file) {
    auto bytes = readBytes(file);
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    // The size check comes first, as be32 reads up to byte 23: 8 signature bytes, a 4-byte length,
    // "IHDR", then width at 16 and height at 20. Big-endian 00 00 06 00 gives 1536.
    if (!bytes || bytes->size() < 24 || bytes->compare(0, 8, signature) != 0 || bytes->compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto be32 = [&](size_t at) {
        return static_cast<int>((static_cast<unsigned char>((*bytes)[at]) << 24) | (static_cast<unsigned char>((*bytes)[at + 1]) << 16) |
                                (static_cast<unsigned char>((*bytes)[at + 2]) << 8) | static_cast<unsigned char>((*bytes)[at + 3]));
    };
    return PngSize{be32(16), be32(20)};
}

} // namespace orvane::testing
