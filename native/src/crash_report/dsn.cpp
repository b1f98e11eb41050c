#include "crash_report/dsn.h"

namespace crash_report {

std::string Dsn::envelope_url() const {
    return scheme + "://" + host + path + "/api/" + project_id + "/envelope/";
}

std::string Dsn::auth_header(std::string_view client_name) const {
    return "Sentry sentry_version=7, sentry_client=" + std::string(client_name) +
           ", sentry_key=" + public_key;
}

std::string Dsn::text() const {
    return scheme + "://" + public_key + "@" + host + path + "/" + project_id;
}

Result<Dsn> parse_dsn(std::string_view text) {
    Dsn dsn;
    auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos) {
        return fail("crash-report address has no scheme");
    }
    dsn.scheme = std::string(text.substr(0, scheme_end));
    if (dsn.scheme != "http" && dsn.scheme != "https") {
        return fail("crash-report address must use http or https");
    }
    auto rest = text.substr(scheme_end + 3);
    auto at = rest.find('@');
    if (at == std::string_view::npos || at == 0) {
        return fail("crash-report address has no public key");
    }
    auto credentials = rest.substr(0, at);
    dsn.public_key = std::string(credentials.substr(0, credentials.find(':')));
    if (dsn.public_key.empty()) {
        return fail("crash-report address has no public key");
    }
    rest = rest.substr(at + 1);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        return fail("crash-report address has no host or project");
    }
    dsn.host = std::string(rest.substr(0, slash));
    auto location = rest.substr(slash);
    while (!location.empty() && location.back() == '/') {
        location.remove_suffix(1);
    }
    auto last = location.rfind('/');
    dsn.path = std::string(location.substr(0, last));
    dsn.project_id = std::string(location.substr(last + 1));
    if (dsn.project_id.empty() || dsn.project_id.find_first_of("?#") != std::string::npos) {
        return fail("crash-report address has no project id");
    }
    return dsn;
}

} // namespace crash_report
