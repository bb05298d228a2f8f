/*
 * Pins the behaviour of projects and the helpers around them: the built-in defaults, JSON reading
 * and writing, equality, colour normalisation, validation messages, new drafts and per-project
 * session totals. The JSON refusals start from one small valid object and the validation cases
 * from one valid project, and spoil a part of it, so a failure points at what was changed.
 * Summaries are tested in two steps, first the gathering of sessions into totals, then the
 * rendering of totals as text, with extreme durations fed to both. The tests change no shared
 * state, so their order does not matter.
 */
#include "model/projects/FocusProject.h"
#include "model/projects/ProjectColor.h"
#include "model/projects/ProjectDraft.h"
#include "model/projects/ProjectListSummary.h"
#include "model/session/FocusSession.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvane;
using platform::json::DecodingError;
using platform::json::parse;

namespace {
// Leaves out the optional members, so a test that reads it unchanged sees them as absent. Each
// call parses a fresh object, which the caller may edit freely.
Json projectJSON() {
    return parse(R"({"id":"11111111-1111-1111-1111-111111111111","name":"Work","colorHex":"#4F8EF7",
                     "preferredObjectFamily":"oak","nameMode":"custom","createdAt":0})");
}

// Passes validation as it stands. The id and creation date keep whatever the type gives them, so a
// test that compares two of these has to copy both fields across first.
FocusProject validProject() {
    FocusProject p;
    p.name = "Thesis";
    p.colorHex = "#EF7772";
    return p;
}
} // namespace

TEST(FocusProjectDefaults, FourProjectsInOrder) {
    const auto& projects = FocusProject::defaultProjects();
    // Must end the test on a mismatch, because the loop below indexes four entries without
    // checking.
    ASSERT_EQ(projects.size(), 4u);
    const char* names[] = {"Work", "Study", "Personal", "Deep Work"};
    const char* colors[] = {"#4F8EF7", "#34A853", "#F9AB00", "#8E6CEF"};
    const char* families[] = {"oak", "birch", "flowers", "ginkgo"};
    for (int i = 0; i < 4; ++i) {
        char digit = static_cast<char>('1' + i);
        // A default id repeats one digit in the 8-4-4-4-12 layout, so i = 1 gives
        // 22222222-2222-2222-2222-222222222222. These ids are fixed, unlike the fresh one a new
        // draft gets.
        std::string id = std::string(8, digit) + "-" + std::string(4, digit) + "-" + std::string(4, digit) + "-" +
                         std::string(4, digit) + "-" + std::string(12, digit);
        EXPECT_EQ(projects[i].id.string(), id);
        EXPECT_EQ(projects[i].name, names[i]);
        EXPECT_EQ(projects[i].colorHex, colors[i]);
        EXPECT_EQ(projects[i].preferredObjectFamily, families[i]);
        EXPECT_EQ(projects[i].createdAt, Date(0));
        EXPECT_EQ(projects[i].nameMode, ProjectNameMode::custom);
        EXPECT_FALSE(projects[i].iconName || projects[i].projectDescription || projects[i].folderLink ||
                     projects[i].preferredFocusMinutes || projects[i].archivedAt);
        // The defaults are held to the same rules as an edited project.
        EXPECT_EQ(projects[i].validationMessage(), std::nullopt);
    }
}

TEST(FocusProjectJSON, OptionalKeysMayBeMissingOrNull) {
    Json json = projectJSON();
    // Covers both ways of being absent: iconName is there but null, while archivedAt has no key at
    // all. Writing drops both keys, so the null is not carried back out.
    json["iconName"] = nullptr;
    FocusProject p = FocusProject::fromJSON(json);
    EXPECT_FALSE(p.iconName);
    EXPECT_FALSE(p.archivedAt);
    Json written = p.toJSON();
    EXPECT_FALSE(written.contains("iconName"));
    EXPECT_FALSE(written.contains("archivedAt"));
    EXPECT_EQ(p, FocusProject::fromJSON(written));
}

TEST(FocusProjectJSON, RoundTripWithEveryField) {
    FocusProject p = FocusProject::defaultProjects()[0];
    p.iconName = "book";
    p.projectDescription = "Daily work";
    // The explicit length of 7 keeps the leading zero byte, which would otherwise end the string
    // at once. The literal is split because the b of bytes is a hex digit and would be read as
    // part of the \xff escape.
    p.folderLink = ProjectFolderLink{std::string("\x00\xff" "bytes", 7), "/home/a/Work"};
    p.nameMode = ProjectNameMode::linkedFolder;
    p.preferredFocusMinutes = 50;
    p.archivedAt = Date(1000);
    Json json = p.toJSON();
    EXPECT_EQ(json["nameMode"], "linkedFolder");
    // A 0xFF byte cannot occur in UTF-8, so the bytes have to travel through JSON in some encoded
    // text form. The comparison below shows that reading restores them.
    EXPECT_TRUE(json["folderLink"]["bookmarkData"].is_string());
    EXPECT_EQ(FocusProject::fromJSON(json), p);
}

TEST(FocusProjectJSON, RefusesBadNameModesAndIncompleteLinks) {
    // Each edit is applied alone to a fresh object. A null nameMode is refused although a null
    // iconName reads as absent, and the two folderLink values each lack one half, since a link
    // needs both its path and its bookmark bytes.
    const std::pair<const char*, Json> edits[] = {
        {"nameMode", "folder"},
        {"nameMode", nullptr},
        {"id", "1111"},
        {"preferredFocusMinutes", "25"},
        {"folderLink", parse(R"({"lastKnownPath":"/a"})")},
        {"folderLink", parse(R"({"bookmarkData":"AAAA"})")},
    };
    for (const auto& [key, value] : edits) {
        Json json = projectJSON();
        json[key] = value;
        EXPECT_THROW(FocusProject::fromJSON(json), DecodingError) << key << " " << value.dump();
    }
}

TEST(FocusProjectEquality, FolderLinkPresenceAndBytesCount) {
    FocusProject a = validProject(), b = validProject();
    // The two projects were built separately, so id and creation date are aligned here; after that
    // only folderLink can make them differ.
    b.id = a.id;
    b.createdAt = a.createdAt;
    EXPECT_EQ(a, b);
    a.folderLink = ProjectFolderLink{"one", "/a/Notes"};
    EXPECT_NE(a, b);
    b.folderLink = ProjectFolderLink{"two", "/a/Notes"};
    // The paths are equal and only the bookmark bytes differ, so equality must look beyond the
    // path.
    EXPECT_NE(a, b);
}

TEST(ProjectColor, NormalisedForm) {
    // Blanks and hash signs are stripped from both ends, then exactly six hex digits must remain,
    // which come back in upper case behind a single hash. "ef 772" is six characters long but
    // fails, because a blank in the middle is not stripped.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"ef7772", "#EF7772"},
        {"#EF7772", "#EF7772"},
        {"  ##ef7772## \n", "#EF7772"},
        {"#ef7772 ", "#EF7772"},
        {"ef777", std::nullopt},
        {"ef 772", std::nullopt},
        {"EF77G2", std::nullopt},
        {"ef7772a", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"\xEF\xBC\xA5" "F7772", std::nullopt},   // a full-width E is no hex digit
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(normalizedProjectColorHex(typed), expected) << typed;
}

TEST(ProjectValidation, FirstFailingRuleSpeaks) {
    // Applies one edit to a valid project and returns the resulting message, or nullopt if the
    // project still passes.
    auto with = [](auto edit) {
        FocusProject p = validProject();
        edit(p);
        return p.validationMessage();
    };
    // Name, colour and icon are all wrong here, and only the name is reported. The next case
    // repairs the name and gets the colour message, which fixes the order as name, colour, icon.
    EXPECT_EQ(with([](FocusProject& p) {
                  p.name = "   ";
                  p.colorHex = "nope";
                  p.iconName = "rocket";
              }),
              "Project name cannot be empty.");
    EXPECT_EQ(with([](FocusProject& p) {
                  p.colorHex = "#EF77G2";
                  p.iconName = "rocket";
              }),
              "Choose a valid project color.");
    // Icon names are matched with their case.
    EXPECT_EQ(with([](FocusProject& p) { p.iconName = "Briefcase"; }), "Choose one of the available project icons.");
    EXPECT_EQ(with([](FocusProject& p) { p.iconName = "person.2"; }), std::nullopt);
    EXPECT_EQ(with([](FocusProject& p) { p.projectDescription = std::string(200, 'd'); }), std::nullopt);
    EXPECT_EQ(with([](FocusProject& p) { p.projectDescription = std::string(201, 'd'); }),
              "Keep the description within 200 characters.");
    // Characters, not bytes: 200 accented letters pass.
    std::string accented;
    // Each letter takes two bytes, so the text is 400 bytes long and would fail a limit counted in
    // bytes.
    for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(with([&](FocusProject& p) { p.projectDescription = accented; }), std::nullopt);
    // A colour needs only to be normalisable, not already in its normal form: the lower case, the
    // missing hash and the trailing blank all pass.
    EXPECT_EQ(with([](FocusProject& p) { p.colorHex = "ef7772 "; }), std::nullopt);
}

TEST(ProjectDraft, NewProjectDraft) {
    ProjectDraft a = ProjectDraft::newProject(Date(500));
    EXPECT_TRUE(a.isNew);
    EXPECT_FALSE(a.pendingFolderURL);
    EXPECT_EQ(a.project.name, "New Project");
    EXPECT_EQ(a.project.colorHex, "#EF7772");
    EXPECT_EQ(a.project.preferredObjectFamily, "oak");
    EXPECT_EQ(a.project.nameMode, ProjectNameMode::custom);
    EXPECT_EQ(a.project.createdAt, Date(500));
    EXPECT_NE(a, ProjectDraft::newProject(Date(500)));   // a fresh id every time
}

TEST(ProjectListSummary, CountsCompletedFocusSessionsPerProject) {
    UUID work = UUID::random(), study = UUID::random();
    auto session = [](std::optional<UUID> project, SessionKind kind, SessionStatus status, double actual) {
        FocusSession s;
        s.projectId = project;
        s.kind = kind;
        s.status = status;
        s.actualDurationSeconds = actual;
        return s;
    };
    // Only completed focus sessions that belong to a project count. For work that leaves four:
    // 1500 and 2400 add up to 3900 seconds, while -10 and the NaN still count as sessions but add
    // nothing.
    std::vector<FocusSession> sessions{
        session(work, SessionKind::focus, SessionStatus::completed, 1500),
        session(work, SessionKind::focus, SessionStatus::completed, 2400),
        session(work, SessionKind::focus, SessionStatus::completed, -10),
        session(work, SessionKind::focus, SessionStatus::completed, std::numeric_limits<double>::quiet_NaN()),
        session(work, SessionKind::shortBreak, SessionStatus::completed, 300),
        session(work, SessionKind::longBreak, SessionStatus::completed, 900),
        session(work, SessionKind::focus, SessionStatus::running, 100),
        session(work, SessionKind::focus, SessionStatus::paused, 100),
        session(work, SessionKind::focus, SessionStatus::cancelled, 100),
        session(std::nullopt, SessionKind::focus, SessionStatus::completed, 100),
        session(study, SessionKind::shortBreak, SessionStatus::completed, 100),
        session(study, SessionKind::focus, SessionStatus::completed, 1e308),   // counts a day
        session(study, SessionKind::focus, SessionStatus::completed, 1e308),
    };
    auto summaries = ProjectListSummary::summariesByProject(sessions);
    // The session without a project must not create an entry. The size is checked before the
    // indexing below, since indexing a standard map with a missing key adds that key.
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[work], (ProjectListSummary{4, 3900}));
    // Each session is capped at 86400 seconds before adding. Without the cap, two times 1e308
    // would overflow a double to infinity.
    EXPECT_EQ(summaries[study], (ProjectListSummary{2, 2 * 86400}));
}

TEST(ProjectListSummary, SummaryText) {
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds are cut down to whole minutes, so 7559 seconds is 125 minutes, or 2h 5m, and the
    // last 59 seconds vanish. NaN shows as zero. Infinity and 1e300 are held at the largest 64-bit
    // minute count, 9223372036854775807, which splits into 153722867280912930 hours and 7 minutes.
    const std::pair<ProjectListSummary, const char*> cases[] = {
        {{3, 65 * 60}, "3 sessions \u00B7 1h 5m"},
        {{1, 59}, "1 session \u00B7 0h 0m"},
        {{0, 0}, "0 sessions \u00B7 0h 0m"},
        {{2, 125 * 60 + 59}, "2 sessions \u00B7 2h 5m"},
        {{1, std::numeric_limits<double>::quiet_NaN()}, "1 session \u00B7 0h 0m"},
        {{1, inf}, "1 session \u00B7 153722867280912930h 7m"},
        {{1, 1e300}, "1 session \u00B7 153722867280912930h 7m"},
    };
    for (const auto& [summary, text] : cases) EXPECT_EQ(summary.summaryText(), text) << summary.focusSeconds;
}
