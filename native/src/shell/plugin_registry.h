#pragma once

#include "common/result/result.h"
#include "common/values/values.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell {

using support::Bytes;
using support::Json;

// PluginCall
//
// One call of a plugin command: the calling window, the arguments object, and
// the raw bytes argument when the page sent one.
struct PluginCall {
    std::string window_label;
    Json args = Json::object();
    std::optional<std::string> bytes_key;
    Bytes bytes;
};

// PluginAnswer
//
// A JSON value or raw bytes, or the rejection text.
class PluginAnswer {
  public:
    PluginAnswer(Json value) : state_(std::move(value)) {}
    PluginAnswer(Bytes bytes) : state_(std::move(bytes)) {}
    PluginAnswer(support::Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() != 2; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return std::get<2>(state_).text; }

    // json / bytes
    //
    // The answer when it is of that kind, else null.
    Json* json() { return std::get_if<Json>(&state_); }
    Bytes* bytes() { return std::get_if<Bytes>(&state_); }

  private:
    std::variant<Json, Bytes, support::Error> state_;
};

// PluginReply
//
// Answers one call, exactly once, from any thread.
using PluginReply = std::function<void(PluginAnswer)>;

using PluginCommand = std::function<void(PluginCall call, PluginReply reply)>;

// PluginRegistry
//
// The plugin commands the shell answers, by full name
// ("plugin:<plugin>|<command>"). Plugins are added at start-up, before the
// first call; crash reporting adds its own here too.
class PluginRegistry {
  public:
    void add(std::string name, PluginCommand command);
    const PluginCommand* find(std::string_view name) const;

  private:
    std::map<std::string, PluginCommand, std::less<>> commands_;
};

// Argument helpers for plugin bodies; failures read like the dispatcher's.

// text_arg
//
// The text member `key` (or, for `optional_text_arg`, nothing when absent or null).
support::Result<std::string> text_arg(const Json& args, std::string_view key);
support::Result<std::optional<std::string>> optional_text_arg(const Json& args,
                                                              std::string_view key);

// bytes_arg
//
// The raw bytes sent under `key`, or a JSON array of 0-255 numbers there.
support::Result<Bytes> bytes_arg(PluginCall& call, std::string_view key);

} // namespace shell
