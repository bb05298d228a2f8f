#include "companion/PetSpriteAtlas.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"

#include <cstring>

namespace orvane {

namespace {

namespace fs = std::filesystem;

// Far above anything the program ships; a bigger file is damage, not a sheet.
constexpr std::size_t maximumManifestBytes = 1u << 20;
constexpr std::size_t maximumSheetBytes = 64u << 20;

// A sheet path as a manifest may name it: relative, without "..", so it stays in its folder.
bool staysInsideFolder(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    fs::path p(text);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// The sheet a manifest in `folder` names, with every link on the way resolved; none when it is
// missing or, through a link to a file or a folder, lies outside `folder`.
std::optional<fs::path> sheetInsideFolder(const fs::path& folder, const std::string& text) {
    if (!staysInsideFolder(text)) return std::nullopt;
    std::error_code error;
    const fs::path root = fs::canonical(folder.empty() ? fs::path(".") : folder, error);
    if (error) return std::nullopt;
    fs::path sheet = fs::canonical(root / text, error);
    if (error) return std::nullopt;
    const fs::path inside = sheet.lexically_relative(root);
    if (inside.empty() || *inside.begin() == ".." || inside == ".") return std::nullopt;
    return sheet;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The pixel size a PNG's header declares, read before anything is decoded.
std::optional<std::pair<std::int64_t, std::int64_t>> pngSize(const std::string& bytes) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    return std::pair<std::int64_t, std::int64_t>{bigEndian(bytes, 16), bigEndian(bytes, 20)};
}

} // namespace

PetSpriteAtlas PetSpriteAtlas::load(const fs::path& manifestURL, const std::optional<fs::path>& spritesheetURL) {
    // Neither file may make the program wait (a pipe, a device) or hold more than a sheet can.
    auto text = platform::paths::readFile(manifestURL, maximumManifestBytes);
    if (!text) throw PetSpriteAtlasError::missingManifest();
    PetSpriteManifest manifest;
    try {
        manifest = PetSpriteManifest::fromJSON(platform::json::parse(*text));
    } catch (const platform::json::DecodingError&) {
        throw PetSpriteAtlasError::invalidManifest();
    }
    if (manifest.spriteVersionNumber != 2) throw PetSpriteAtlasError::unsupportedSpriteVersion(manifest.spriteVersionNumber);

    fs::path sheetURL;
    if (spritesheetURL) {
        sheetURL = *spritesheetURL;
    } else {
        auto inside = sheetInsideFolder(manifestURL.parent_path(), manifest.spritesheetPath);
        if (!inside) throw PetSpriteAtlasError::missingSpritesheet();
        sheetURL = std::move(*inside);
    }
    auto sheet = platform::paths::readRegularFile(sheetURL, maximumSheetBytes);
    if (sheet.found == platform::paths::FileReading::Found::missing) throw PetSpriteAtlasError::missingSpritesheet();
    if (!sheet.wasRead()) throw PetSpriteAtlasError::unreadableSpritesheet();
    const std::string& bytes = sheet.contents;
    auto size = pngSize(bytes);
    if (!size) throw PetSpriteAtlasError::unreadableSpritesheet();
    if (size->first != sheetWidth || size->second != sheetHeight)
        throw PetSpriteAtlasError::invalidAtlasSize(size->first, size->second);
    auto image = platform::scene::Texture::fromPNGData(bytes);
    if (!image) throw PetSpriteAtlasError::unreadableSpritesheet();
    if (image->pixelWidth() != sheetWidth || image->pixelHeight() != sheetHeight)
        throw PetSpriteAtlasError::invalidAtlasSize(image->pixelWidth(), image->pixelHeight());
    return PetSpriteAtlas{std::move(manifest), std::move(image)};
}

platform::scene::TexturePtr PetSpriteAtlas::cellImage(std::int64_t row, std::int64_t column) const {
    if (static_cast<std::uint64_t>(row) >= static_cast<std::uint64_t>(rows) ||
        static_cast<std::uint64_t>(column) >= static_cast<std::uint64_t>(columns) || !cgImage)
        throw PetSpriteAtlasError::cellOutsideAtlas(row, column);
    auto cell = cgImage->cropped(platform::scene::Rect(double(column * cellWidth), double(row * cellHeight), cellWidth, cellHeight));
    if (!cell) throw PetSpriteAtlasError::cellOutsideAtlas(row, column);
    return cell;
}

std::optional<fs::path> petResourceURL(const std::string& path) {
    fs::path root = platform::paths::resourceDirectory();
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return std::nullopt;
    fs::path relative(path);
    for (const fs::path& candidate : {root / relative, root / "Kestrune" / relative, root / relative.filename()})
        if (fs::is_regular_file(candidate, ec)) return candidate;
    return std::nullopt;
}

} // namespace orvane
