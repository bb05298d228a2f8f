#pragma once

// The store file opened at the current schema version, and its one context.

#include <filesystem>
#include <memory>

namespace SQLite {
class Database;
}

namespace orvane {

class ModelContext;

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
    // An index of the file was found damaged at opening and could not be made again: a write that
    // finds rows through it could add a row beside the one it replaces.
    bool indexesDamaged() const { return indexesDamaged_; }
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
    bool indexesDamaged_ = false;
};

} // namespace orvane
