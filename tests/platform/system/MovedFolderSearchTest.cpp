/*
 * Checks that a bookmarked folder can be found again after it has moved. Each test bookmarks a
 * real folder in a temporary directory, then moves or deletes it, and asks where to search or
 * where it is now.
 */
#include "platform/system/FolderBookmark.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvane::platform;
namespace fs = std::filesystem;

namespace {
struct MovedFolder : ::testing::Test {
    orvane::testing::TempDirectory temp;

    // Creates the folder first, so the bookmark is taken from one that exists.
    std::string bookmarkOf(const fs::path& relative) {
        fs::create_directories(temp / relative);
        return makeFolderBookmark(temp / relative);
    }
    // The default depth of 4 just reaches x/y/z/Notes.
    MovedFolderSearch within(int depth = 4, std::size_t limit = 1000) { return {{temp.path()}, depth, limit}; }
};
} // namespace

TEST_F(MovedFolder, RootsAreTheSurvivingAncestorsNearestFirstThenHome) {
    std::string bookmark = bookmarkOf("a/b/c/Notes");
    fs::remove_all(temp / "a/b");
    // The trailing slash is deliberate: as paths "home/" and "home" differ, and the root is
    // expected without it.
    auto search = movedFolderSearch(bookmark, temp / "home/");
    // A minimum, since ancestors of the temporary directory may be listed too.
    ASSERT_GE(search.roots.size(), 2u);
    EXPECT_EQ(search.roots.front(), temp / "a");   // a/b/c and a/b are gone
    EXPECT_EQ(search.roots.back(), temp / "home");
    for (const auto& root : search.roots) EXPECT_NE(root, fs::path("/"));
    EXPECT_TRUE(movedFolderSearch("not a bookmark", temp.path()).roots.empty());
}

TEST_F(MovedFolder, FoundByItsIdentityWithinTheLimits) {
    std::string bookmark = bookmarkOf("Projects/Notes");
    fs::create_directories(temp / "x/y/z");
    // A rename keeps the folder's identity and frees its old path for the link.
    fs::rename(temp / "Projects/Notes", temp / "x/y/z/Notes");
    // A link to the folder is not the folder, and a folder of the same name is not it either.
    fs::create_directory_symlink(temp / "x/y/z/Notes", temp / "Projects/Notes");
    fs::create_directories(temp / "Projects/Other/Notes");

    EXPECT_EQ(findMovedFolder(bookmark, within()), temp / "x/y/z/Notes");
    EXPECT_TRUE(bookmarkIdentifies(bookmark, temp / "x/y/z/Notes"));
    EXPECT_FALSE(bookmarkIdentifies(bookmark, temp / "Projects/Other/Notes"));
    EXPECT_EQ(findMovedFolder(bookmark, within(3)), std::nullopt);      // four levels down
    EXPECT_EQ(findMovedFolder(bookmark, within(4, 3)), std::nullopt);   // the entries run out first
    EXPECT_EQ(findMovedFolder("not a bookmark", within()), std::nullopt);

    // Hidden folders are not entered.
    fs::create_directories(temp / ".hidden");
    // Only two levels down, so depth cannot be why it is missed.
    fs::rename(temp / "x/y/z/Notes", temp / ".hidden/Notes");
    EXPECT_EQ(findMovedFolder(bookmark, within()), std::nullopt);
}
