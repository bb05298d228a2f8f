#pragma once

#include "art/Canvas.h"

#include <string>
#include <vector>

namespace orvane::art {

// The companion's sprite sheets: 8 columns × 11 rows of 192 × 208 cells.
constexpr int petCellWidth = 192, petCellHeight = 208, petColumns = 8, petRowCount = 11;

// Where each animation lives on the sheet: row and number of frames (columns from 0).
struct PetRow {
    int row;
    int frames;
    const char* name;
};
const std::vector<PetRow>& petAnimationRows();

Canvas paintPetSheet(bool halloween);
// The manifest's JSON text for a skin.
std::string petManifest(bool halloween);

} // namespace orvane::art
