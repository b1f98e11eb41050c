/*
 * Maps each request to its handler by method and path. httplib calls guard first, which refuses
 * unwanted methods and bodies and sets the content type aside; then the route function for the
 * method splits the raw target, checks its shape, authorizes the caller and calls the handler. A
 * step that refuses writes its answer into the response and returns an empty optional, so the
 * caller just stops. Refusals that may leave a body unread also close the connection, as the
 * leftover bytes would otherwise be taken for the next request.
 */
#include "routes.h"

#include "handlers.h"
#include "replies.h"
#include "request_path.h"

namespace sync_server {
namespace {

using Segments = std::vector<std::string>;

constexpr const char* kMods = "_mods";
constexpr const char* kPlayerStatus = "_playerStatus";
constexpr const char* kBodyContentType = "X-Croplink-Body-Content-Type";

bool is_savegame_path(const Segments& s) {
    return s.size() == 3 && s[1] == "savegames";
}

// Needs a path that is_savegame_path accepts. "/red/savegames/a.zip" becomes
// "red/savegames/a.zip", the same key for upload and download.
std::string savegame_key(const Segments& s) {
    return s[0] + "/savegames/" + s[2];
}

// Checks the caller and that a savegame path names the caller's own team.
std::optional<std::string> authorize_for(Context& ctx, const Segments& segments,
                                         const httplib::Request& req, httplib::Response& res) {
    auto team = authorize(ctx, req, res);
    // Only savegame paths carry a team name. For the others the handler gets the authorized team,
    // so there is nothing to compare. An empty team passes straight through, with the answer left
    // as authorize set it.
    if (team && is_savegame_path(segments) && segments[0] != *team) {
        send_error(res, 403, "wrong_team");
        return std::nullopt;
    }
    return team;
}

std::optional<Segments> parse_path(const httplib::Request& req, httplib::Response& res) {
    auto segments = split_target(req.target);
    if (!segments) {
        // This also serves POST and PUT, whose body has not been read at this point.
        res.set_header("Connection", "close");
        send_error(res, 400, "invalid_path");
        return std::nullopt;
    }
    return std::move(*segments);
}

void route_get(Context& ctx, const httplib::Request& req, httplib::Response& res) {
    auto segments = parse_path(req, res);
    if (!segments) {
        return;
    }
    const Segments& s = *segments;
    // The path is judged before the caller, so an unknown path gets 404 even without valid
    // credentials. The chain of branches below relies on this test and checks little more than the
    // segment count.
    bool known = s.empty() || (s.size() == 1 && (s[0] == kMods || s[0] == kPlayerStatus)) ||
                 (s.size() == 2 && s[0] == kMods) || is_savegame_path(s);
    if (!known) {
        send_error(res, 404, "not_found");
        return;
    }
    auto team = authorize_for(ctx, s, req, res);
    if (!team) {
        return;
    }
    if (s.empty()) {
        list_objects(ctx, *team, ObjectKind::Savegame, res);
    } else if (s.size() == 1 && s[0] == kMods) {
        list_objects(ctx, *team, ObjectKind::Mod, res);
    } else if (s.size() == 1) {
        list_players(ctx, *team, res);
    } else if (s.size() == 2) {
        download_object(ctx, *team, ObjectKind::Mod, std::string(kMods) + "/" + s[1], res);
    } else {
        download_object(ctx, *team, ObjectKind::Savegame, savegame_key(s), res);
    }
}

void route_post(Context& ctx, const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& read) {
    auto segments = parse_path(req, res);
    if (!segments) {
        return;
    }
    // A POST to "/" goes to the team form without a call to authorize, unlike the other routes.
    if (segments->empty()) {
        handle_team_form(ctx, req.get_header_value(kBodyContentType), req, res, read);
        return;
    }
    if (segments->size() != 1 || (*segments)[0] != kPlayerStatus) {
        res.set_header("Connection", "close");
        send_error(res, 404, "not_found");
        return;
    }
    if (auto team = authorize(ctx, req, res)) {
        set_player_status(ctx, *team, res, read);
    } else {
        res.set_header("Connection", "close");
    }
}

void route_put(Context& ctx, const httplib::Request& req, httplib::Response& res,
               const httplib::ContentReader& read) {
    auto segments = parse_path(req, res);
    if (!segments) {
        return;
    }
    const Segments& s = *segments;
    if (s.size() != 1 && !is_savegame_path(s)) {
        res.set_header("Connection", "close");
        send_error(res, 404, "not_found");
        return;
    }
    auto team = authorize_for(ctx, s, req, res);
    if (!team) {
        res.set_header("Connection", "close");
        return;
    }
    std::string content_type = req.get_header_value(kBodyContentType);
    // A mod is uploaded to "/NAME" but stored and fetched under "_mods/NAME": a PUT to "/plow.zip"
    // is read back with a GET of "/_mods/plow.zip".
    if (s.size() == 1) {
        upload_object(ctx, *team, ObjectKind::Mod, std::string(kMods) + "/" + s[0], content_type,
                      req, res, read);
    } else {
        upload_object(ctx, *team, ObjectKind::Savegame, savegame_key(s), content_type, req, res,
                      read);
    }
}

// A request with Transfer-Encoding counts as having a body, since its length is not known ahead.
// "Content-Length: 0" counts as none, so a GET that sends it is let through.
bool has_body(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") &&
            req.get_header_value<std::uint64_t>("Content-Length") > 0);
}

// httplib's own multipart parser walks a body byte by byte, several times
// slower than the network; bodies are parsed by MultipartStream instead.
// Moving the content type aside before httplib reads the body makes it hand
// the raw bytes over. The request object is httplib's own, not const.
void take_over_body_parsing(const httplib::Request& req) {
    auto& request = const_cast<httplib::Request&>(req);
    // A header of this name sent by the client is dropped first, so that handlers see only the
    // value moved from Content-Type.
    request.headers.erase(kBodyContentType);
    if (request.has_header("Content-Type")) {
        // Copied before the erase, which destroys the stored value.
        std::string type = request.get_header_value("Content-Type");
        request.headers.erase("Content-Type");
        request.headers.emplace(kBodyContentType, type);
    }
}

// Refuses what would otherwise be read whole into memory: bodies on requests
// that take none, and methods the protocol does not use.
httplib::Server::HandlerResponse guard(Context& ctx, const httplib::Request& req,
                                       httplib::Response& res) {
    const std::string& m = req.method;
    // HEAD is listed because httplib serves it through the Get handlers.
    bool known = m == "GET" || m == "HEAD" || m == "POST" || m == "PUT" || m == "OPTIONS";
    if (known && (m == "POST" || m == "PUT" || !has_body(req))) {
        take_over_body_parsing(req);
        return httplib::Server::HandlerResponse::Unhandled;
    }
    // The refused body stays unread, so the connection cannot be used again.
    res.set_header("Connection", "close");
    send_error(res, known ? 413 : 405, known ? "body_not_allowed" : "method_not_allowed");
    ctx.cors.decorate(req, res);
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace

void install_routes(httplib::Server& server, Context& ctx) {
    server.set_pre_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
        return guard(ctx, req, res);
    });
    // The pattern matches every path, leaving the choice to the route functions, which work on the
    // raw target instead of the path httplib has already decoded.
    server.Get(".*", [&ctx](const httplib::Request& req, httplib::Response& res) {
        route_get(ctx, req, res);
    });
    server.Post(".*",
                [&ctx](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& read) { route_post(ctx, req, res, read); });
    server.Put(".*",
               [&ctx](const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& read) { route_put(ctx, req, res, read); });
    server.Options(".*", [&ctx](const httplib::Request& req, httplib::Response& res) {
        ctx.cors.preflight(req, res);
    });
    server.set_post_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
        ctx.cors.decorate(req, res);
    });
}

} // namespace sync_server
