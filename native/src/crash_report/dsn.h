#pragma once

#include "common/result/result.h"

#include <string>
#include <string_view>

namespace crash_report {

using support::fail;
using support::Result;

// Dsn
//
// The parts of a project address "scheme://public_key[:secret]@host[:port][/path]/project"
// that the client needs. The secret part, if any, is dropped: envelopes are
// authenticated with the public key only.
struct Dsn {
    std::string scheme;
    std::string public_key;
    std::string host; // with ":port" when the address gives one
    std::string path; // the part before the project id, without a trailing "/"
    std::string project_id;

    // envelope_url
    //
    // Where envelopes are posted: scheme://host/path/api/<project>/envelope/.
    std::string envelope_url() const;

    // auth_header
    //
    // The value of the X-Sentry-Auth header for this project.
    std::string auth_header(std::string_view client_name) const;

    // text
    //
    // The address without its secret, as it is written into envelope headers.
    std::string text() const;
};

// parse_dsn
//
// Splits a project address; fails with a reason that never repeats the key.
Result<Dsn> parse_dsn(std::string_view text);

} // namespace crash_report
