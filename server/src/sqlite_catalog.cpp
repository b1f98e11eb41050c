/*
 * Keeps teams, object records and player status in one SQLite database. Public methods that query
 * it hold the mutex throughout, because they share one connection, whose error text and change
 * count belong to the latest call. Each builds a Statement, binds its values, steps it and copies
 * the columns out before the statement is finalized. A missing row is a normal result, an empty
 * optional or list, while a database failure comes back as an error. put_object is the one that
 * needs a transaction, as it reads and then writes.
 */
#include "sqlite_catalog.h"

#include <sqlite3.h>

namespace sync_server {
namespace {

using support::fail;
using support::Result;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS teams (
    name TEXT PRIMARY KEY,
    code_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS objects (
    team TEXT NOT NULL,
    kind INTEGER NOT NULL,
    key TEXT NOT NULL,
    blob TEXT NOT NULL,
    size INTEGER NOT NULL,
    uploaded_ms INTEGER NOT NULL,
    info TEXT NOT NULL,
    PRIMARY KEY (team, kind, key)
);
CREATE TABLE IF NOT EXISTS player_status (
    team TEXT NOT NULL,
    name TEXT NOT NULL,
    since_ms INTEGER NOT NULL,
    PRIMARY KEY (team, name)
);
)sql";

// Call it right after the failing step: sqlite3_errmsg describes the connection's latest call, and
// another one would replace the text.
support::Error db_error(sqlite3* db, const char* step) {
    return fail(std::string("database ") + step + ": " + sqlite3_errmsg(db));
}

// Statement
//
// One prepared statement, finalized when it goes out of scope.
class Statement {
  public:
    // A failed prepare or bind is remembered in ok_ instead of being reported at once. Later binds
    // are then skipped and step returns SQLITE_ERROR, so callers can chain binds and check only
    // the result of step.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return ok_; }

    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the
        // statement runs. Parameter indexes start at 1, column indexes at 0.
        ok_ = ok_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
        return *this;
    }

    // step: SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

    std::string text(int column) const {
        // The text is fetched before its byte count, since sqlite3_column_text may convert the
        // value and change its length. NULL reads as an empty string.
        auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string(data, sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

Result<void> exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return fail("database: " + text);
    }
    return {};
}

// For statements that return no rows. A row counts as a failure here, just as an error code does.
Result<void> run(sqlite3* db, Statement& statement, const char* step) {
    if (statement.step() != SQLITE_DONE) {
        return db_error(db, step);
    }
    return {};
}

// Expects the select to list key, blob, size, uploaded_ms and info in this order. Both selects
// that use it must change together with it.
StoredObject read_object(const Statement& row) {
    return StoredObject{row.text(0), row.text(1), static_cast<std::uint64_t>(row.integer(2)),
                        row.integer(3), row.text(4)};
}

// The first column of every row, as text.
Result<std::vector<std::string>> first_column(sqlite3* db, Statement& select, const char* step) {
    std::vector<std::string> texts;
    int found;
    while ((found = select.step()) == SQLITE_ROW) {
        texts.push_back(select.text(0));
    }
    // The loop also ends on an error, so the last code has to be checked; otherwise a list cut
    // short would pass for a complete one.
    if (found != SQLITE_DONE) {
        return db_error(db, step);
    }
    return texts;
}

// These numbers are stored in the objects table. Changing them would make existing rows answer to
// the wrong kind.
std::int64_t kind_code(ObjectKind kind) {
    return kind == ObjectKind::Savegame ? 0 : 1;
}

} // namespace

Result<std::unique_ptr<SqliteCatalog>> SqliteCatalog::open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open normally still yields a handle, which holds the error text and has to be
        // closed. It is null when SQLite could not allocate it.
        std::string text = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return fail("cannot open the index " + file.string() + ": " + text);
    }
    // The catalog owns the connection from here on, so a failure in the loop below closes it
    // through the destructor.
    std::unique_ptr<SqliteCatalog> catalog(new SqliteCatalog(db));
    // Set before the first statements, so that they too wait up to 5 seconds for a lock held by
    // another connection instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // With WAL, FULL syncs the log at each commit, so a committed record outlasts a power cut. The
    // schema uses IF NOT EXISTS and can therefore run at every start.
    for (const char* sql : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;", kSchema}) {
        if (auto done = exec(db, sql); !done) {
            return fail(done.error());
        }
    }
    return catalog;
}

SqliteCatalog::~SqliteCatalog() {
    // sqlite3_close refuses while statements are still open. None are, because each Statement is
    // local to the method that uses it.
    sqlite3_close(db_);
}

Result<bool> SqliteCatalog::create_team(const std::string& team, const std::string& code_hash) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT OR IGNORE INTO teams (name, code_hash) VALUES (?, ?)");
    insert.bind(1, team).bind(2, code_hash);
    if (auto done = run(db_, insert, "create team"); !done) {
        return fail(done.error());
    }
    // A name already taken makes the insert do nothing and still succeed. The change count tells
    // the cases apart: 1 for a new team, 0 for an existing one, whose code hash stays as it was.
    // The lock keeps another thread's write from altering the count first.
    return sqlite3_changes(db_) == 1;
}

Result<std::optional<std::string>> SqliteCatalog::code_hash(const std::string& team) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT code_hash FROM teams WHERE name = ?");
    select.bind(1, team);
    switch (select.step()) {
    case SQLITE_ROW:
        return std::optional<std::string>(select.text(0));
    case SQLITE_DONE:
        return std::optional<std::string>();
    default:
        return db_error(db_, "find team");
    }
}

// The caller must hold mutex_. Sums the team's objects of both kinds but leaves out the one with
// the given kind and key, since an upload to that key replaces it. COALESCE turns the NULL that
// SUM gives for no rows into 0.
Result<std::uint64_t> SqliteCatalog::stored_bytes_locked(const std::string& team, ObjectKind kind,
                                                         const std::string& key) {
    Statement sum(db_, "SELECT COALESCE(SUM(size), 0) FROM objects "
                       "WHERE team = ? AND NOT (kind = ? AND key = ?)");
    sum.bind(1, team).bind(2, kind_code(kind)).bind(3, key);
    if (sum.step() != SQLITE_ROW) {
        return db_error(db_, "sum object sizes");
    }
    return static_cast<std::uint64_t>(sum.integer(0));
}

Result<std::uint64_t> SqliteCatalog::stored_bytes(const std::string& team, ObjectKind kind,
                                                  const std::string& key) {
    std::lock_guard lock(mutex_);
    return stored_bytes_locked(team, kind, key);
}

// Stores the record if the team stays within quota, and hands back the blob name it displaced, if
// there was one. Exceeding the quota is a successful result with over_quota set, not an error.
Result<PutOutcome> SqliteCatalog::put_object(const std::string& team, ObjectKind kind,
                                             const StoredObject& object, std::uint64_t quota) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at the start, so another connection cannot add objects
    // between the sum and the insert. The mutex does the same for threads that share this catalog.
    if (auto begun = exec(db_, "BEGIN IMMEDIATE"); !begun) {
        return fail(begun.error());
    }
    // The lambda gives all outcomes one exit, where the transaction is ended, and finalizes its
    // statements before that point.
    auto result = [&]() -> Result<PutOutcome> {
        auto others = stored_bytes_locked(team, kind, object.key);
        if (!others) {
            return fail(others.error());
        }
        // Subtracting avoids the overflow that adding the sizes could cause, and the first test
        // keeps the subtraction from wrapping below zero. With a quota of 100 and 70 bytes in
        // other objects, 30 still fits and 31 is refused.
        if (*others > quota || object.size > quota - *others) {
            return PutOutcome{true, std::nullopt};
        }
        // The old blob name has to be read before the insert, which replaces the row that holds
        // it.
        Statement select(db_, "SELECT blob FROM objects WHERE team = ? AND kind = ? AND key = ?");
        select.bind(1, team).bind(2, kind_code(kind)).bind(3, object.key);
        PutOutcome outcome;
        int found = select.step();
        if (found == SQLITE_ROW) {
            outcome.replaced_blob = select.text(0);
        } else if (found != SQLITE_DONE) {
            return db_error(db_, "find object");
        }
        Statement insert(db_, "INSERT OR REPLACE INTO objects (team, kind, key, blob, size, "
                              "uploaded_ms, info) VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, team)
            .bind(2, kind_code(kind))
            .bind(3, object.key)
            .bind(4, object.blob)
            .bind(5, static_cast<std::int64_t>(object.size))
            .bind(6, object.uploaded_ms)
            .bind(7, object.info);
        if (auto done = run(db_, insert, "store object"); !done) {
            return fail(done.error());
        }
        return outcome;
    }();
    // The error text is already inside result, so the rollback cannot overwrite it. Its own
    // outcome is ignored for the sake of the first error.
    if (!result || result->over_quota) {
        (void)exec(db_, "ROLLBACK");
        return result;
    }
    // A failed commit can leave the transaction open, and the next BEGIN on this connection would
    // then fail, so it is rolled back here.
    if (auto committed = exec(db_, "COMMIT"); !committed) {
        (void)exec(db_, "ROLLBACK");
        return fail(committed.error());
    }
    return result;
}

Result<std::optional<StoredObject>>
SqliteCatalog::find_object(const std::string& team, ObjectKind kind, const std::string& key) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT key, blob, size, uploaded_ms, info FROM objects "
                          "WHERE team = ? AND kind = ? AND key = ?");
    select.bind(1, team).bind(2, kind_code(kind)).bind(3, key);
    // The primary key covers team, kind and key, so there is at most one row and a single step is
    // enough.
    switch (select.step()) {
    case SQLITE_ROW:
        return std::optional<StoredObject>(read_object(select));
    case SQLITE_DONE:
        return std::optional<StoredObject>();
    default:
        return db_error(db_, "find object");
    }
}

Result<std::vector<StoredObject>> SqliteCatalog::list_objects(const std::string& team,
                                                              ObjectKind kind) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT key, blob, size, uploaded_ms, info FROM objects "
                          "WHERE team = ? AND kind = ? ORDER BY key");
    select.bind(1, team).bind(2, kind_code(kind));
    std::vector<StoredObject> objects;
    int step;
    while ((step = select.step()) == SQLITE_ROW) {
        objects.push_back(read_object(select));
    }
    if (step != SQLITE_DONE) {
        return db_error(db_, "list objects");
    }
    return objects;
}

Result<std::vector<std::string>> SqliteCatalog::referenced_blobs() {
    std::lock_guard lock(mutex_);
    // Covers all teams and both kinds, with one entry for each row.
    Statement select(db_, "SELECT blob FROM objects");
    return first_column(db_, select, "list blobs");
}

Result<void> SqliteCatalog::set_playing(const std::string& team, const std::string& name,
                                        bool playing, std::int64_t now_ms) {
    std::lock_guard lock(mutex_);
    if (!playing) {
        // Clearing a name that is not set deletes nothing and still succeeds.
        Statement remove(db_, "DELETE FROM player_status WHERE team = ? AND name = ?");
        remove.bind(1, team).bind(2, name);
        return run(db_, remove, "clear player status");
    }
    // The primary key is team and name, so setting a name again replaces its row and renews
    // since_ms instead of adding a second entry.
    Statement upsert(db_, "INSERT OR REPLACE INTO player_status (team, name, since_ms) "
                          "VALUES (?, ?, ?)");
    upsert.bind(1, team).bind(2, name).bind(3, now_ms);
    return run(db_, upsert, "set player status");
}

Result<std::vector<std::string>> SqliteCatalog::playing(const std::string& team,
                                                        std::int64_t now_ms, std::int64_t ttl_ms) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT name FROM player_status WHERE team = ? AND since_ms > ? "
                          "ORDER BY name");
    // The cutoff is exclusive. With now_ms at 50,000,000 and a ttl_ms of 43,200,000, names set
    // after 6,800,000 are listed, and one set exactly then is not. Older rows are skipped, not
    // deleted.
    select.bind(1, team).bind(2, now_ms - ttl_ms);
    return first_column(db_, select, "list player status");
}

} // namespace sync_server
