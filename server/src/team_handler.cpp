// Teams: creating one, joining one, and checking the code on every team request.
#include "body_reader.h"
#include "common/log/log.h"
#include "handlers.h"
#include "invite_code.h"
#include "replies.h"
#include "request_path.h"

#include <algorithm>

namespace sync_server {
namespace {

// Limits one field, while the next constant limits all of them together.
constexpr size_t kFieldLimit = 4096;
// The whole form: three short fields and their envelope.
constexpr size_t kFormLimit = 16 << 10;
// Counted in characters by utf8_length, not in bytes.
constexpr size_t kMinLength = 3;

// The join form shows a reason it has no text for as it stands, so these
// are written for the user.
constexpr const char* kNonAsciiName =
    "Team names may use only ASCII characters: letters A to Z without accents, digits, "
    "blanks and punctuation";
constexpr const char* kTooManyTeams =
    "Too many teams were created from this address; try again in an hour";

std::string held_back_text(std::chrono::seconds wait) {
    return "Too many wrong invitation codes; try again in " + std::to_string(wait.count()) +
           " seconds";
}

// Shared by the join form and authorize, which differ only in the reason: a sentence for the user
// or a short code for the client.
void send_held_back(httplib::Response& res, std::chrono::seconds wait, const std::string& reason) {
    res.set_header("Retry-After", std::to_string(wait.count()));
    send_error(res, 429, reason);
}

// Counts the bytes that do not continue a character, those not of the form 10xxxxxx. "Bär" is four
// bytes, of which 0xA4 is skipped, so the answer is 3. The text is not checked for being valid
// UTF-8.
size_t utf8_length(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

// Takes the code by value because an empty one is replaced by a generated one. Checks on the name
// and the creation limit come first, so that a refused request costs no hashing and no database
// write.
void create_team(Context& ctx, const std::string& team, std::string code, const std::string& client,
                 httplib::Response& res) {
    // An empty code passes here, as it asks for a generated one; "ab" is refused.
    if (utf8_length(team) < kMinLength || (!code.empty() && utf8_length(code) < kMinLength)) {
        send_error(res, 400, "teamId_or_inviteCode_too_short");
        return;
    }
    if (!is_valid_team_name(team)) {
        // The bytes are taken as unsigned, since with a signed char none would ever compare as
        // 0x80 or above. A name with "ä" gets 400 and the readable text, one with only ASCII
        // characters gets 409.
        bool non_ascii =
            std::any_of(team.begin(), team.end(), [](unsigned char c) { return c >= 0x80; });
        // Other names it refuses, such as with a slash, keep the reason clients know.
        send_error(res, non_ascii ? 400 : 409, non_ascii ? kNonAsciiName : "teamid_not_available");
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // This only asks and counts nothing; the event is recorded once the team exists.
    if (!ctx.team_creations.allows(client, now)) {
        send_error(res, 429, kTooManyTeams);
        return;
    }
    // Remembered before the code is filled in, because afterwards a generated code looks like a
    // chosen one.
    bool generated = code.empty();
    if (generated) {
        code = generate_invite_code();
    }
    // The catalog is given the hash, so the reply below is where a generated code is handed out.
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
    // The call worked but made no team. The reason is the same as for a refused ASCII name.
    if (!*created) {
        send_error(res, 409, "teamid_not_available");
        return;
    }
    // Recorded only after success, so taken names and server errors do not use up the hourly
    // allowance of the address.
    ctx.team_creations.record(client, now);
    support::log::info("croplink_sync_server", "Created team " + team);
    // A caller who chose the code knows it already and gets an empty object.
    send_success(res, generated ? nlohmann::ordered_json{{"inviteCode", code}}
                                : nlohmann::ordered_json::object());
}

void join_team(Context& ctx, const std::string& team, const std::string& code,
               const std::string& client, httplib::Response& res) {
    // Answered before the check, so a form without a code does not count as a wrong attempt.
    if (code.empty()) {
        send_error(res, 400, "no_teamId_or_inviteCode");
        return;
    }
    auto checked = ctx.codes.check(ctx.catalog, team, code, client);
    if (!checked) {
        send_server_error(res, checked.error());
    } else if (checked->verdict == CodeVerdict::HeldBack) {
        send_held_back(res, checked->retry_after, held_back_text(checked->retry_after));
    } else if (checked->verdict == CodeVerdict::Wrong) {
        // One reason covers both an unknown team and a wrong code, so the reply does not tell
        // which it was.
        send_error(res, 401, "teamid_not_available_or_wrong_password");
    } else {
        send_success(res);
    }
}

} // namespace

// Answers the team name when the code fits. On nullopt the error reply is already written to
// `res`, so the caller should return without touching it.
std::optional<std::string> authorize(Context& ctx, const httplib::Request& req,
                                     httplib::Response& res) {
    std::string team = req.get_header_value("teamId");
    std::string code = req.get_header_value("inviteCode");
    // A missing header reads as an empty string, so absent and empty values are refused alike,
    // before any attempt is counted.
    if (team.empty() || code.empty()) {
        send_error(res, 401, "no_teamId_or_inviteCode");
        return std::nullopt;
    }
    // Goes through the same ctx.codes as join_team, so both ways of trying a code share its state.
    auto checked = ctx.codes.check(ctx.catalog, team, code, ctx.clients.of(req));
    if (!checked) {
        send_server_error(res, checked.error());
        return std::nullopt;
    }
    if (checked->verdict == CodeVerdict::HeldBack) {
        send_held_back(res, checked->retry_after, "too_many_attempts");
        return std::nullopt;
    }
    if (checked->verdict == CodeVerdict::Wrong) {
        send_error(res, 401, "wrong_invite_code");
        return std::nullopt;
    }
    return team;
}

void handle_team_form(Context& ctx, const std::string& content_type, const httplib::Request& req,
                      httplib::Response& res, const httplib::ContentReader& read) {
    BodyFailure failure;
    // `failure` is meant to be read only when no fields come back; it then carries the status and
    // reason to send.
    auto fields = read_form_fields(content_type, read, kFieldLimit, kFormLimit, failure);
    if (!fields) {
        send_error(res, failure.status, failure.reason);
        return;
    }
    std::string team = (*fields)["teamId"];
    if (team.empty()) {
        send_error(res, 400, "no_team_id");
        return;
    }
    // Only the exact text "true" creates a team; "True", "1" or nothing at all means joining.
    if ((*fields)["isCreate"] == "true") {
        create_team(ctx, team, (*fields)["inviteCode"], ctx.clients.of(req), res);
    } else {
        join_team(ctx, team, (*fields)["inviteCode"], ctx.clients.of(req), res);
    }
}

} // namespace sync_server
