// Who is playing: names set and cleared by the players, forgotten 12 hours after the last set.
#include "body_reader.h"
#include "clock.h"
#include "handlers.h"
#include "json_input.h"
#include "replies.h"

namespace sync_server {
namespace {

constexpr size_t kBodyLimit = 64 << 10;
// Counted in bytes, not characters, so a name with non-ASCII letters reaches the limit sooner.
constexpr size_t kNameLimit = 256;
constexpr std::int64_t kPlayingTtlMs = 12ll * 60 * 60 * 1000;

} // namespace

// The age limit is applied while reading, so a name drops off the list without a request having to
// clear it.
void list_players(Context& ctx, const std::string& team, httplib::Response& res) {
    auto names = ctx.catalog.playing(team, now_ms(), kPlayingTtlMs);
    if (!names) {
        send_server_error(res, names.error());
        return;
    }
    send_json(res, 200, nlohmann::ordered_json(*names));
}

void set_player_status(Context& ctx, const std::string& team, httplib::Response& res,
                       const httplib::ContentReader& read) {
    BodyFailure failure;
    auto body = read_small_body(read, kBodyLimit, failure);
    if (!body) {
        send_error(res, failure.status, failure.reason);
        return;
    }
    auto parsed = parse_json_input(*body);
    if (!parsed && parsed.error() == JsonRefusal::TooDeep) {
        send_error(res, 400, "json_too_deep");
        return;
    }
    // Malformed JSON becomes a null value here, which fails the is_object test below and gets the
    // same answer as JSON of the wrong shape.
    nlohmann::ordered_json status = parsed ? std::move(*parsed) : nlohmann::ordered_json();
    // The order of these tests matters. contains comes before operator[], which would insert a
    // missing key, and is_string comes before get_ref, which throws on another type.
    if (!status.is_object() || !status.contains("playing") || !status["playing"].is_boolean() ||
        !status.contains("name") || !status["name"].is_string() ||
        status["name"].get_ref<const std::string&>().empty() ||
        status["name"].get_ref<const std::string&>().size() > kNameLimit) {
        send_error(res, 400, "invalid_player_status");
        return;
    }
    // The time comes from the server's clock, so the expiry does not depend on the player's.
    // Sending playing as true again restarts the 12 hours.
    auto saved = ctx.catalog.set_playing(team, status["name"].get<std::string>(),
                                         status["playing"].get<bool>(), now_ms());
    if (!saved) {
        send_server_error(res, saved.error());
        return;
    }
    send_success(res);
}

} // namespace sync_server
