#pragma once

#include "common/result/result.h"

#include <httplib.h>
#include <map>
#include <string>

namespace sync_server {

// BodyFailure
//
// Why a small body could not be read: too large (413) or cut off / malformed (400).
struct BodyFailure {
    int status;
    std::string reason;
};

// read_small_body
//
// The whole body, at most `limit` bytes; more fails with 413.
support::Result<std::string> read_small_body(const httplib::ContentReader& read, size_t limit,
                                             BodyFailure& failure);

// read_form_fields
//
// The text fields of a multipart body of `content_type` by name (the first of
// each name), each at most `field_limit` bytes, the whole body at most
// `body_limit`; more fails with 413.
support::Result<std::map<std::string, std::string>>
read_form_fields(const std::string& content_type, const httplib::ContentReader& read,
                 size_t field_limit, size_t body_limit, BodyFailure& failure);

} // namespace sync_server
