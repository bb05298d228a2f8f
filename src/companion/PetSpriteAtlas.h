#pragma once

// One skin of the companion: its manifest and the whole decoded sprite sheet, 8 columns by 11
// rows of 192 × 208 pixel cells (row 0 at the top). Loading either gives the atlas or throws a
// PetSpriteAtlasError; nothing here is ever shown to the user.

#include "companion/PetSpriteAtlasError.h"
#include "companion/PetSpriteManifest.h"
#include "platform/scene/Texture.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

struct PetSpriteAtlas {
    static constexpr int sheetWidth = 1536;
    static constexpr int sheetHeight = 2288;
    static constexpr int cellWidth = 192;
    static constexpr int cellHeight = 208;
    static constexpr int columns = 8;
    static constexpr int rows = 11;

    PetSpriteManifest manifest;
    // The decoded sheet, shared by every view that draws the companion.
    platform::scene::TexturePtr cgImage;

    // Reads the manifest at `manifestURL` and the sheet it names beside it (or `spritesheetURL`
    // when given). The manifest's sheet path must stay inside the manifest's folder, also once
    // its links are followed, and only a regular file is read, so a manifest cannot make the
    // program read elsewhere or wait on a pipe or a device.
    static PetSpriteAtlas load(const std::filesystem::path& manifestURL,
                               const std::optional<std::filesystem::path>& spritesheetURL = std::nullopt);

    // The cell at `row` (0…10) and `column` (0…7), 192 × 208, sharing the sheet's pixels; throws
    // `cellOutsideAtlas` otherwise.
    platform::scene::TexturePtr cellImage(std::int64_t row, std::int64_t column) const;
};

// The first of R/path, R/Kestrune/path and R/<last component of path> that is a file, where R is
// the resource folder; none when the folder or every candidate is missing.
std::optional<std::filesystem::path> petResourceURL(const std::string& path);

} // namespace orvane
