#pragma once

#include "context.h"

#include <httplib.h>
#include <optional>
#include <string>

// The request handlers. Routing (routes.cpp) has validated the path; team
// handlers receive the team that `authorize` let through.
namespace sync_server {

// authorize
//
// The caller's team when the `teamId` and `inviteCode` headers name a team
// and its code; otherwise answers 401 (429 while the caller is held back
// after wrong codes) and gives nothing.
std::optional<std::string> authorize(Context& ctx, const httplib::Request& req,
                                     httplib::Response& res);

// handle_team_form
//
// POST /: creates or joins a team from the multipart fields `teamId`,
// `inviteCode` and `isCreate`. `content_type` is the request's own, which
// routing set aside (see routes.h).
void handle_team_form(Context& ctx, const std::string& content_type, const httplib::Request& req,
                      httplib::Response& res, const httplib::ContentReader& read);

// upload_object
//
// Streams the multipart `file` to a new blob and indexes it under `key` with
// the JSON field named after the kind (`savegameInfo`, `modInfo`).
// `content_type` is the request's own, which routing set aside (see routes.h).
void upload_object(Context& ctx, const std::string& team, ObjectKind kind, const std::string& key,
                   const std::string& content_type, const httplib::Request& req,
                   httplib::Response& res, const httplib::ContentReader& read);

// list_objects
//
// GET / and GET /_mods: the team's savegames as {key, size, uploaded,
// savegameInfo}, or its mods as {key, modInfo}.
void list_objects(Context& ctx, const std::string& team, ObjectKind kind, httplib::Response& res);

// download_object
//
// Streams the bytes stored under `key`; 404 when there are none.
void download_object(Context& ctx, const std::string& team, ObjectKind kind, const std::string& key,
                     httplib::Response& res);

// list_players
//
// GET /_playerStatus: the names of the team playing now.
void list_players(Context& ctx, const std::string& team, httplib::Response& res);

// set_player_status
//
// POST /_playerStatus with JSON {"playing": bool, "name": text}.
void set_player_status(Context& ctx, const std::string& team, httplib::Response& res,
                       const httplib::ContentReader& read);

} // namespace sync_server
