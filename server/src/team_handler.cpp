// Teams: creating one, joining one, and checking the code on every team request.
#include "body_reader.h"
#include "common/log/log.h"
#include "handlers.h"
#include "invite_code.h"
#include "replies.h"
#include "request_path.h"

namespace sync_server {
namespace {

constexpr size_t kFieldLimit = 4096;
constexpr size_t kMinLength = 3;

size_t utf8_length(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

void create_team(Context& ctx, const std::string& team, std::string code, httplib::Response& res) {
    if (utf8_length(team) < kMinLength || (!code.empty() && utf8_length(code) < kMinLength)) {
        send_error(res, 400, "teamId_or_inviteCode_too_short");
        return;
    }
    if (!is_valid_team_name(team)) {
        send_error(res, 409, "teamid_not_available");
        return;
    }
    bool generated = code.empty();
    if (generated) {
        code = generate_invite_code();
    }
    auto hash = hash_invite_code(code);
    if (!hash) {
        send_server_error(res, hash.error());
        return;
    }
    auto created = ctx.catalog.create_team(team, *hash);
    if (!created) {
        send_server_error(res, created.error());
        return;
    }
    if (!*created) {
        send_error(res, 409, "teamid_not_available");
        return;
    }
    support::log::info("croplink_sync_server", "Created team " + team);
    send_success(res, generated ? nlohmann::ordered_json{{"inviteCode", code}}
                                : nlohmann::ordered_json::object());
}

void join_team(Context& ctx, const std::string& team, const std::string& code,
               httplib::Response& res) {
    if (code.empty()) {
        send_error(res, 400, "no_teamId_or_inviteCode");
        return;
    }
    auto hash = ctx.catalog.code_hash(team);
    if (!hash) {
        send_server_error(res, hash.error());
        return;
    }
    if (!*hash || !invite_code_matches(code, **hash)) {
        send_error(res, 401, "teamid_not_available_or_wrong_password");
        return;
    }
    send_success(res);
}

} // namespace

std::optional<std::string> authorize(Context& ctx, const httplib::Request& req,
                                     httplib::Response& res) {
    std::string team = req.get_header_value("teamId");
    std::string code = req.get_header_value("inviteCode");
    if (team.empty() || code.empty()) {
        send_error(res, 401, "no_teamId_or_inviteCode");
        return std::nullopt;
    }
    auto hash = ctx.catalog.code_hash(team);
    if (!hash) {
        send_server_error(res, hash.error());
        return std::nullopt;
    }
    if (!*hash || !invite_code_matches(code, **hash)) {
        send_error(res, 401, "wrong_invite_code");
        return std::nullopt;
    }
    return team;
}

void handle_team_form(Context& ctx, const std::string& content_type, httplib::Response& res,
                      const httplib::ContentReader& read) {
    BodyFailure failure;
    auto fields = read_form_fields(content_type, read, kFieldLimit, failure);
    if (!fields) {
        send_error(res, failure.status, failure.reason);
        return;
    }
    std::string team = (*fields)["teamId"];
    if (team.empty()) {
        send_error(res, 400, "no_team_id");
        return;
    }
    if ((*fields)["isCreate"] == "true") {
        create_team(ctx, team, (*fields)["inviteCode"], res);
    } else {
        join_team(ctx, team, (*fields)["inviteCode"], res);
    }
}

} // namespace sync_server
