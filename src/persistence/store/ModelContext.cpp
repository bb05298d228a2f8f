/*
 * Builds the SQL for an entity from its description, keeps the prepared statements for reuse, and
 * runs them for the typed templates of the header. A read takes a statement, binds the match if
 * there is one, and hands over row after row. A write first makes sure that a transaction is open,
 * so that staged changes gather in it until `save` or `rollback` ends it. SQLite's autocommit flag
 * is the sole record of whether one is open.
 */
#include "persistence/store/ModelContext.h"

#include "persistence/store/SqliteSupport.h"
#include "persistence/store/StoreError.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace orvane {

namespace {

enum class Operation { count, fetchAll, fetchWhere, fetchWhereOrRow, fetchID, insert, update, deleteRow, deleteAll, deleteWhere, deleteWhereOrRow };

std::string quoted(const char* identifier) { return std::string("\"") + identifier + "\""; }

// The attribute that holds a row's own id (see RowReader::identity).
constexpr const char* identityAttribute = "id";

// The order here is the contract with readers and writers, which go by position: the selects put
// rowid at column 0, so the attributes start at column 1.
std::string attributeList(const EntityDescription& entity) {
    std::string list;
    for (const auto& attribute : entity.attributes) {
        if (!list.empty()) list += ", ";
        list += quoted(attribute.name);
    }
    return list;
}

// The condition that matches one attribute against the bound value. An id matches in any letter
// case, as it reads (through the upper-case index of the lookup); any other text matches exactly.
std::string matchCondition(const AttributeDescription& attribute) {
    // Only the stored side is folded, so the bound value must already be upper case: a stored "ab"
    // is found by "AB", while a bound "ab" finds nothing.
    if (attribute.type == AttributeType::uuid) return "upper(" + quoted(attribute.name) + ") = ?1";
    return quoted(attribute.name) + " = ?1";
}

// The SQL text of one operation on one entity. Only the entity's own fixed names go into it; every
// value is a bound parameter.
std::string sqlFor(const EntityDescription& entity, Operation operation, std::size_t attribute) {
    std::string table = quoted(entity.name);
    switch (operation) {
    case Operation::count: return "SELECT count(*) FROM " + table;
    case Operation::fetchAll:
        return "SELECT rowid, " + attributeList(entity) + " FROM " + table + " ORDER BY rowid";
    case Operation::fetchWhere:
        return "SELECT rowid, " + attributeList(entity) + " FROM " + table + " WHERE " +
               matchCondition(entity.attributes[attribute]) + " ORDER BY rowid";
    // A row that meets both conditions still comes once, and in row order, which two separate
    // queries would not give.
    case Operation::fetchWhereOrRow:
        return "SELECT rowid, " + attributeList(entity) + " FROM " + table + " WHERE " +
               matchCondition(entity.attributes[attribute]) + " OR rowid = ?2 ORDER BY rowid";
    case Operation::fetchID: return "SELECT rowid, " + quoted(identityAttribute) + " FROM " + table + " WHERE rowid = ?1";
    case Operation::insert: {
        std::string parameters;
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) parameters += i == 0 ? "?" : ", ?";
        return "INSERT INTO " + table + " (" + attributeList(entity) + ") VALUES (" + parameters + ")";
    }
    case Operation::update: {
        std::string assignments;
        // Unnumbered parameters count from left to right: with three attributes the values are 1
        // to 3 and the rowid is 4.
        for (const auto& a : entity.attributes) assignments += (assignments.empty() ? "" : ", ") + quoted(a.name) + " = ?";
        return "UPDATE " + table + " SET " + assignments + " WHERE rowid = ?";
    }
    case Operation::deleteRow: return "DELETE FROM " + table + " WHERE rowid = ?1";
    case Operation::deleteAll: return "DELETE FROM " + table;
    case Operation::deleteWhere:
        return "DELETE FROM " + table + " WHERE " + matchCondition(entity.attributes[attribute]);
    case Operation::deleteWhereOrRow:
        return "DELETE FROM " + table + " WHERE " + matchCondition(entity.attributes[attribute]) + " OR rowid = ?2";
    }
    throw std::logic_error("unknown store operation");
}

// Binds the matched value as its attribute stores it: a UUID as its upper-case text.
void bindMatch(sqlite3_stmt* statement, const ModelContext::AttributeValue& value) {
    RowWriter writer(statement, 1);
    if (const auto* id = std::get_if<UUID>(&value)) writer.uuid(*id);
    else writer.string(std::get<std::string>(value));
}

// SQLite calls this before a commit, and a nonzero result turns the commit into a rollback. With
// no check set, the commit goes ahead.
int commitHook(void* context) {
    const auto* check = static_cast<const std::function<bool()>*>(context);
    return (*check && !(*check)()) ? 1 : 0;
}

} // namespace

// The database is held by reference and must outlive this; ModelContainer declares it before its
// context, so the context is destroyed first.
struct ModelContext::Impl {
    SQLite::Database& database;
    sqlite3* handle;
    std::map<std::tuple<const EntityDescription*, Operation, std::size_t>, sqlite::Statement> statements;
    std::function<bool()> commitCheck;

    // Prepared once per entity and operation, then reused: a load of many rows costs one compile.
    sqlite3_stmt* statement(const EntityDescription& entity, Operation operation, std::size_t attribute = 0) {
        // The key holds the description's address, so an entity must keep handing out the same
        // object. The attribute is part of it because the column name is in the SQL text;
        // operations that match on no attribute leave it 0.
        auto key = std::make_tuple(&entity, operation, attribute);
        auto found = statements.find(key);
        if (found == statements.end())
            found = statements.emplace(key, sqlite::prepare(handle, sqlFor(entity, operation, attribute))).first;
        return found->second.get();
    }
};

ModelContext::ModelContext(SQLite::Database& database)
    : impl_(std::make_unique<Impl>(Impl{database, database.getHandle(), {}, {}})) {
    // The hook gets the address of `commitCheck` inside the heap-held Impl, so a check set later
    // takes effect without registering again. A connection has one commit hook: a second context
    // on it would replace this one.
    sqlite3_commit_hook(impl_->handle, commitHook, &impl_->commitCheck);
}

ModelContext::~ModelContext() {
    // The connection can live on after the context, and must not call a hook whose check is gone.
    sqlite3_commit_hook(impl_->handle, nullptr, nullptr);
}

void ModelContext::setCommitCheck(std::function<bool()> check) { impl_->commitCheck = std::move(check); }

std::int64_t ModelContext::requireRow(const std::optional<std::int64_t>& rowID) {
    if (!rowID) throw std::logic_error("the entity was not fetched from the store");
    return *rowID;
}

std::size_t ModelContext::rowCount(const EntityDescription& entity) {
    sqlite3_stmt* statement = impl_->statement(entity, Operation::count);
    sqlite::ResetOnExit reset(statement);
    if (!sqlite::step(impl_->handle, statement)) return 0;
    return static_cast<std::size_t>(std::max<sqlite3_int64>(sqlite3_column_int64(statement, 0), 0));
}

std::optional<std::int64_t> ModelContext::rowWithUnreadableID(const EntityDescription& entity, const Match& match) {
    const auto* id = std::get_if<UUID>(&match.value);
    if (match.attribute != identityAttribute || !id) return std::nullopt;
    auto row = RowReader::rowStoodForBy(entity.name, *id);
    if (!row) return std::nullopt;
    sqlite3_stmt* statement = impl_->statement(entity, Operation::fetchID);
    sqlite::ResetOnExit reset(statement);
    RowWriter(statement, 1).integer(*row);
    if (!sqlite::step(impl_->handle, statement)) return std::nullopt;
    RowReader reader(statement, 1, entity.name);
    // A row whose id reads is found by it alone.
    if (reader.uuid()) return std::nullopt;
    return row;
}

sqlite3_stmt* ModelContext::matching(const EntityDescription& entity, const Match& match, bool deleting) {
    const std::size_t attribute = entity.index(match.attribute);
    std::optional<std::int64_t> row = rowWithUnreadableID(entity, match);
    sqlite3_stmt* statement =
        row ? impl_->statement(entity, deleting ? Operation::deleteWhereOrRow : Operation::fetchWhereOrRow, attribute)
            : impl_->statement(entity, deleting ? Operation::deleteWhere : Operation::fetchWhere, attribute);
    bindMatch(statement, match.value);
    // The second parameter exists only in the OrRow statements, so it is bound just when one of
    // them was chosen.
    if (row) RowWriter(statement, 2).integer(*row);
    return statement;
}

// `visit` must not start the same fetch on the same entity and attribute: it would get this very
// statement, still in the middle of its rows.
void ModelContext::fetchRows(const EntityDescription& entity, const Match* match,
                             const std::function<void(RowReader&)>& visit) {
    sqlite3_stmt* statement = match ? matching(entity, *match, false) : impl_->statement(entity, Operation::fetchAll);
    // Also resets when `visit` throws; a statement left unfinished would keep its read of the
    // store open and could not be bound again.
    sqlite::ResetOnExit reset(statement);
    while (sqlite::step(impl_->handle, statement)) {
        RowReader reader(statement, 1, entity.name);
        visit(reader);
    }
}

void ModelContext::beginWriting() {
    // IMMEDIATE takes the write lock at once, so another connection's write is met here, before
    // anything is staged, and not halfway through the changes.
    if (sqlite3_get_autocommit(impl_->handle)) sqlite::execute(impl_->handle, "BEGIN IMMEDIATE");
}

std::int64_t ModelContext::insertRow(const EntityDescription& entity, const std::function<void(RowWriter&)>& bind) {
    beginWriting();
    sqlite3_stmt* statement = impl_->statement(entity, Operation::insert);
    sqlite::ResetOnExit reset(statement);
    RowWriter writer(statement, 1);
    bind(writer);
    sqlite::step(impl_->handle, statement);
    // Belongs to the connection's latest insert, so it is read before any other can run.
    return sqlite3_last_insert_rowid(impl_->handle);
}

void ModelContext::updateRow(const EntityDescription& entity, std::int64_t rowID,
                             const std::function<void(RowWriter&)>& bind) {
    beginWriting();
    sqlite3_stmt* statement = impl_->statement(entity, Operation::update);
    sqlite::ResetOnExit reset(statement);
    RowWriter writer(statement, 1);
    // `bind` must write exactly one value per attribute, in order, because the row id goes into
    // the next parameter. One value short, and the row id would land in the last attribute. A row
    // that no longer exists is no error: nothing changes.
    bind(writer);
    writer.integer(rowID);
    sqlite::step(impl_->handle, statement);
}

void ModelContext::deleteRow(const EntityDescription& entity, std::int64_t rowID) {
    beginWriting();
    sqlite3_stmt* statement = impl_->statement(entity, Operation::deleteRow);
    sqlite::ResetOnExit reset(statement);
    RowWriter(statement, 1).integer(rowID);
    sqlite::step(impl_->handle, statement);
}

void ModelContext::deleteRows(const EntityDescription& entity, const Match* match) {
    // Comes before `matching`, so that the lookup of an unreadable id and the delete see the same
    // state of the store.
    beginWriting();
    sqlite3_stmt* statement = match ? matching(entity, *match, true) : impl_->statement(entity, Operation::deleteAll);
    sqlite::ResetOnExit reset(statement);
    sqlite::step(impl_->handle, statement);
}

// True from the first write call on, even if that write matched no row, since the transaction
// begins before the statement runs.
bool ModelContext::hasChanges() const { return !sqlite3_get_autocommit(impl_->handle); }

void ModelContext::save() {
    if (sqlite3_get_autocommit(impl_->handle)) return;
    sqlite::execute(impl_->handle, "COMMIT");
    // Reached only after a commit that succeeded; a save with nothing staged is not counted.
    ++commits_;
}

void ModelContext::rollback() noexcept {
    // The test matters after a commit that the hook refused: SQLite has then already rolled back,
    // and no transaction is left to end. The plain engine call reports failure by a result code,
    // ignored here, so nothing is thrown.
    if (!sqlite3_get_autocommit(impl_->handle)) sqlite3_exec(impl_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace orvane
