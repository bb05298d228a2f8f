#include "model/projects/FocusProject.h"
#include "model/projects/ProjectFolderAccessError.h"
#include "model/projects/ProjectFolderStatus.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/system/FolderBookmark.h"
#include "session/SystemProjectFolderAccess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace orvane;
namespace fs = std::filesystem;

namespace {
class ProjectFolderAccess : public ::testing::Test {
protected:
    orvane::testing::TempDirectory temp;
    platform::ScriptedFolderChooser chooser;
    platform::FakeProcessRunner processes;
    // Counts starts and stops, so a test can see that access taken during a refresh or an open was
    // given back: balance() is then 0.
    platform::CountingFolderAccessScope scope;
    platform::ManualRunLoop loop;
    // Searches for moved folders wait here until the test runs them, as another thread would.
    std::vector<std::function<void()>> searches;
    // Built from the members above, so they must stay declared before it. Members are destroyed in
    // reverse order, which lets this object go while the ones it was given still exist.
    SystemProjectFolderAccess access{chooser, processes, scope, loop,
                                     [this](std::function<void()> work) { searches.push_back(std::move(work)); }};
    int found = 0;

    ProjectFolderAccess() {
        // Only the test's own folder is searched, never the home folder of whoever runs it.
        access.searchFor = [this](std::string_view) { return platform::MovedFolderSearch{{temp.path()}, 4, 1000}; };
        access.onFolderFound = [this] { ++found; };
    }

    // Runs every waiting search on this thread, then lets the loop hand its results over.
    void finishSearches() {
        // The queue is emptied before the work runs, so a search that queued another one would not
        // change the vector being walked. clear() gives the moved-from vector a known state.
        auto waiting = std::move(searches);
        searches.clear();
        for (auto& work : waiting) work();
        loop.runUntilIdle();
    }

    // Succeeds when the folder is already there, so a loop may ask for the same name again.
    fs::path folder(const std::string& name) {
        fs::create_directories(temp / name);
        return temp / name;
    }

    // Returns the code of the expected error. An exception of another type is not caught here and
    // fails the test by itself.
    template <class F> ProjectFolderAccessError::Code errorOf(F&& operation) {
        try {
            operation();
        } catch (const ProjectFolderAccessError& e) {
            return e.code();
        }
        // The return value below is only there to give the function a result. The failure recorded
        // here stands even when the caller happens to expect couldNotOpen.
        ADD_FAILURE() << "no ProjectFolderAccessError";
        return ProjectFolderAccessError::couldNotOpen;
    }
};
} // namespace

TEST_F(ProjectFolderAccess, ChooserAsksWithTheProgramsTextsAndCancelGivesNothing) {
    // Collects the answers in order, with nullopt for a cancelled choice, so a missing or doubled
    // callback shows in the size.
    std::vector<std::optional<fs::path>> answers;
    auto answer = [&](std::optional<fs::path> chosen) { answers.push_back(std::move(chosen)); };
    access.chooseFolder(0, answer);
    EXPECT_EQ(answers, std::vector<std::optional<fs::path>>{std::nullopt});
    ASSERT_EQ(chooser.requests.size(), 1u);
    const auto& request = chooser.requests[0];
    EXPECT_EQ(request.title, "Choose Project Folder");
    EXPECT_EQ(request.message, "Choose the folder to link with this project.");
    EXPECT_EQ(request.prompt, "Choose Folder");
    EXPECT_TRUE(request.canChooseDirectories && request.canCreateDirectories && request.resolvesAliases);
    EXPECT_FALSE(request.canChooseFiles || request.allowsMultipleSelection);
    EXPECT_EQ(request.parentWindow, 0u);

    // Asked from a window, the chooser belongs to it.
    chooser.answer = folder("Notes");
    access.chooseFolder(0x3a00007, answer);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], temp / "Notes");
    EXPECT_EQ(chooser.requests.back().parentWindow, 0x3a00007u);
}

TEST_F(ProjectFolderAccess, LinkingNeedsAnExistingFolder) {
    // An existing file and a path that does not exist give the same code when linking; unavailable
    // is what resolving a link reports.
    fs::path file = temp.write("notes.txt", "hello");
    EXPECT_EQ(errorOf([&] { SystemProjectFolderAccess::makeLink(file); }), ProjectFolderAccessError::notDirectory);
    EXPECT_EQ(errorOf([&] { SystemProjectFolderAccess::makeLink(temp / "missing"); }), ProjectFolderAccessError::notDirectory);
}

TEST(ProjectFolderAccessError, DescriptionsNameTheDesktopsPlaces) {
    using E = ProjectFolderAccessError;
    EXPECT_EQ(E(E::notDirectory).description(), "The selected item is not a folder.");
    EXPECT_EQ(E(E::unavailable).description(), "The linked folder is not available.");
    EXPECT_EQ(E(E::couldNotOpen).description(), "The linked folder could not be opened in Files.");
}

TEST_F(ProjectFolderAccess, UnmovedFolderKeepsTheSameLink) {
    fs::path notes = folder("Notes");
    // Trailing slashes must not reach the link. A path that ends in one has an empty filename(),
    // so the folder's own name could no longer be read from it.
    for (fs::path chosen : {notes, fs::path(notes.string() + "/"), fs::path(notes.string() + "//")}) {
        ProjectFolderLink link = SystemProjectFolderAccess::makeLink(chosen);
        EXPECT_EQ(link.lastKnownPath, notes.string()) << chosen;
        ResolvedProjectFolder resolved = access.resolve(link);
        EXPECT_EQ(resolved.url, notes);
        EXPECT_EQ(resolved.refreshedLink, link);   // the very same bytes
    }
    EXPECT_EQ(scope.starts + scope.stops, 0);   // nothing to refresh, no access needed
}

TEST_F(ProjectFolderAccess, RenamedFolderIsFollowedAndTheLinkRefreshed) {
    ProjectFolderLink link = SystemProjectFolderAccess::makeLink(folder("Notes"));
    // A rename within the same parent is followed in the call itself, without finishSearches. The
    // bookmark bytes carry the path too, so they must change along with lastKnownPath.
    fs::rename(temp / "Notes", temp / "Journal");
    ResolvedProjectFolder resolved = access.resolve(link);
    EXPECT_EQ(resolved.url, temp / "Journal");
    EXPECT_EQ(resolved.refreshedLink.lastKnownPath, (temp / "Journal").string());
    EXPECT_NE(resolved.refreshedLink.bookmarkData, link.bookmarkData);
    EXPECT_EQ(scope.starts, 1);
    EXPECT_EQ(scope.balance(), 0);
    // The refreshed link now resolves without change.
    EXPECT_EQ(access.resolve(resolved.refreshedLink).refreshedLink, resolved.refreshedLink);
}

TEST_F(ProjectFolderAccess, GoneOrReplacedFoldersAreUnavailable) {
    ProjectFolderLink deleted = SystemProjectFolderAccess::makeLink(folder("Old"));
    fs::remove(temp / "Old");
    EXPECT_EQ(errorOf([&] { access.resolve(deleted); }), ProjectFolderAccessError::unavailable);

    ProjectFolderLink replaced = SystemProjectFolderAccess::makeLink(folder("Notes"));
    fs::remove(temp / "Notes");
    // Something exists at the old path again, but it is a file, so a check for mere existence
    // would wrongly accept it.
    temp.write("Notes", "now a file");
    EXPECT_EQ(errorOf([&] { access.resolve(replaced); }), ProjectFolderAccessError::unavailable);
    EXPECT_EQ(scope.balance(), 0);
}

TEST_F(ProjectFolderAccess, AFolderMovedElsewhereIsFoundOnceInTheBackgroundAndTheLinkRefreshed) {
    fs::create_directories(temp / "Projects" / "Notes");
    fs::create_directories(temp / "Archive" / "2024");
    ProjectFolderLink link = SystemProjectFolderAccess::makeLink(temp / "Projects" / "Notes");
    fs::rename(temp / "Projects" / "Notes", temp / "Archive" / "2024" / "Notes");

    // Resolving answers at once: unavailable while the search runs, and asking again starts none.
    EXPECT_EQ(errorOf([&] { access.resolve(link); }), ProjectFolderAccessError::unavailable);
    EXPECT_EQ(errorOf([&] { access.resolve(link); }), ProjectFolderAccessError::unavailable);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(found, 0);

    finishSearches();
    EXPECT_EQ(found, 1);
    // The old link is passed again on purpose: the search result is remembered for it, and the
    // caller gets the refreshed link only by resolving once more after being told.
    ResolvedProjectFolder resolved = access.resolve(link);
    EXPECT_EQ(resolved.url, temp / "Archive" / "2024" / "Notes");
    EXPECT_EQ(resolved.refreshedLink.lastKnownPath, (temp / "Archive" / "2024" / "Notes").string());
    EXPECT_EQ(access.resolve(resolved.refreshedLink).refreshedLink, resolved.refreshedLink);
    EXPECT_EQ(scope.balance(), 0);
    EXPECT_TRUE(searches.empty());
}

TEST_F(ProjectFolderAccess, AFolderNoSearchFindsStaysUnavailableForTheLaunch) {
    struct Case {
        const char* what;
        fs::path movedTo;   // relative to the test folder; empty: deleted
    };
    // The last target lies five levels below the searched folder and is not reached, while the
    // three levels of Archive/2024/Notes in the test above are.
    const Case cases[] = {
        {"deleted", ""},
        {"inside a hidden folder", ".cache/Notes"},
        {"deeper than the search goes", "a/b/c/d/Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path notes = folder("Notes");
        ProjectFolderLink link = SystemProjectFolderAccess::makeLink(notes);
        if (c.movedTo.empty()) {
            fs::remove(notes);
        } else {
            fs::create_directories((temp / c.movedTo).parent_path());
            fs::rename(notes, temp / c.movedTo);
        }
        EXPECT_EQ(errorOf([&] { access.resolve(link); }), ProjectFolderAccessError::unavailable);
        finishSearches();
        EXPECT_EQ(found, 0);
        // The fruitless search is remembered, so this second attempt fails at once and queues
        // nothing.
        EXPECT_EQ(errorOf([&] { access.resolve(link); }), ProjectFolderAccessError::unavailable);
        EXPECT_TRUE(searches.empty());   // once per link and launch
        // Removes the whole tree by its first component, such as "a" for a/b/c/d/Notes, so that
        // the next case starts without a leftover Notes folder.
        if (!c.movedTo.empty()) fs::remove_all(temp / *c.movedTo.begin());
    }
}

TEST_F(ProjectFolderAccess, ASearchEndingAfterItsOwnerIsGoneTellsNobody) {
    ProjectFolderLink link = SystemProjectFolderAccess::makeLink(folder("Notes"));
    fs::create_directories(temp / "Moved");
    fs::rename(temp / "Notes", temp / "Moved" / "Notes");
    // This queue lives outside the block below, so the search is still waiting when the object
    // that asked for it is destroyed.
    std::vector<std::function<void()>> orphaned;
    int told = 0;
    {
        SystemProjectFolderAccess shortLived{chooser, processes, scope, loop,
                                             [&](std::function<void()> work) { orphaned.push_back(std::move(work)); }};
        shortLived.searchFor = access.searchFor;
        shortLived.onFolderFound = [&] { ++told; };
        EXPECT_THROW(shortLived.resolve(link), ProjectFolderAccessError);
    }
    ASSERT_EQ(orphaned.size(), 1u);
    // The work runs after its owner's end and must not reach back into it. The loop is run as
    // well, because a result would be delivered there.
    orphaned[0]();
    loop.runUntilIdle();
    EXPECT_EQ(told, 0);
}

TEST_F(ProjectFolderAccess, DamagedBookmarksAreUnavailableNeverACrash) {
    std::string good = SystemProjectFolderAccess::makeLink(folder("Notes")).bookmarkData;
    // The offsets used here, 4 for the version and 25 for the start of the path, depend on the
    // bookmark's layout and have to move with it.
    std::string wrongVersion = good;
    wrongVersion[4] = 9;
    std::string relative = good;
    relative[25] = 'x';   // the path no longer starts at the root
    const std::string damaged[] = {
        "", "ORVB", "garbage bytes that are long enough to look like a header", good.substr(0, good.size() - 1),
        good + "x", wrongVersion, relative, std::string(64, '\0'),
    };
    // The folder still exists and the last known path is correct, so the refusal comes from the
    // bytes alone: resolve does not fall back to the path. One byte too few or too many is enough
    // to be refused.
    for (const auto& bytes : damaged)
        EXPECT_EQ(errorOf([&] { access.resolve(ProjectFolderLink{bytes, (temp / "Notes").string()}); }),
                  ProjectFolderAccessError::unavailable);
    finishSearches();
    EXPECT_EQ(found, 0);
}

TEST_F(ProjectFolderAccess, OpenHandsTheFolderToTheFileManagerWithoutAShell) {
    // The space, semicolon and tilde would be taken apart or expanded by a shell. The name must
    // arrive as one unchanged argument.
    fs::path notes = folder("My Notes; rm -rf ~");
    ProjectFolderLink link = SystemProjectFolderAccess::makeLink(notes);
    processes.handler = [](const platform::ProcessRequest&) {
        platform::ProcessResult r;
        r.outcome = platform::ProcessResult::Outcome::exited;
        r.exitCode = 0;
        return r;
    };
    access.open(link);
    ASSERT_EQ(processes.requests.size(), 1u);
    // setsid starts xdg-open in a session of its own, and --wait makes it return that program's
    // exit code, which open needs to tell success from failure.
    EXPECT_EQ(processes.requests[0].executable, "setsid");
    EXPECT_EQ(processes.requests[0].arguments, (std::vector<std::string>{"--wait", "xdg-open", notes.string()}));
    EXPECT_EQ(scope.starts, 1);
    EXPECT_EQ(scope.balance(), 0);
}

TEST_F(ProjectFolderAccess, OpenOutcomes) {
    using Outcome = platform::ProcessResult::Outcome;
    ProjectFolderLink link = SystemProjectFolderAccess::makeLink(folder("Notes"));
    struct Case {
        Outcome outcome;
        int exitCode;
        bool opens;
    };
    // Exit code 0 and a timeout count as opened; another exit code, a failed start and a signal
    // all become couldNotOpen.
    const Case cases[] = {
        {Outcome::exited, 0, true},
        {Outcome::timedOut, -1, true},   // a file manager kept in the foreground
        {Outcome::exited, 4, false},
        {Outcome::failedToStart, -1, false},
        {Outcome::signaled, -1, false},
    };
    for (const auto& c : cases) {
        processes.handler = [&](const platform::ProcessRequest&) {
            platform::ProcessResult r;
            r.outcome = c.outcome;
            r.exitCode = c.exitCode;
            return r;
        };
        if (c.opens)
            EXPECT_NO_THROW(access.open(link));
        else
            EXPECT_EQ(errorOf([&] { access.open(link); }), ProjectFolderAccessError::couldNotOpen);
    }
    // Covers the failing cases too: access is given back even when open leaves by an exception.
    EXPECT_EQ(scope.balance(), 0);

    // A folder that cannot be found is never handed to the file manager.
    fs::remove(temp / "Notes");
    // Forgets the requests of the loop above, so the check below speaks for this call alone.
    processes.requests.clear();
    EXPECT_EQ(errorOf([&] { access.open(link); }), ProjectFolderAccessError::unavailable);
    EXPECT_TRUE(processes.requests.empty());
}

TEST_F(ProjectFolderAccess, RefusedAccessIsNeverStopped) {
    // Refused access does not keep a renamed folder from being resolved. A stop may only answer a
    // start that was granted, so none is expected.
    scope.grants = false;
    ProjectFolderLink link = SystemProjectFolderAccess::makeLink(folder("Notes"));
    fs::rename(temp / "Notes", temp / "Renamed");
    EXPECT_EQ(access.resolve(link).url, temp / "Renamed");
    EXPECT_EQ(scope.refusals, 1);
    EXPECT_EQ(scope.stops, 0);
}

TEST_F(ProjectFolderAccess, FolderStatus) {
    FocusProject project;
    EXPECT_EQ(ProjectFolderStatus::make(project, access), std::nullopt);

    project.folderLink = SystemProjectFolderAccess::makeLink(folder("Notes"));
    EXPECT_EQ(ProjectFolderStatus::make(project, access), (ProjectFolderStatus{"Notes", (temp / "Notes").string(), true}));

    // With unreadable bytes the status is still built, not thrown away: the name is the last part
    // of the last known path, and the final false marks the folder as unavailable.
    project.folderLink = ProjectFolderLink{"not a bookmark", "/Users/a/Notes"};
    EXPECT_EQ(ProjectFolderStatus::make(project, access), (ProjectFolderStatus{"Notes", "/Users/a/Notes", false}));
}
