// Every record the program stores, read from randomly altered copies of its JSON: whatever reads
// writes a document that reads back as the same record. The alterations favour what the nesting
// check must see through: brackets, quotes and backslashes in strings, and unknown keys nested
// almost as deep as allowed.

#include "StoreRecords.h"

#include "diagnostics/DiagnosticReport.h"
#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/presets/TimerPresetLaunchDraft.h"
#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/settings/FocusReminderSettings.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/SystemFocusSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/tasks/TaskIntegrationState.h"
#include "model/world/FocusStats.h"
#include "model/world/WorldState.h"
#include "platform/foundation/Json.h"
#include "world/theme/ForestTheme.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

namespace record_json_fuzz_test {

using namespace orvane;
using orvane::testing::numberedID;
namespace json = orvane::platform::json;

namespace {

// Changes one to three values of a document at random, each within its JSON type.
class Alteration {
public:
    // The same seed repeats the same alterations with a given standard library; the standard fixes
    // the engine's output but not how distributions use it.
    explicit Alteration(std::uint64_t seed) : random_(seed) {}

    // Takes the document by value, so the caller's seed document stays as it was.
    Json apply(Json document) {
        for (int n = pick(1, 3); n > 0; --n) {
            // Looked up again each time: a change may move or drop what an earlier look found.
            std::vector<std::pair<Json*, int>> nodes;
            // The root counts as level 1 and is always listed, so there is at least one node to
            // pick. The pointers lead into the document and hold only until the next change.
            collect(document, 1, nodes);
            auto [node, depth] = nodes[pick(0, static_cast<int>(nodes.size()) - 1)];
            alter(*node, depth);
        }
        return document;
    }

private:
    // Both ends are included, and low must not exceed high: callers choosing an index have to rule
    // out empty containers first.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // Lists a container before its children, with the level each value sits at. Object keys are
    // not nodes; they change only when an object gains or loses one.
    static void collect(Json& value, int depth, std::vector<std::pair<Json*, int>>& nodes) {
        nodes.emplace_back(&value, depth);
        if (value.is_structured())
            for (auto& child : value) collect(child, depth + 1, nodes);
    }

    // Joins up to six pieces, possibly none. Every piece is a whole UTF-8 sequence, so the result
    // stays valid text. A piece such as a quote, colon and bracket looks like structure to a scan
    // that loses track of escaping.
    std::string text() {
        static const char* const pieces[] = {"", "a", "Deep", "[", "]", "{", "}", "\"", "\\", "\\\"", "\":[",
                                             "é", "🌲", "\n", "\t", "\x01", "null", ",", " "};
        std::string out;
        for (int n = pick(0, 6); n > 0; --n) out += pieces[pick(0, static_cast<int>(std::size(pieces)) - 1)];
        return out;
    }

    // Arrays nested `levels` deep.
    static Json nested(int levels) {
        // One level is [] and three are [[[]]]. Json::array states that the value is to be
        // wrapped; with bare braces around a single value the library may copy it instead.
        Json value = Json::array();
        for (int i = 1; i < levels; ++i) value = Json::array({std::move(value)});
        return value;
    }

    // Replaces a value with another of its own type, so that many altered documents still read;
    // null stays as it is. The depth matters only when an object gains a key.
    void alter(Json& value, int depth) {
        using Limits = std::numeric_limits<std::int64_t>;
        switch (value.type()) {
        case Json::value_t::string: value = text(); break;
        case Json::value_t::boolean: value = !value.get<bool>(); break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            // The extremes of the 64-bit range are there for readers that narrow or convert the
            // number.
            const std::int64_t choices[] = {0, 1, -1, pick(-1000, 1000), pick(-2000000000, 2000000000),
                                            Limits::max(), Limits::min()};
            value = choices[pick(0, static_cast<int>(std::size(choices)) - 1)];
            break;
        }
        case Json::value_t::number_float: {
            // Infinity and NaN are not among the choices because JSON has no number for them. 3.0
            // is a whole value held as floating point.
            const double choices[] = {0.0, -0.0, 0.1, 1e-300, 1e300, 3.0,
                                      std::uniform_real_distribution<double>(-1e6, 1e6)(random_)};
            value = choices[pick(0, static_cast<int>(std::size(choices)) - 1)];
            break;
        }
        case Json::value_t::array:
            // An empty array has no index to pick, so it stays unchanged.
            if (value.empty()) break;
            if (pick(0, 1) == 0) {
                // Repeats an element at the end, which also gives lists with duplicate ids.
                value.push_back(value[pick(0, static_cast<int>(value.size()) - 1)]);
            } else {
                value.erase(pick(0, static_cast<int>(value.size()) - 1));
            }
            break;
        case Json::value_t::object:
            // An empty object has nothing to remove and gains a key instead. An object at level 2
            // can take up to maximumDepth - 2 nested arrays, which brings the document exactly to
            // the limit. Added values hold only arrays, so no object ever sits deeper than those
            // of the seed.
            if (!value.empty() && pick(0, 1) == 0) {
                // auto copies the key. A reference would point into the very element that erase
                // destroys.
                auto key = std::next(value.begin(), pick(0, static_cast<int>(value.size()) - 1)).key();
                value.erase(key);
            } else {
                // Readers ignore unknown keys, however deep, up to the limit.
                value["unknown" + std::to_string(pick(0, 99))] = nested(pick(1, json::maximumDepth - depth));
            }
            break;
        default: break;
        }
    }

    // The state runs on from one apply to the next, so a later round comes out the same only if
    // the earlier ones ran too.
    std::mt19937_64 random_;
};

// Hides the record's type behind a function on text, so that different records fit in one table.
struct Record {
    const char* name;
    Json seed;
    // Nothing when the text does not read as the record; else whether what it then writes reads
    // back as the same record.
    std::function<std::optional<bool>(const std::string&)> readsBackWhatItWrote;
    int rounds = 150;
};

// The lambda captures nothing and knows the record only through T, which needs fromJSON, toJSON
// and equality.
template <class T> Record record(const char* name, const T& seed, int rounds = 150) {
    return Record{name, seed.toJSON(), [](const std::string& text) -> std::optional<bool> {
                      std::optional<T> read;
                      try {
                          read = T::fromJSON(json::parse(text));
                      } catch (const json::DecodingError&) {
                          // Only a DecodingError from the altered text counts as a rejection. Any
                          // other exception leaves the function and fails the test.
                          return std::nullopt;
                      }
                      // Outside the try on purpose of the check: if the record writes something
                      // its own reader rejects, the exception escapes and fails the test. Going
                      // through text also covers escaping and the printing of numbers.
                      return T::fromJSON(json::parse(json::dump(read->toJSON()))) == *read;
                  },
                  rounds};
}

// Fills in the optional parts so that alterations have their values to work on. The mix is not a
// realistic session: a paused long break that also has a generated object.
FocusSession session() {
    FocusSession s = orvane::testing::completedFocus(1, Date(700000000.5));
    s.projectId = numberedID(6);
    s.kind = SessionKind::longBreak;
    s.runtimeDurationSeconds = 1490.5;
    s.rewardTreeSpeciesID = "birch";
    s.focusIntention = "Write the chapter";
    s.timerPresetID = numberedID(8);
    s.timerPresetRunID = numberedID(9);
    s.timerPresetName = "Morning";
    s.timerPresetRound = 2;
    s.timerPresetRoundCount = 4;
    s.actualDurationSeconds = 1200.75;
    s.lastStartedAt = Date(700000100);
    s.status = SessionStatus::paused;
    s.generatedObjectId = numberedID(7);
    return s;
}

FocusProject project() {
    FocusProject p;
    p.id = numberedID(6);
    p.name = "Thesis";
    p.colorHex = "#336699";
    p.preferredObjectFamily = "oak";
    p.iconName = "leaf";
    p.projectDescription = "Chapters one to three";
    p.folderLink = ProjectFolderLink{"bookmark bytes", "/home/ada/Thesis"};
    p.nameMode = ProjectNameMode::linkedFolder;
    p.preferredFocusMinutes = 50;
    p.createdAt = Date(690000000);
    p.archivedAt = Date(710000000);
    return p;
}

WorldState world() {
    WorldObject tree = orvane::testing::plantedTree(7, session(), Date(700001500));
    tree.projectId = numberedID(6);
    tree.treeSpeciesID = "birch";
    // The same tree appears twice, so the unaltered state already holds a repeated id.
    return WorldState{{tree, tree}, 4500};
}

TimerPreset timerPreset() {
    TimerPreset p = orvane::testing::preset(8, "Morning", 2, Date(690000000));
    p.focusIntention = "Deep work";
    p.updatedAt = Date(690000500);
    return p;
}

ActiveTimerPresetRun presetRun() {
    ActiveTimerPresetRun r = orvane::testing::presetRun(9, Date(700000000), numberedID(1));
    r.focusIntention = "Deep work";
    r.currentRound = 2;
    r.phase = TimerPresetRunPhase::awaitingFocus;
    return r;
}

TimerPresetLaunchDraft launchDraft() {
    return TimerPresetLaunchDraft{numberedID(8), numberedID(6), "tannewyk", "momiji", "Read", 45};
}

PomodoroSettings pomodoro() {
    PomodoroSettings s;
    s.focusMinutes = 45;
    s.selectedTreeSpeciesID = "sugi";
    s.autoStartBreak = true;
    s.chimeIntervalMinutes = 15;
    s.nagAlarmEnabled = true;
    s.completionSoundEnabled = false;
    return s;
}

// Sound settings for several sources are filled in although one is selected, so the parts of
// unselected sources have to survive writing as well.
WallpaperSettings wallpaper() {
    WallpaperSettings s;
    s.reduceMotion = true;
    s.performanceMode = WallpaperPerformanceMode::reduced;
    s.displayMode = WallpaperDisplayMode::allScreens;
    s.canvasLayoutsByDisplay = {{"DP-1", WallpaperCanvasLayout{0.4, 0.6, 0.7, 24, 24}}};
    s.focusSound.isEnabled = true;
    s.focusSound.noiseKind = FocusSoundKind::pink;
    s.focusSound.levelsByOutput = {{"speakers", 0.5}};
    s.focusSound.source = FocusSoundSource::youtube;
    s.focusSound.youtube.link = "https://www.youtube.com/watch?v=abcdefghijk";
    s.focusSound.youtube.hasConsented = true;
    s.focusSound.youtube.levelsByOutput = {{"speakers", 0.3}};
    s.focusSound.youtube.progress = YouTubeProgress{"abcdefghijk", 2, 61.5, false, true};
    s.focusSound.spotify = SpotifySoundSettings{"https://open.spotify.com/playlist/abc", true};
    return s;
}

// The totals agree with the two days: 3000 + 6000.5 seconds, 2 + 4 sessions and 2 + 3 objects. The
// days are 86400 seconds apart, newest first.
FocusStats stats() {
    FocusStats s;
    s.totalFocusSeconds = 9000.5;
    s.completedFocusSessions = 6;
    s.plantedObjects = 5;
    s.dailyHistory = {DailyFocusStats{Date(700000000), 3000, 2, 2}, DailyFocusStats{Date(699913600), 6000.5, 4, 3}};
    return s;
}

// The selected task, the cached task and the pending action start with the same reference; an
// alteration may change one of them and not the others.
TaskIntegrationState tasks() {
    ExternalTaskReference reference{TaskProviderID::reminders, "task-1", "list-1", "Draft", "Work", "2024-05-01"};
    TaskIntegrationState s;
    s.isConnected = true;
    s.listIDs = {"list-1", "list-2"};
    s.selectedTask = reference;
    s.cache = {ExternalTask{reference, false, true, true, false, Date(700100000), true, 1, Date(699000000)}};
    s.pending = PendingTaskAction{reference, true, Date(700000000)};
    s.refreshedAt = Date(700000050);
    s.preferences = TaskIntegrationPreferences{TaskIntegrationPreferences::Order::list, false, true, false};
    s.projectLinks = {{"list-1", numberedID(6)}};
    return s;
}

DiagnosticReport diagnostics() {
    DiagnosticReport r;
    r.appVersion = "1.2.0";
    r.appBuild = "42";
    r.macOSVersion = "6.1";
    r.architecture = "x86_64";
    r.displays = {DiagnosticDisplay{2560, 1440, 2, true}, DiagnosticDisplay{1920, 1080, 1, false}};
    r.recordingEnabled = true;
    r.events = {DiagnosticEntry{12, DiagnosticCategory::session, DiagnosticEvent::systemSleep}};
    return r;
}

// The built-in theme cut down to one variant, with every optional part filled in.
ForestTheme theme() {
    // Resizing shortens the lists to keep the document small. On a list that is already shorter it
    // would add default elements instead.
    ForestTheme t = ForestTheme::builtIn();
    t.treeSpecies.resize(2);
    t.objectFamilies.resize(2);
    t.treeSpawnPoints.resize(3);
    t.treeSpawnPoints[0].priority = 4;
    t.mapVariants.resize(1);
    // Taken after the resize above, since resizing the vector may invalidate references to its
    // elements.
    auto& variant = t.mapVariants[0];
    variant.renderAspectRatio = 1.7;
    variant.treeSpawnPoints.resize(2);
    for (auto& layer : variant.tileLayers) layer.tiles.resize(2);
    // at() throws if the built-in variant has no tile layer, where indexing would be undefined.
    variant.tileLayers.at(0).tiles.at(0).detailAssetPaths = std::vector<std::string>{"a.png", "b.png"};
    variant.shapeLayers = {ForestThemeShapeLayer{"meadow", {{0, 0}, {1, 0.5}}, "#55AA55", "#224422", 0.8, 2, 1.5}};
    variant.spriteLayers = {ForestThemeSpriteLayer{"sun", "sun.png", 0.1, 0.2, 0.3, 0.9, 5,
                                                   ForestThemeCoordinateSpace::surface}};
    variant.ambientParticles = {ForestThemeAmbientParticle{0.5, 0.5, 0.1, 0.05, 0.25}};
    return t;
}

} // namespace

TEST(RecordJson, AlteredDocumentsThatReadWriteWhatReadsBackTheSame) {
    const Record records[] = {
        record("FocusSession", session()),
        record("FocusProject", project()),
        record("WorldState", world()),
        record("TimerPreset", timerPreset()),
        record("ActiveTimerPresetRun", presetRun()),
        record("TimerPresetLaunchDraft", launchDraft()),
        record("PomodoroSettings", pomodoro()),
        record("FocusReminderSettings", FocusReminderSettings{true, 7, 30, {1, 7}}),
        record("WallpaperSettings", wallpaper()),
        record("FocusStats", stats()),
        record("TaskIntegrationState", tasks()),
        record("SystemFocusSettings", SystemFocusSettings{true, SystemFocusSettings::Source::custom, "On", "Off"}),
        record("DiagnosticReport", diagnostics()),
        record("ForestTheme", theme(), 40),
    };
    // Fixed, so runs repeat. Each record gets the next number, 48 for the first and 61 for the
    // last of the fourteen; inserting a record shifts the seeds of those after it, while changing
    // one record's rounds does not affect the others.
    std::uint64_t seed = 48;
    for (const auto& r : records) {
        // Comparing with true rejects both an empty result and false. A seed that fails here would
        // make the altered rounds meaningless, so the test stops.
        ASSERT_EQ(r.readsBackWhatItWrote(json::dump(r.seed)), true) << r.name << " unaltered";
        Alteration alteration(seed++);
        // Counts the documents that were accepted: 150 rounds need at least 30, and the theme's 40
        // need 8.
        int read = 0;
        for (int round = 0; round < r.rounds; ++round) {
            // Every round starts again from the unaltered seed, so changes never pile up beyond
            // the one to three of a single apply.
            std::string text = json::dump(alteration.apply(r.seed));
            auto same = r.readsBackWhatItWrote(text);
            // Tests whether there is a result, not whether it is true: a record that read back
            // differently goes on to the expectation below.
            if (!same) continue;
            ++read;
            EXPECT_TRUE(*same) << r.name << " from " << text;
        }
        // Enough of the altered documents must read for the check to mean something.
        EXPECT_GE(read, r.rounds / 5) << r.name;
    }
}

} // namespace record_json_fuzz_test
