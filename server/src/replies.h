#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace sync_server {

// send_json
//
// Answers `body` as JSON with `status`.
void send_json(httplib::Response& res, int status, const nlohmann::ordered_json& body);

// send_error
//
// Answers {"status":"error","reason":reason} with `status`.
void send_error(httplib::Response& res, int status, const std::string& reason);

// send_server_error
//
// Logs `text` and answers 500 with the reason "server_error"; the details
// stay in the log.
void send_server_error(httplib::Response& res, const std::string& text);

// send_success
//
// Answers {"status":"success"} followed by the members of `extra`.
void send_success(httplib::Response& res,
                  const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());

} // namespace sync_server
