/*
 * Splits a multipart body into parts with a state machine over a carry-over buffer. Each call to
 * feed appends a chunk, repeats step until it can go no further, then drops the consumed bytes.
 * The usual path is Preamble, AfterDelimiter, Headers, Content and back to AfterDelimiter, until a
 * delimiter followed by two dashes leads to End. Header text goes to start_part, which finds the
 * form name and asks the callback; a refusal there or from the data callback leads to Failed,
 * which is final.
 */
#include "multipart_stream.h"

#include <algorithm>
#include <cstring>

namespace sync_server {
namespace {

// Part headers are a few short lines; more is not a form this server takes.
constexpr size_t kHeadersLimit = 16 << 10;

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // for which its behaviour is undefined.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The value of parameter `key` in "type; a=1; key=value".
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
    size_t start = header.find(';');
    while (start != std::string_view::npos) {
        size_t end = header.find(';', start + 1);
        // For the last parameter end is npos; the length then wraps to a huge value and substr
        // cuts it at the end of the header.
        std::string_view item = trim(header.substr(start + 1, end - start - 1));
        size_t equals = item.find('=');
        if (equals != std::string_view::npos && lower(trim(item.substr(0, equals))) == key) {
            return std::string(unquote(trim(item.substr(equals + 1))));
        }
        start = end;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
    if (lower(trim(content_type.substr(0, content_type.find(';')))) != "multipart/form-data") {
        return std::nullopt;
    }
    auto boundary = parameter(content_type, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 70) {
        return std::nullopt;
    }
    return boundary;
}

MultipartStream::MultipartStream(const std::string& boundary, PartStart on_part, PartData on_data)
    : delimiter_("\r\n--" + boundary), on_part_(std::move(on_part)), on_data_(std::move(on_data)) {
    // The first delimiter may open the body without a line break before it.
    buffer_ = "\r\n";
}

bool MultipartStream::feed(const char* data, size_t size) {
    if (state_ == State::Failed) {
        return false;
    }
    if (state_ == State::End) {
        return true;
    }
    buffer_.append(data, size);
    size_t offset = 0;
    while (step(offset)) {
    }
    // Erased only after the loop, because step and the data callback work on pointers into the
    // buffer. What stays, such as the start of a delimiter, is looked at again with the next
    // chunk.
    buffer_.erase(0, offset);
    return state_ != State::Failed;
}

// One move of the state machine from `offset`; false when it needs more bytes
// or has stopped.
bool MultipartStream::step(size_t& offset) {
    const char* base = buffer_.data() + offset;
    size_t left = buffer_.size() - offset;
    switch (state_) {
    case State::Preamble:
    case State::Content: {
        const void* found = memmem(base, left, delimiter_.data(), delimiter_.size());
        // Without a match, the last bytes, one fewer than the delimiter has, are held back, since
        // a delimiter may be cut off there. With a 6-byte delimiter and 10 bytes left, 5 are taken
        // and 5 stay.
        size_t take = found ? static_cast<size_t>(static_cast<const char*>(found) - base)
                            : (left >= delimiter_.size() ? left - delimiter_.size() + 1 : 0);
        // Preamble bytes are skipped without a callback, and a part with no content causes no data
        // call.
        if (state_ == State::Content && take > 0 && !on_data_(base, take)) {
            state_ = State::Failed;
            return false;
        }
        offset += take;
        if (!found) {
            return false;
        }
        offset += delimiter_.size();
        state_ = State::AfterDelimiter;
        return true;
    }
    case State::AfterDelimiter:
        if (left < 2) {
            return false;
        }
        if (std::memcmp(base, "--", 2) == 0) {
            state_ = State::End;
            return false;
        }
        if (std::memcmp(base, "\r\n", 2) != 0) {
            state_ = State::Failed;
            return false;
        }
        offset += 2;
        state_ = State::Headers;
        return true;
    case State::Headers: {
        std::string_view rest(base, left);
        size_t end = rest.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            // A header block without its closing blank line may wait for more bytes, but only up
            // to the limit; otherwise a body that never ends its headers would keep growing the
            // buffer.
            if (left > kHeadersLimit) {
                state_ = State::Failed;
            }
            return false;
        }
        if (!start_part(rest.substr(0, end))) {
            state_ = State::Failed;
            return false;
        }
        offset += end + 4;
        state_ = State::Content;
        return true;
    }
    case State::End:
        offset = buffer_.size();
        return false;
    case State::Failed:
        return false;
    }
    return false;
}

bool MultipartStream::start_part(std::string_view headers) {
    size_t start = 0;
    while (start <= headers.size()) {
        size_t end = headers.find("\r\n", start);
        std::string_view line = headers.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos &&
            lower(trim(line.substr(0, colon))) == "content-disposition") {
            auto name = parameter(line.substr(colon + 1), "name");
            // The first Content-Disposition line decides: if it has no name, the part is refused
            // and on_part_ is not called.
            return name && on_part_(*name);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 2;
    }
    return false;
}

} // namespace sync_server
