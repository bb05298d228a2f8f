#pragma once

// The store file opened at the current schema version, and its one context.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace orvane {

class ModelContext;

// What the engine's full check of a store file found: every index whole and matching its table;
// damage (an index that lost or gained entries, or any damaged page, which may be an index's); or
// nothing (the file could not be opened, or the check was stopped).
enum class IndexCheckResult { whole, damaged, unchecked };

class ModelContainer {
public:
    // Opens the store file, or makes a new store there (also of an empty file), and brings an
    // older store to the current version: every pending stage in one transaction, so a failure
    // leaves the file as it was. Throws StoreError for a file that is not a store (another
    // database, or not a database at all), a store of a newer version, a store that lacks an
    // entity or an attribute of its version, or any failure of the storage engine; a file it
    // refuses is left exactly as it was.
    static std::unique_ptr<ModelContainer> open(const std::filesystem::path& file);
    // A new store that lives in memory only.
    static std::unique_ptr<ModelContainer> inMemory();

    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    ModelContext& mainContext() { return *context_; }
    // The file this container opened; none for a store in memory.
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // Checks every index of the store file against its table, on a read-only connection of its
    // own: callable from any thread, also while the main connection writes. Reading a store of
    // years takes a good part of a second; it stops early, as unchecked, once `cancelled` is set.
    static IndexCheckResult checkIndexes(const std::filesystem::path& file, const std::atomic<bool>* cancelled = nullptr);
    // The same check of this container's store, on the calling thread.
    IndexCheckResult checkIndexes() const;
    // Makes every index again from its table, on the main connection; false when the engine could
    // not (the file may only be read, or is damaged further).
    bool rebuildIndexes();
    // The file was opened for reading only (the program may not write it, or it lies on a
    // read-only file system): every write fails until it is opened again.
    bool isReadOnly() const;
    // How long a write waits for another connection's write to the file to end before it fails
    // as busy, in seconds.
    void setBusyTimeout(double seconds);

private:
    explicit ModelContainer(std::unique_ptr<SQLite::Database> database);
    std::unique_ptr<SQLite::Database> database_;
    std::unique_ptr<ModelContext> context_;
    std::optional<std::filesystem::path> file_;
};

} // namespace orvane
