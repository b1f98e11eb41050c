#pragma once

#include "common/result/result.h"
#include "common/values/values.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dispatch {

using support::Bytes;
using support::Json;

// CallArgs
//
// The arguments of one call from the page: a JSON object of named members,
// plus byte payloads that arrived raw under a key; or a raw payload alone.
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

    // take_text / take_bytes
    //
    // Moves the member `key` out as the wanted type; on failure, the reason
    // text of the rejection (missing key, bytes payload, invalid type, invalid
    // value).
    support::Result<std::string> take_text(std::string_view key, std::string_view command);
    support::Result<Bytes> take_bytes(std::string_view key, std::string_view command);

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
};

} // namespace dispatch
