/*
 * Builds the JSON answers, with send_json as the single place where a body is serialized and the
 * status is set. The other functions shape a body and pass it on.
 */
#include "replies.h"

#include "common/log/log.h"

namespace sync_server {

void send_json(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
    res.status = status;
    // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw on it
    // while the answer is being written.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
}

void send_error(httplib::Response& res, int status, const std::string& reason) {
    send_json(res, status, {{"status", "error"}, {"reason", reason}});
}

void send_server_error(httplib::Response& res, const std::string& text) {
    support::log::error("croplink_sync_server", text);
    send_error(res, 500, "server_error");
}

void send_success(httplib::Response& res, const nlohmann::ordered_json& extra) {
    nlohmann::ordered_json body = {{"status", "success"}};
    // A "status" member in extra would overwrite "success".
    body.update(extra);
    send_json(res, 200, body);
}

} // namespace sync_server
