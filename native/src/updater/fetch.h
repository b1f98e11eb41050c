#pragma once

#include "common/result/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// HTTP(S) requests of the updater, over libcurl with its certificate checks.
namespace updater {

// Transport
//
// Which addresses may be fetched: HTTPS always; plain HTTP only to a loopback
// address and only when `allow_loopback_http` is set (tests serve updates
// from 127.0.0.1). Redirects must stay on HTTPS.
struct Transport {
    bool allow_loopback_http = false;
};

// check_address
//
// Whether `transport` may fetch `url`; the refusal names the reason.
support::Result<void> check_address(std::string_view url, const Transport& transport);

// fetch_text
//
// The body of a GET of `url`; fails beyond `limit` bytes, on a transport
// error or an HTTP status of 400 and above.
support::Result<std::string> fetch_text(std::string_view url, const Transport& transport,
                                        std::size_t limit);

// DownloadProgress
//
// Told when the body begins (with its announced length, if any) and of every
// piece written; both run on the downloading thread.
struct DownloadProgress {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::size_t chunk_length)> chunk;
};

// download_to
//
// Streams the body of a GET of `url` into the open file `fd`, never holding
// more than one piece in memory; fails beyond `limit` bytes, when the body is
// shorter than announced, on a transport error or an HTTP error status.
// Answers the number of bytes written.
support::Result<std::uint64_t> download_to(std::string_view url, const Transport& transport, int fd,
                                           std::uint64_t limit, const DownloadProgress& progress);

} // namespace updater
