#include "platform/foundation/Paths.h"

#include "support/FsyncWatch.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvane::platform;
namespace fs = std::filesystem;
using orvane::testing::ScopedFsyncWatch;

extern "C" int fsync(int fd) { return orvane::testing::watchedFsync(fd); }

namespace {

// The test program points the user folders at scratch places; these tests look underneath.
class PathsTest : public ::testing::Test {
protected:
    orvane::testing::ScopedDataFolder defaultDataFolder{fs::path()};
    orvane::testing::ScopedConfigFolder defaultConfigFolder{fs::path()};
    orvane::testing::ScopedResourceFolder defaultResourceFolder{fs::path()};
    orvane::testing::ScopedEnvironment environment;
};

} // namespace

TEST_F(PathsTest, UserFoldersFollowXdgVariables) {
    environment.set("HOME", "/home/someone");
    environment.set("XDG_DATA_HOME", "/xdg/data");
    environment.set("XDG_CONFIG_HOME", "/xdg/config");
    environment.set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(paths::applicationSupportDirectory(), fs::path("/xdg/data/Kestrune"));
    EXPECT_EQ(paths::configDirectory(), fs::path("/xdg/config/Kestrune"));
    EXPECT_EQ(paths::runtimeDirectory(), fs::path("/run/user/1000"));

    // Unset, empty or relative values fall back to the defaults under home.
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(paths::applicationSupportDirectory(), fs::path("/home/someone/.local/share/Kestrune"));
    EXPECT_EQ(paths::configDirectory(), fs::path("/home/someone/.config/Kestrune"));
    // Without a runtime folder, a folder of the user's own in the temporary folder, closed to others.
    orvane::testing::TempDirectory shared;
    environment.set("TMPDIR", shared.path().string());
    environment.set("XDG_RUNTIME_DIR", "");
    auto own = shared / ("Kestrune-" + std::to_string(::getuid()));
    EXPECT_EQ(paths::runtimeDirectory(), own);
    struct stat info {};
    ASSERT_EQ(::stat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());

    EXPECT_EQ(paths::setConfigDirectory("/elsewhere"), fs::path()) << "the override it replaces, to put back";
    EXPECT_EQ(paths::configDirectory(), fs::path("/elsewhere"));
}

// Test programs live in <build>/tests, so their resource folder is the build's share/orvane,
// wherever the current folder is.
TEST_F(PathsTest, ResourceFolderSitsBesideTheExecutable) {
    orvane::testing::TempDirectory dir;
    auto previous = fs::current_path();
    fs::current_path(dir.path());
    auto resources = paths::resourceDirectory();
    fs::current_path(previous);
    EXPECT_EQ(resources, orvane::test::resourceDirectory().lexically_normal());
    EXPECT_EQ(paths::resource("assets/a.png"), resources / "assets/a.png");
}

TEST(WriteFileAtomically, ReplacesContentAndCreatesFolders) {
    orvane::testing::TempDirectory dir;
    auto file = dir / "a" / "b" / "state.json";
    ASSERT_TRUE(paths::writeFileAtomically(file, "first"));
    ASSERT_TRUE(paths::writeFileAtomically(file, std::string("second\0", 7)));
    EXPECT_EQ(paths::readFile(file), std::string("second\0", 7));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a" / "b"), fs::directory_iterator()), 1);
    EXPECT_FALSE(paths::readFile(dir / "missing").has_value());
    EXPECT_FALSE(paths::readFile(dir / "a").has_value());  // a folder is not a file
}

// Files another program or the person may put in place: the read never waits, never takes what
// is not a regular file, and never grows without bound.
TEST(ReadRegularFile, RefusesWhatIsNotASmallRegularFileWithoutWaiting) {
    orvane::testing::TempDirectory dir;
    dir.write("small.json", "{}");
    dir.write("big", std::string(2048, 'x'));
    fs::create_symlink(dir / "small.json", dir / "link");
    fs::create_symlink(dir / "absent", dir / "dangling");
    fs::create_symlink(dir / "loop", dir / "loop");
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    using Found = paths::FileReading::Found;
    struct Case {
        const char* name;
        Found found;
        const char* problem;
        paths::Links links = paths::Links::follow;
    };
    const Case cases[] = {
        {"small.json", Found::read, ""},
        {"link", Found::read, ""},
        {"missing", Found::missing, ""},
        {"dangling", Found::refused, "is a link to nothing"},
        {"loop", Found::refused, "is a loop of links"},
        {"zero", Found::refused, "is a device, not a file"},
        {"folder", Found::refused, "is a folder, not a file"},
        {"fifo", Found::refused, "is a named pipe, not a file"},
        {"big", Found::refused, "is larger than 1 KB"},
        {"link", Found::refused, "is a link, which is not followed", paths::Links::refuse},
    };
    for (const Case& c : cases) {
        auto reading = paths::readRegularFile(dir / c.name, 1024, c.links);
        EXPECT_EQ(reading.found, c.found) << c.name;
        EXPECT_EQ(reading.problem, c.problem) << c.name;
        EXPECT_EQ(reading.contents, c.found == Found::read ? "{}" : "") << c.name;
    }
    EXPECT_EQ(paths::readFile(dir / "big", 2048), std::string(2048, 'x'));
    EXPECT_FALSE(paths::readFile(dir / "zero"));
}

TEST(WriteFileAtomically, FailureReportsAndLeavesNoTrace) {
    orvane::testing::TempDirectory dir;
    auto blocker = dir.write("blocker", "a file where a folder should be");
    std::string error;
    EXPECT_FALSE(paths::writeFileAtomically(blocker / "state.json", "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(paths::readFile(blocker), "a file where a folder should be");
}

// A write that fails half-way (here: the file size limit) leaves the old file and no temporary.
TEST(WriteFileAtomically, FailedWriteKeepsTheOldFile) {
    orvane::testing::TempDirectory dir;
    auto file = dir.write("state.json", "old");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool written = paths::writeFileAtomically(file, "much longer than four bytes", &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(paths::readFile(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, UnwritableFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    orvane::testing::TempDirectory dir;
    auto file = dir.write("locked/state.json", "old");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    bool written = paths::writeFileAtomically(file, "new");
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_FALSE(written);
    EXPECT_EQ(paths::readFile(file), "old");
}

TEST(DurableFolders, EachNewFolderIsSyncedInItsParentUpToTheFirstThatExisted) {
    ScopedFsyncWatch watch;
    orvane::testing::TempDirectory dir;
    const fs::path root = fs::canonical(dir.path());
    ASSERT_FALSE(paths::createDirectoriesDurably(root / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    EXPECT_EQ(watch.takeSynced(), (std::vector<fs::path>{root, root / "a", root / "a" / "b"}));
    // There already: nothing to make, nothing to sync.
    ASSERT_FALSE(paths::createDirectoriesDurably(root / "a" / "b" / "c" / ""));
    EXPECT_TRUE(watch.takeSynced().empty());

    ASSERT_FALSE(paths::createDirectoriesDurably(root / "private", 0700));
    EXPECT_EQ(fs::status(root / "private").permissions() & fs::perms::all, fs::perms::owner_all);
    dir.write("file", "a file where a folder should be");
    EXPECT_EQ(paths::createDirectoriesDurably(root / "file"), std::errc::not_a_directory);
    // A parent that cannot be synced: the new folder is not durable, and says so.
    watch.failFolder(root / "a");
    EXPECT_EQ(paths::createDirectoriesDurably(root / "a" / "new"), std::errc::io_error);
}

TEST(WriteFileAtomically, NewFoldersAreDurableAndAFolderThatCannotBeSyncedFailsTheWrite) {
    ScopedFsyncWatch watch;
    orvane::testing::TempDirectory dir;
    const fs::path root = fs::canonical(dir.path());
    const fs::path file = root / "config" / "Kestrune" / "defaults.json";
    ASSERT_TRUE(paths::writeFileAtomically(file, "{}"));
    // The two new folders in their parents, then the rename in its folder.
    EXPECT_EQ(watch.takeSynced(), (std::vector<fs::path>{root, root / "config", file.parent_path()}));

    struct Case {
        const char* name;
        fs::path failing;
        fs::path written;
    };
    const Case cases[] = {
        {"the folder after the rename", file.parent_path(), file},
        {"the parent of a new folder", root, root / "other" / "state.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        watch.failFolder(c.failing);
        std::string error;
        EXPECT_FALSE(paths::writeFileAtomically(c.written, "{\"a\": 1}", &error));
        EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
    }
    watch.failFolder(std::nullopt);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(root / "other" / "state.json"));
}

// A write killed half-way leaves its temporary file; a later start removes those whose writer is
// gone, and nothing else: not a live writer's, not the person's own files of a similar name, not a
// second name of one of their files, not another user's.
TEST(StaleTemporaries, OnlyOursWhoseWriterIsGoneAreRemoved) {
    orvane::testing::TempDirectory dir;
    const std::string own = std::to_string(::getpid());
    // A writer killed in the middle of its write.
    pid_t child = ::fork();
    if (child == 0) {
        orvane::testing::fsyncWatch().killedOnFileSync = true;
        paths::writeFileAtomically(dir / "defaults.json", "{}");
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string gone = std::to_string(child);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(left[0].string().starts_with((dir / ("defaults.json.tmp-" + gone + "-")).string())) << left[0];
    // Well before this process started, and now.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    struct Case {
        std::string name;
        bool removed;
        bool old = false;
    };
    const Case cases[] = {
        {"defaults.json.tmp-" + gone + "-3054211", true},
        {"HotKey.json.tmp-" + gone + "-7", true},
        {"defaults.json.tmp-" + own + "-12", false},         // a write of this process, under way
        {"defaults.json.tmp-" + own + "-13", true, true},    // the number since given to this process
        // The person's own files, whatever their age.
        {"my-notes.txt.tmp-2025-12", false, true},
        {"settings-backup.tmp-20251201", false, true},
        {"defaults.json.tmp-2918273645", false, true},       // no writer named
        {"defaults.json.tmp-" + gone, false, true},
        {"defaults.json.tmp-" + gone + "-1-old", false, true},
        {"defaults.json.tmp-" + gone + "-", false, true},
        {"defaults.json.temp-" + gone + "-1", false, true},
        {"notes.json.tmp-" + gone + "-1", false, true},       // no file written here
        {"old-defaults.json.tmp-" + gone + "-1", false, true},
        {".tmp-" + gone + "-1", false, true},
        {"defaults.json", false, true},
    };
    for (const auto& c : cases) {
        auto file = dir.write(c.name, "{}");
        if (c.old) fs::last_write_time(file, longAgo);
    }
    // Entries of our naming that are no file of ours alone: a folder, a link, a pipe, a second name
    // of the person's file, another user's file.
    std::vector<fs::path> kept;
    auto ours = [&](const std::string& number) { return dir / ("defaults.json.tmp-" + gone + "-" + number); };
    fs::create_directory(kept.emplace_back(ours("101")));
    const fs::path notes = dir.write("my-notes.txt", "the person's notes");
    fs::create_symlink(notes, kept.emplace_back(ours("102")));
    ASSERT_EQ(::mkfifo(kept.emplace_back(ours("103")).c_str(), 0600), 0);
    fs::create_hard_link(notes, kept.emplace_back(ours("104")));
    const fs::path stranger = kept.emplace_back(dir.write("defaults.json.tmp-" + gone + "-105", "another user's"));
    if (::chown(stranger.c_str(), 4321, 4321) != 0) {
        // Only root may give a file away: checked where it can be.
        fs::remove(stranger);
        kept.pop_back();
    }
    auto nested = dir.write("SavedDesktopSettings/HotKey.json.tmp-" + gone + "-1", "{}");

    auto removed = paths::removeStaleTemporaries(dir.path(), {"defaults.json", "HotKey.json"});
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_FALSE(fs::exists(left[0])) << "the killed writer's";
    EXPECT_EQ(removed.size(), 4u);
    for (const auto& path : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    EXPECT_EQ(paths::readFile(notes), "the person's notes");
    EXPECT_EQ(fs::hard_link_count(notes), 2u) << "the second name stays";
    EXPECT_TRUE(fs::exists(nested)) << "only the folder asked for";
    EXPECT_TRUE(paths::removeStaleTemporaries(dir / "missing", {"defaults.json"}).empty());
}

// The temporary files of one process are counted, so that its pid and the count name each write;
// a name an earlier process with this pid left behind is passed over, never written through.
TEST(StaleTemporaries, AWriteNamesItsTemporaryByPidAndCount) {
    orvane::testing::TempDirectory dir;
    // A copy of this process, killed in its write, shows the number this process counts to next.
    auto nextNumber = [&] {
        pid_t child = ::fork();
        if (child == 0) {
            orvane::testing::fsyncWatch().killedOnFileSync = true;
            paths::writeFileAtomically(dir / "probe.json", "{}");
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        const std::string prefix = "probe.json.tmp-" + std::to_string(child) + "-";
        unsigned long long number = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) number = std::stoull(name.substr(prefix.size()));
            if (name.starts_with("probe.json")) fs::remove(entry.path());
        }
        return number;
    };
    const unsigned long long first = nextNumber();
    ASSERT_GT(first, 0u);
    const fs::path file = dir / "defaults.json";
    ASSERT_TRUE(paths::writeFileAtomically(file, "1"));
    const unsigned long long next = nextNumber();
    EXPECT_EQ(next, first + 1);

    // The next names, as if an earlier process of this pid had left them: not written through.
    const std::string prefix = "defaults.json.tmp-" + std::to_string(::getpid()) + "-";
    const fs::path taken = dir.write(prefix + std::to_string(next), "an earlier process's");
    fs::create_symlink(dir / "elsewhere.txt", dir / (prefix + std::to_string(next + 1)));
    ASSERT_TRUE(paths::writeFileAtomically(file, "2"));
    EXPECT_EQ(paths::readFile(file), "2");
    EXPECT_EQ(paths::readFile(taken), "an earlier process's");
    EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
}
