#pragma once

#include "common/result/result.h"
#include "common/values/values.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dispatch {

using support::Bytes;
using support::ByteStream;
using support::Json;

// Payload
//
// A bytes argument as it came: in memory (a JSON number array, or a raw body
// read whole), or a raw body still arriving.
using Payload = std::variant<Bytes, ByteStream>;

// read_whole
//
// Every byte of the stream, or the reason it stopped.
support::Result<Bytes> read_whole(ByteStream& stream);

// CallArgs
//
// The arguments of one call from the page: a JSON object of named members,
// plus byte payloads that arrived raw under a key (whole, or as a stream still
// arriving); or a raw payload alone.
// Top-level JSON arrays are read straight into byte buffers while parsing, so a
// large bytes argument never becomes a JSON value per byte.
class CallArgs {
  public:
    // from_json_text
    //
    // Parses the arguments object. A text that is not JSON fails with the
    // parser's message; a JSON value that is not an object counts as no members.
    static support::Result<CallArgs> from_json_text(std::string_view text);

    // from_json
    //
    // Arguments from an already parsed object.
    static CallArgs from_json(const Json& object);

    // raw_payload
    //
    // A call that carried raw bytes instead of an arguments object.
    static CallArgs raw_payload(Bytes payload);

    // put_bytes
    //
    // Attaches a raw byte payload under `key`, next to the object's members.
    void put_bytes(std::string key, Bytes bytes);

    // put_stream
    //
    // Attaches a raw byte payload that is still arriving under `key`, for a
    // command that takes it as it comes (take_payload).
    void put_stream(std::string key, ByteStream stream);

    // take_text / take_bytes
    //
    // Moves the member `key` out as the wanted type; on failure, the reason
    // text of the rejection (missing key, bytes payload, invalid type, invalid
    // value, or why a payload stopped arriving). A payload still arriving is
    // read whole.
    support::Result<std::string> take_text(std::string_view key, std::string_view command);
    support::Result<Bytes> take_bytes(std::string_view key, std::string_view command);

    // take_payload
    //
    // As take_bytes, but a payload still arriving stays a stream.
    support::Result<Payload> take_payload(std::string_view key, std::string_view command);

  private:
    struct ByteArray {
        Bytes bytes;
        std::optional<std::string> element_error; // first element that is not a u8
    };
    friend class ArgsSaxHandler;

    bool raw_only_ = false;
    // every member that is not an array; a member object only as its kind
    std::map<std::string, Json, std::less<>> scalars_;
    std::map<std::string, ByteArray, std::less<>> arrays_;
    std::map<std::string, Bytes, std::less<>> raw_;
    std::map<std::string, ByteStream, std::less<>> streams_;
};

} // namespace dispatch
