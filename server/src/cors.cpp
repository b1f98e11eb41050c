/*
 * Matches a request's Origin against the configured list and sets the CORS headers. preflight does
 * not set Access-Control-Allow-Origin itself, so a listed origin's OPTIONS answer needs decorate
 * as well.
 */
#include "cors.h"

#include "replies.h"

#include <algorithm>

namespace sync_server {

bool Cors::allowed(const std::string& origin) const {
    // Compares the whole text, so scheme, host and port must be spelt as in the list.
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void Cors::decorate(const httplib::Request& req, httplib::Response& res) const {
    std::string origin = req.get_header_value("Origin");
    // set_header adds to existing values, and browsers refuse a doubled allow header.
    if (!origin.empty() && allowed(origin) && !res.has_header("Access-Control-Allow-Origin")) {
        res.set_header("Access-Control-Allow-Origin", origin);
        // Tells caches that the answer differs by origin.
        res.set_header("Vary", "Origin");
    }
}

void Cors::preflight(const httplib::Request& req, httplib::Response& res) const {
    std::string origin = req.get_header_value("Origin");
    if (!origin.empty() && !allowed(origin)) {
        send_error(res, 403, "origin_not_allowed");
        return;
    }
    res.status = 204;
    res.set_header("Allow", "GET, HEAD, POST, PUT, OPTIONS");
    if (!origin.empty()) {
        res.set_header("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "teamId, lang, inviteCode, content-type");
        res.set_header("Access-Control-Max-Age", "600");
    }
}

} // namespace sync_server
