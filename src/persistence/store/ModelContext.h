#pragma once

// The store's one context: every fetch, insert, delete and change of rows goes through it, on the
// main thread. Changes are staged in one transaction that the first staged write begins; fetches
// see them; `save` commits them all at once and `rollback` drops them all.

#include "persistence/store/EntityDescription.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/UUID.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace SQLite {
class Database;
}

namespace orvane {

// What rows can be read into: a plain holder of attribute values that knows its table (or the
// columns of one it reads) and reads itself from a row. `rowID` is the row it was fetched from.
template <class E>
concept ReadableEntity = requires(const E& entity, RowReader& reader) {
    { E::entity() } -> std::same_as<const EntityDescription&>;
    { E::read(reader) } -> std::same_as<E>;
    { entity.rowID } -> std::convertible_to<std::optional<std::int64_t>>;
};

// A stored entity: readable, and binds itself to a row; none for `rowID` is a new entity.
template <class E>
concept StoredEntity = ReadableEntity<E> && requires(const E& entity, RowWriter& writer) { entity.write(writer); };

class ModelContext {
public:
    // A value that rows are matched on.
    using AttributeValue = std::variant<UUID, std::string>;

    explicit ModelContext(SQLite::Database& database);
    ~ModelContext();
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;

    // Every row of the entity, lowest row first (the "first row" of a single-row entity is the
    // oldest). Throws StoreError.
    template <ReadableEntity E> std::vector<E> fetch() {
        std::vector<E> rows;
        rows.reserve(rowCount(E::entity()));
        fetchRows(E::entity(), nullptr, [&](RowReader& reader) {
            E row = E::read(reader);
            row.rowID = reader.rowID();
            rows.push_back(std::move(row));
        });
        return rows;
    }
    // Every row of the entity, lowest row first, handed to `visit` one at a time: for large loads
    // that convert rows straight into records without keeping the rows.
    template <ReadableEntity E, class Visit> void forEach(Visit&& visit) {
        fetchRows(E::entity(), nullptr, [&](RowReader& reader) {
            E row = E::read(reader);
            row.rowID = reader.rowID();
            visit(std::move(row));
        });
    }
    // The rows whose attribute equals `value`, lowest row first, handed to `visit` one at a time.
    template <ReadableEntity E, class Visit> void forEach(std::string_view attribute, const AttributeValue& value, Visit&& visit) {
        Match match{attribute, value};
        fetchRows(E::entity(), &match, [&](RowReader& reader) {
            E row = E::read(reader);
            row.rowID = reader.rowID();
            visit(std::move(row));
        });
    }
    // The rows whose attribute equals `value` (a UUID, in any letter case it is stored in, or a
    // text compared byte for byte), lowest row first: the same rows, in the same order, as a full
    // fetch filtered afterwards.
    template <ReadableEntity E> std::vector<E> fetch(std::string_view attribute, const AttributeValue& value) {
        std::vector<E> rows;
        Match match{attribute, value};
        fetchRows(E::entity(), &match, [&](RowReader& reader) {
            E row = E::read(reader);
            row.rowID = reader.rowID();
            rows.push_back(std::move(row));
        });
        return rows;
    }

    // How many rows the entity has. Throws StoreError.
    template <ReadableEntity E> std::size_t count() { return rowCount(E::entity()); }

    // Stages a new row; returns its row id. Throws StoreError.
    template <StoredEntity E> std::int64_t insert(const E& entity) {
        return insertRow(E::entity(), [&](RowWriter& writer) { entity.write(writer); });
    }
    // Stages writing every attribute of a fetched row in place.
    template <StoredEntity E> void update(const E& entity) {
        updateRow(E::entity(), requireRow(entity.rowID), [&](RowWriter& writer) { entity.write(writer); });
    }
    // Stages deleting the row a fetched entity came from.
    template <StoredEntity E> void remove(const E& entity) { deleteRow(E::entity(), requireRow(entity.rowID)); }
    // Stages deleting every row whose attribute equals `value`, matched as `fetch` matches.
    template <StoredEntity E> void removeAll(std::string_view attribute, const AttributeValue& value) {
        Match match{attribute, value};
        deleteRows(E::entity(), &match);
    }
    // Stages deleting every row of the entity.
    template <StoredEntity E> void removeAll() { deleteRows(E::entity(), nullptr); }

    // Whether staged changes wait for a save.
    bool hasChanges() const;
    // Commits the staged changes; nothing to commit is no error. A failed commit throws StoreError
    // and may leave the changes staged: the caller rolls back.
    void save();
    // Drops every staged change. Never throws.
    void rollback() noexcept;
    // Commits made by `save` since the context was made.
    int commitCount() const { return commits_; }

    // Asked just before each commit; false makes the commit fail as a full disk would. For tests
    // of the failure paths.
    void setCommitCheck(std::function<bool()> check);

private:
    struct Match {
        std::string_view attribute;
        const AttributeValue& value;
    };
    // How many rows the entity has, so that a fetch fills its list without moving it.
    std::size_t rowCount(const EntityDescription& entity);
    void fetchRows(const EntityDescription& entity, const Match* match, const std::function<void(RowReader&)>& visit);
    // A match on a row's own id also finds the row whose unreadable id that value stands for
    // (RowReader::identity); that row, when there is one.
    std::optional<std::int64_t> rowWithUnreadableID(const EntityDescription& entity, const Match& match);
    // The statement that fetches or deletes the rows `match` finds, with its values bound.
    sqlite3_stmt* matching(const EntityDescription& entity, const Match& match, bool deleting);
    std::int64_t insertRow(const EntityDescription& entity, const std::function<void(RowWriter&)>& bind);
    void updateRow(const EntityDescription& entity, std::int64_t rowID, const std::function<void(RowWriter&)>& bind);
    void deleteRow(const EntityDescription& entity, std::int64_t rowID);
    void deleteRows(const EntityDescription& entity, const Match* match);
    static std::int64_t requireRow(const std::optional<std::int64_t>& rowID);
    void beginWriting();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    int commits_ = 0;
};

} // namespace orvane
