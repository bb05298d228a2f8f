#pragma once

// A store in a fresh temporary folder, with a recorder that keeps every event, and direct access
// to the file for writing fixtures and looking at rows the way the store left them.

#include "diagnostics/AppDiagnostics.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runloop/Clock.h"
#include "support/TempDirectory.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {

struct StoreFixture {
    TempDirectory folder;
    platform::FakeClock clock;
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, false, &clock, &log};

    StoreFixture() { diagnostics.setEnabled(true); }

    std::filesystem::path storeFolder() const { return folder / "Kestrune"; }
    std::filesystem::path storeFile() const { return storeFolder() / "Kestrune.store"; }

    std::unique_ptr<WorldStore> open(WorldStoreEnvironment environment = {}) {
        environment.diagnostics = &diagnostics;
        environment.clock = &clock;
        return std::make_unique<WorldStore>(folder.path(), std::move(environment));
    }

    // A connection of the test's own, for fixtures and inspection.
    SQLite::Database database() const {
        std::filesystem::create_directories(storeFolder());
        return SQLite::Database(storeFile().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }

    std::vector<DiagnosticEvent> events() const {
        std::vector<DiagnosticEvent> list;
        for (const auto& entry : diagnostics.entries())
            if (entry.event != DiagnosticEvent::recordingEnabled) list.push_back(entry.event);
        return list;
    }
    int count(DiagnosticEvent event) const {
        auto list = events();
        return static_cast<int>(std::count(list.begin(), list.end(), event));
    }
};

inline std::int64_t rowCount(SQLite::Database& db, const std::string& table) {
    return db.execAndGet("SELECT count(*) FROM \"" + table + "\"").getInt64();
}

} // namespace orvane::testing
