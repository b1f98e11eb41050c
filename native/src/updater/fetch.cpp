/*
 * Fetches update data over libcurl, either into a string or straight into an open file, each with
 * a byte limit. Both paths begin in prepare, which refuses a forbidden address before a curl
 * handle exists and then sets the options they share. curl_easy_perform feeds the body piece by
 * piece to a write callback, whose sink counts the bytes and records why it stopped. The sink's
 * own failure marks are read before curl's code, because curl reports a callback that stops the
 * transfer as a mere write error.
 */
#include "updater/fetch.h"

#include "updater/staging.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace updater {
namespace {

// Gives up on a connection that brings less than a byte a second for a minute.
constexpr long connect_timeout_seconds = 30;
constexpr long stalled_seconds = 60;

void init_curl_once() {
    // A local static is initialised once, even when several threads arrive here together.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool is_ipv4_loopback(std::string_view host) {
    // 127.0.0.0/8, written as four decimal parts.
    int first = 0;
    // The first three parts must each be followed by a dot and the fourth must not: 127.0.1 fails
    // at its third part, 127.0.0.1.test at its fourth.
    for (int i = 0; i < 4; ++i) {
        std::size_t dot = host.find('.');
        if ((i == 3) != (dot == std::string_view::npos)) {
            return false;
        }
        std::string_view part = host.substr(0, dot);
        int value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character it cannot use, so a part such as "1a" parses as
        // 1 and is refused only because `end` falls short of the part's end.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value > 255) {
            return false;
        }
        if (i == 0) {
            first = value;
        }
        host = i == 3 ? std::string_view() : host.substr(dot + 1);
    }
    return first == 127;
}

bool is_loopback_host(std::string_view host) {
    // curl's URL parser leaves the brackets around an IPv6 host, so they belong to the text
    // compared here.
    return host == "localhost" || host == "[::1]" || is_ipv4_loopback(host);
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// curl keeps a pointer to `error`, so a Request must stay at one address while its handle is in
// use; pass it by reference.
struct Request {
    Easy easy{nullptr, curl_easy_cleanup};
    char error[CURL_ERROR_SIZE] = {};
};

support::Result<void> prepare(Request& request, std::string_view url, const Transport& transport) {
    if (auto allowed = check_address(url, transport); !allowed) {
        return allowed;
    }
    init_curl_once();
    request.easy.reset(curl_easy_init());
    CURL* curl = request.easy.get();
    if (curl == nullptr) {
        return support::fail("cannot start an HTTP request");
    }
    // curl copies the text, so the temporary string may die at the end of this statement.
    curl_easy_setopt(curl, CURLOPT_URL, std::string(url).c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, request.error);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR,
                     transport.allow_loopback_http ? "http,https" : "https");
    // Stricter than the list for the first address: a request that began on loopback HTTP can be
    // redirected to HTTPS but not to HTTP again.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Turns a status of 400 or above into an error code, so the body of an error page does not
    // reach the sink as if it were the update.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
    // These two limits watch for a stall. No limit on the total time is set, so a slow download
    // that keeps moving may finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stalled_seconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "croplink-25-updater");
    return {};
}

support::Error transfer_error(const Request& request, CURLcode code, std::string_view url) {
    // The buffer holds curl's detailed message when there is one; if it is still empty, the
    // general text for the code is used.
    std::string detail = request.error[0] != '\0' ? request.error : curl_easy_strerror(code);
    return support::fail("cannot fetch " + std::string(url) + ": " + detail);
}

struct TextSink {
    std::string text;
    std::size_t limit = 0;
    bool too_large = false;
};

// Returning fewer bytes than were offered makes curl end the transfer. The limit itself is
// allowed: with a limit of 10 and 8 bytes held, a piece of 2 is kept and a piece of 3 sets
// `too_large`.
std::size_t write_text(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TextSink*>(user);
    std::size_t length = size * count;
    if (sink->text.size() + length > sink->limit) {
        sink->too_large = true;
        return 0;
    }
    sink->text.append(data, length);
    return length;
}

struct FileSink {
    CURL* curl = nullptr;
    int fd = -1;
    std::uint64_t written = 0;
    std::uint64_t limit = 0;
    const DownloadProgress* progress = nullptr;
    bool started = false;
    bool too_large = false;
    int write_errno = 0;

    // Announces the body once. write_file calls this for every piece and download_to calls it
    // again after a success, so an empty body, which brings no piece, is announced too.
    void start() {
        if (started) {
            return;
        }
        started = true;
        // curl answers -1 when the server gave no length; that becomes nullopt, while an announced
        // 0 stays 0.
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (progress->started) {
            progress->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
        }
    }
};

std::size_t write_file(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    std::size_t length = size * count;
    sink->start();
    // Checked before writing, so the file never receives a byte beyond the limit.
    if (sink->written + length > sink->limit) {
        sink->too_large = true;
        return 0;
    }
    // The error number is kept in the sink because later calls may change errno before download_to
    // builds its message.
    if ((sink->write_errno = write_all(sink->fd, data, length)) != 0) {
        return 0;
    }
    sink->written += length;
    if (sink->progress->chunk) {
        sink->progress->chunk(length);
    }
    return length;
}

} // namespace

support::Result<void> check_address(std::string_view url, const Transport& transport) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    // With no flags set, curl does not guess a missing scheme, so an address without one is
    // refused here.
    if (!parsed ||
        curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return support::fail("invalid update address \"" + std::string(url) + "\"");
    }
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
    // Both texts belong to curl and may be null; they are copied first and then given back with
    // curl_free.
    std::string scheme_text = scheme != nullptr ? scheme : "";
    std::string host_text = host != nullptr ? host : "";
    curl_free(scheme);
    curl_free(host);
    if (scheme_text == "https") {
        return {};
    }
    if (scheme_text == "http" && transport.allow_loopback_http && is_loopback_host(host_text)) {
        return {};
    }
    return support::fail("refusing to fetch " + std::string(url) +
                         ": updates are fetched over HTTPS only");
}

support::Result<std::string> fetch_text(std::string_view url, const Transport& transport,
                                        std::size_t limit) {
    Request request;
    if (auto ready = prepare(request, url, transport); !ready) {
        return support::fail(ready.error());
    }
    TextSink sink;
    sink.limit = limit;
    curl_easy_setopt(request.easy.get(), CURLOPT_WRITEFUNCTION, write_text);
    curl_easy_setopt(request.easy.get(), CURLOPT_WRITEDATA, &sink);
    CURLcode code = curl_easy_perform(request.easy.get());
    if (sink.too_large) {
        return support::fail("cannot fetch " + std::string(url) + ": the answer is larger than " +
                             std::to_string(limit) + " bytes");
    }
    if (code != CURLE_OK) {
        return transfer_error(request, code, url);
    }
    return std::move(sink.text);
}

support::Result<std::uint64_t> download_to(std::string_view url, const Transport& transport, int fd,
                                           std::uint64_t limit, const DownloadProgress& progress) {
    Request request;
    if (auto ready = prepare(request, url, transport); !ready) {
        return support::fail(ready.error());
    }
    // The sink borrows the handle, the descriptor and `progress`. The descriptor is not closed
    // here, and after a failure the pieces already written remain in the file for the caller to
    // deal with.
    FileSink sink{.curl = request.easy.get(), .fd = fd, .limit = limit, .progress = &progress};
    curl_easy_setopt(request.easy.get(), CURLOPT_WRITEFUNCTION, write_file);
    curl_easy_setopt(request.easy.get(), CURLOPT_WRITEDATA, &sink);
    CURLcode code = curl_easy_perform(request.easy.get());
    if (sink.too_large) {
        return support::fail("cannot download " + std::string(url) +
                             ": the package is larger than " + std::to_string(limit) + " bytes");
    }
    if (sink.write_errno != 0) {
        return support::fail("cannot write the downloaded package: " +
                             std::string(std::strerror(sink.write_errno)));
    }
    if (code != CURLE_OK) {
        return transfer_error(request, code, url);
    }
    sink.start();
    return sink.written;
}

} // namespace updater
