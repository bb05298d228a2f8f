#include "ArtFiles.h"
#include "support/TempDirectory.h"

#include "art/AssetCatalog.h"
#include "art/Generator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane::testing {
namespace {

// Painting again, on several threads and in another order, gives the build's bytes exactly:
// nothing depends on time, scheduling or hash order.
TEST(ArtGenerator, PaintsTheSameBytesAsTheBuildDid) {
    TempDirectory out;
    std::vector<const art::Asset*> all;
    for (const auto& asset : art::assetCatalog()) all.push_back(&asset);
    std::reverse(all.begin(), all.end());
    art::GenerationReport report = art::generateAssets(out.path(), all, 4);
    EXPECT_EQ(report.written, static_cast<int>(all.size()));
    for (const art::Asset* asset : all) {
        auto painted = readBytes(out / asset->path), built = readBytes(builtResources() / asset->path);
        ASSERT_TRUE(painted && built) << asset->path;
        EXPECT_TRUE(*painted == *built) << asset->path;
    }
    // A second run into the same folder finds nothing to change.
    report = art::generateAssets(out.path(), all, 4);
    EXPECT_EQ(report.written, 0);
    EXPECT_EQ(report.unchanged, static_cast<int>(all.size()));
}

} // namespace
} // namespace orvane::testing
