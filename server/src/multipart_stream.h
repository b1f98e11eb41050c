#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sync_server {

// multipart_boundary
//
// The boundary of a "multipart/form-data; boundary=..." content type (quoted
// or not, 1 to 70 characters), or nothing for any other content type.
std::optional<std::string> multipart_boundary(std::string_view content_type);

// MultipartStream
//
// Parses a multipart/form-data body as it arrives, in chunks of any size,
// without holding more than one part's headers and a boundary's length of it.
// `on_part` is called with each part's form name before its content; `on_data`
// with the content, piece by piece. Either refuses by answering false.
class MultipartStream {
  public:
    using PartStart = std::function<bool(const std::string& name)>;
    using PartData = std::function<bool(const char* data, size_t size)>;

    MultipartStream(const std::string& boundary, PartStart on_part, PartData on_data);

    // feed
    //
    // Takes the next bytes of the body; false when a callback refused or the
    // body is malformed, after which the stream takes nothing more.
    bool feed(const char* data, size_t size);

    // complete
    //
    // True once the closing boundary has been read.
    bool complete() const { return state_ == State::End; }

  private:
    enum class State { Preamble, Content, AfterDelimiter, Headers, End, Failed };

    bool step(size_t& offset);
    bool start_part(std::string_view headers);

    std::string delimiter_;
    PartStart on_part_;
    PartData on_data_;
    std::string buffer_;
    State state_ = State::Preamble;
};

} // namespace sync_server
