/*
 * Declares a persistent catalog of teams, their stored objects and who is playing, reached through
 * the Catalog interface. An instance comes from the static open, because the constructor is
 * private. The operations answer a support::Result, so a database failure reaches the caller as a
 * value. They share the single handle and the mutex that guards it.
 */
#pragma once

#include "catalog.h"

#include <filesystem>
#include <memory>
#include <mutex>

// A forward declaration is enough for a pointer member and keeps the SQLite header out of files
// that include this one.
struct sqlite3;

namespace sync_server {

// SqliteCatalog
//
// The catalog in one SQLite file (WAL journal, full sync, so an answered
// upload survives a crash). One connection, used under a mutex.
class SqliteCatalog : public Catalog {
  public:
    // open
    //
    // Opens or creates the database file and its tables.
    static support::Result<std::unique_ptr<SqliteCatalog>> open(const std::filesystem::path& file);

    ~SqliteCatalog() override;

    // There are two levels of answer: a failed Result is an error, while a good Result holding
    // false means the name could not be had, which the team handler turns into a 409.
    support::Result<bool> create_team(const std::string& team,
                                      const std::string& code_hash) override;
    support::Result<std::optional<std::string>> code_hash(const std::string& team) override;
    support::Result<PutOutcome> put_object(const std::string& team, ObjectKind kind,
                                           const StoredObject& object,
                                           std::uint64_t quota) override;
    support::Result<std::uint64_t> stored_bytes(const std::string& team, ObjectKind kind,
                                                const std::string& key) override;
    support::Result<std::optional<StoredObject>>
    find_object(const std::string& team, ObjectKind kind, const std::string& key) override;
    support::Result<std::vector<StoredObject>> list_objects(const std::string& team,
                                                            ObjectKind kind) override;
    support::Result<std::vector<std::string>> referenced_blobs() override;
    support::Result<void> set_playing(const std::string& team, const std::string& name,
                                      bool playing, std::int64_t now_ms) override;
    support::Result<std::vector<std::string>> playing(const std::string& team, std::int64_t now_ms,
                                                      std::int64_t ttl_ms) override;

  private:
    // A std::mutex must not be locked twice by one thread, so code that already holds mutex_ has
    // to come here and not to the public stored_bytes.
    support::Result<std::uint64_t> stored_bytes_locked(const std::string& team, ObjectKind kind,
                                                       const std::string& key);

    // Only stores the handle and opens nothing.
    explicit SqliteCatalog(sqlite3* db) : db_(db) {}

    sqlite3* db_;
    std::mutex mutex_;
};

} // namespace sync_server
