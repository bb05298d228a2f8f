// A store whose process is killed at any moment keeps every completion it acknowledged, each with
// its world object, and never half of one.

#include "StoreFixture.h"
#include "StoreRecords.h"

#include "model/presets/ActiveTimerPresetRun.h"
#include "model/world/WorldState.h"
#include "persistence/schema/CurrentSchema.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace store_crash_safety_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

// One acknowledgement: "S" and the session id, or "P", the session id and the id of the session
// that follows it in the preset run. Shorter than the pipe's atomic write size.
constexpr std::size_t kMessageSize = 1 + 36 + 36;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The child: opens the store and completes sessions until it is killed, every other one as a
// preset round, acknowledging each completion once its save has returned.
[[noreturn]] void completeSessionsUntilKilled(const std::filesystem::path& folder, int acknowledgements) {
    try {
        platform::FakeClock clock;
        platform::CapturingSystemLog log;
        AppDiagnostics diagnostics{nullptr, false, &clock, &log};
        WorldStoreEnvironment environment;
        environment.diagnostics = &diagnostics;
        environment.clock = &clock;
        WorldStore store(folder, std::move(environment));
        for (int i = 0; i < 1000; ++i) {
            Date start = clock.now() + 2000.0 * i;
            FocusSession session = completedFocus(0, start);
            session.id = UUID::random();
            WorldObject tree = plantedTree(0, session, start + 1500);
            tree.id = UUID::random();
            std::string message;
            if (i % 2 == 0) {
                store.recordCompletedSession(session, tree);
                message = "S" + session.id.string() + std::string(36, ' ');
            } else {
                FocusSession next = runningFocus(0, start + 1500, 300);
                next.id = UUID::random();
                next.kind = SessionKind::shortBreak;
                store.recordCompletedPresetSession(session, tree, presetRun(1, start, next.id), next);
                message = "P" + session.id.string() + next.id.string();
            }
            if (!writeAll(acknowledgements, message.data(), message.size())) _exit(3);
        }
    } catch (...) {
        _exit(2);
    }
    _exit(0);
}

// Reads whole acknowledgements until at least `count` arrived or the pipe closed. Reading ahead
// is harmless: whatever arrives was acknowledged. A read can end inside a message, so the part
// already read waits in `buffer` for the next call.
std::vector<std::string> readAcknowledgements(int fd, std::size_t count, std::string& buffer) {
    std::vector<std::string> messages;
    char chunk[512];
    while (messages.size() < count) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (; buffer.size() >= kMessageSize; buffer.erase(0, kMessageSize)) messages.push_back(buffer.substr(0, kMessageSize));
    }
    return messages;
}

} // namespace

TEST(StoreCrashSafety, EveryAcknowledgedCompletionSurvivesAKillAtAnyPoint) {
    StoreFixture f;
    // How many acknowledgements the parent waits for before it kills: none (the kill lands while
    // the store opens or saves its first completion), then a spread of later points.
    const std::size_t killAfter[] = {0, 1, 0, 2, 3, 1, 5, 8, 0, 4, 13, 2, 7, 1, 21, 3};
    std::set<UUID> acknowledgedSessions, acknowledgedNext;
    int killedMidway = 0;

    for (std::size_t round = 0; round < std::size(killAfter); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            completeSessionsUntilKilled(f.folder.path(), fds[1]);
        }
        ::close(fds[1]);
        std::string pending;
        auto messages = readAcknowledgements(fds[0], killAfter[round], pending);
        ::kill(child, SIGKILL);
        // Completions acknowledged between the last read and the kill count as well.
        for (auto& m : readAcknowledgements(fds[0], SIZE_MAX, pending)) messages.push_back(std::move(m));
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);
        if (!messages.empty()) ++killedMidway;
        for (const auto& m : messages) {
            acknowledgedSessions.insert(UUID::fromString(m.substr(1, 36)));
            if (m[0] == 'P') acknowledgedNext.insert(UUID::fromString(m.substr(37, 36)));
        }

        auto store = f.open();
        EXPECT_FALSE(store->readErrorMessage());
        {
            auto db = f.database();
            EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        }
        std::map<UUID, FocusSession> sessions;
        for (auto& s : store->loadSessions()) sessions.emplace(s.id, std::move(s));
        std::map<UUID, WorldObject> objects;
        for (auto& o : store->loadWorldObjects()) objects.emplace(o.id, std::move(o));

        for (const auto& id : acknowledgedSessions) {
            auto s = sessions.find(id);
            ASSERT_NE(s, sessions.end()) << "acknowledged session " << id.string() << " is lost";
            EXPECT_EQ(s->second.status, SessionStatus::completed);
        }
        for (const auto& id : acknowledgedNext) EXPECT_TRUE(sessions.contains(id));
        // Nothing is stored by halves, acknowledged or not: every completed session stands with
        // its object and every object with its session.
        for (const auto& [id, s] : sessions) {
            if (s.status != SessionStatus::completed) continue;
            ASSERT_TRUE(s.generatedObjectId);
            auto o = objects.find(*s.generatedObjectId);
            ASSERT_NE(o, objects.end()) << "session " << id.string() << " lost its object";
            EXPECT_EQ(o->second.createdFromSessionId, id);
        }
        for (const auto& [id, o] : objects) EXPECT_TRUE(sessions.contains(o.createdFromSessionId));
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(killedMidway, 8);
    EXPECT_GT(acknowledgedSessions.size(), 50u);
}

} // namespace store_crash_safety_test
