#pragma once

#include "common/result/result.h"
#include "common/values/values.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace support::json {

using support::Json;

// Document
//
// A parsed JSON text. Objects keep their members in the order read; a key that
// stands twice keeps its first place and its last value, and is remembered so
// that a record reader can refuse it.
class Document {
  public:
    Json value;

    // repeated_keys
    //
    // The keys that stood more than once in `object`, a value inside `value`.
    const std::vector<std::string>& repeated_keys(const Json& object) const;

    // compact
    //
    // Whether the text was `value` written exactly as write_compact writes
    // it: no white space outside strings, only the escapes the writer uses,
    // no key twice. False also when that was not looked into.
    bool compact() const { return compact_; }

  private:
    friend class DocumentBuilder;
    friend Result<Document> parse_strict(std::string_view text);
    bool compact_ = false;
    // keyed by the address of an object's member table, which stays put
    // when the value holding it moves
    std::unordered_map<const void*, std::vector<std::string>> repeated_;
};

// max_depth
//
// How deeply arrays and objects may nest. Deeper input is refused: the value
// would be too deep for the JSON writer and for anyone reading it after us.
inline constexpr std::size_t max_depth = 512;

// parse_strict
//
// Reads exactly one JSON value, with nothing but JSON white space (blank, tab,
// line feed, carriage return) around it. A byte-order mark is not skipped.
// The error text names the line and column. Linear in the text's size;
// nesting deeper than max_depth fails.
Result<Document> parse_strict(std::string_view text);

} // namespace support::json
