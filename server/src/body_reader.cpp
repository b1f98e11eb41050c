/*
 * Collects request bodies in memory under size limits, chunk by chunk as httplib delivers them. A
 * callback that returns false stops the read, and the reason is left in the caller's BodyFailure,
 * which has meaning only when the result is an error.
 */
#include "body_reader.h"

#include "multipart_stream.h"

namespace sync_server {
namespace {

using support::fail;

constexpr const char* kTooLarge = "too_large";
constexpr const char* kIncomplete = "incomplete_body";

// Appends `data` unless that would pass `limit`.
bool append_within(std::string& text, const char* data, size_t size, size_t limit,
                   BodyFailure& failure) {
    // Exactly `limit` bytes still fit; a chunk that would pass it is refused whole.
    if (text.size() + size > limit) {
        failure = {413, kTooLarge};
        return false;
    }
    text.append(data, size);
    return true;
}

} // namespace

support::Result<std::string> read_small_body(const httplib::ContentReader& read, size_t limit,
                                             BodyFailure& failure) {
    // Set beforehand, so a read that breaks off by itself reports 400; the size check overwrites
    // it with 413.
    failure = {400, kIncomplete};
    std::string body;
    if (!read([&](const char* data, size_t size) {
            return append_within(body, data, size, limit, failure);
        })) {
        return fail(failure.reason);
    }
    return body;
}

support::Result<std::map<std::string, std::string>>
read_form_fields(const std::string& content_type, const httplib::ContentReader& read,
                 size_t field_limit, size_t body_limit, BodyFailure& failure) {
    failure = {400, kIncomplete};
    auto boundary = multipart_boundary(content_type);
    if (!boundary) {
        failure = {400, "expected_multipart_form_data"};
        return fail(failure.reason);
    }
    std::map<std::string, std::string> fields;
    std::string* current = nullptr;
    std::string ignored;
    MultipartStream body(
        *boundary,
        [&](const std::string& name) {
            // Map entries don't move on insertion, so `current` stays valid. Repeated fields go to
            // `ignored`, still under the field limit.
            auto [it, inserted] = fields.try_emplace(name);
            current = inserted ? &it->second : &ignored;
            ignored.clear();
            return true;
        },
        [&](const char* data, size_t size) {
            return append_within(*current, data, size, field_limit, failure);
        });
    size_t body_size = 0;
    auto counted = [&](const char* data, size_t size) {
        // Counts raw bytes, boundaries and part headers included.
        body_size += size;
        if (body_size > body_limit) {
            failure = {413, kTooLarge};
            return false;
        }
        return body.feed(data, size);
    };
    // A read can succeed yet end before the closing boundary, hence the second check.
    if (!read(counted) || !body.complete()) {
        return fail(failure.reason);
    }
    return fields;
}

} // namespace sync_server
