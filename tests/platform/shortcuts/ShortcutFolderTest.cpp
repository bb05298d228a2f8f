// The shortcuts folder as the program writes it: durable from its first use.

#include "platform/shortcuts/ShortcutFolder.h"
#include "support/FsyncWatch.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace orvane::platform::shortcuts;
namespace fs = std::filesystem;
using orvane::testing::ScopedFsyncWatch;

extern "C" int fsync(int fd) { return orvane::testing::watchedFsync(fd); }

TEST(ShortcutFolder, ANewFolderAndEachAddedDocumentAreDurable) {
    ScopedFsyncWatch watch;
    orvane::testing::TempDirectory dir;
    const fs::path root = fs::canonical(dir.path());
    const fs::path folder = root / "Kestrune" / "Shortcuts";
    auto document = dir.write("ORVANE Focus.shortcut", R"({"format": "orvane-shortcut", "action": "doNotDisturb"})");

    std::string error;
    ASSERT_TRUE(addShortcutDocument(document, folder, &error)) << error;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Both new folders in their parents, then the document's rename in its folder.
    EXPECT_EQ(watch.takeSynced(), (std::vector<fs::path>{root, root / "Kestrune", folder}));
    ASSERT_TRUE(findShortcut(folder, "ORVANE Focus"));

    // A folder that cannot be synced after the rename: the copy is not known to last.
    watch.failFolder(folder);
    EXPECT_FALSE(addShortcutDocument(document, folder, &error));
    EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
    // And a new folder whose parent cannot be synced is no folder to use.
    watch.failFolder(root);
    EXPECT_FALSE(ensureShortcutsDirectory(root / "Other", &error));
    EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
}
