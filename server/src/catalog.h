#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sync_server {

// ObjectKind
//
// The two kinds of archive a team keeps; each has its own list.
enum class ObjectKind { Savegame, Mod };

// StoredObject
//
// One archive of a team as the index knows it: its key, the blob holding its
// bytes, its size, when it was uploaded (Unix milliseconds) and the JSON text
// uploaded with it.
struct StoredObject {
    std::string key;
    std::string blob;
    std::uint64_t size = 0;
    std::int64_t uploaded_ms = 0;
    std::string info;
};

// PutOutcome
//
// What `put_object` did: stored the object, replacing the blob named in
// `replaced_blob` if any, or refused it because the team's quota would be passed.
struct PutOutcome {
    bool over_quota = false;
    std::optional<std::string> replaced_blob;
};

// Catalog
//
// The index of teams, archives and playing status. The server ships a SQLite
// one; a shared database can take its place when the server runs on more than
// one machine. Every method is safe to call from several threads.
class Catalog {
  public:
    virtual ~Catalog() = default;

    // create_team
    //
    // Adds a team with the hash of its invite code; false when the name is taken.
    virtual support::Result<bool> create_team(const std::string& team,
                                              const std::string& code_hash) = 0;

    // code_hash
    //
    // The stored invite-code hash of a team, or nothing when there is no such team.
    virtual support::Result<std::optional<std::string>> code_hash(const std::string& team) = 0;

    // put_object
    //
    // Records `object` under its key, replacing any earlier one in one step,
    // unless the team's objects would then hold more than `quota` bytes.
    virtual support::Result<PutOutcome> put_object(const std::string& team, ObjectKind kind,
                                                   const StoredObject& object,
                                                   std::uint64_t quota) = 0;

    // stored_bytes
    //
    // The size of all the team's objects of both kinds, leaving out the one
    // under `key` of `kind`, which an upload there would replace.
    virtual support::Result<std::uint64_t> stored_bytes(const std::string& team, ObjectKind kind,
                                                        const std::string& key) = 0;

    // find_object
    //
    // The object under `key`, or nothing.
    virtual support::Result<std::optional<StoredObject>>
    find_object(const std::string& team, ObjectKind kind, const std::string& key) = 0;

    // list_objects
    //
    // The team's objects of one kind, ordered by key.
    virtual support::Result<std::vector<StoredObject>> list_objects(const std::string& team,
                                                                    ObjectKind kind) = 0;

    // referenced_blobs
    //
    // Every blob some object points to, so that the rest can be swept.
    virtual support::Result<std::vector<std::string>> referenced_blobs() = 0;

    // set_playing
    //
    // Marks `name` of `team` as playing since `now_ms`, or clears it.
    virtual support::Result<void> set_playing(const std::string& team, const std::string& name,
                                              bool playing, std::int64_t now_ms) = 0;

    // playing
    //
    // The names of `team` marked as playing within `ttl_ms` before `now_ms`, by name.
    virtual support::Result<std::vector<std::string>>
    playing(const std::string& team, std::int64_t now_ms, std::int64_t ttl_ms) = 0;
};

} // namespace sync_server
