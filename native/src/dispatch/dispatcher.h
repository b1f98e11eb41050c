#pragma once

#include "app/app_handle.h"
#include "dispatch/call_args.h"
#include "dispatch/worker_pool.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dispatch {

// ArgType
//
// What a command takes for a key: text; bytes in memory; or bytes as they
// came (Payload), so that a raw body still arriving reaches the body as a
// stream and never has to be held whole. The body reads the stream on its own
// thread: the main thread, where the web view hands the body over, for a
// synchronous command.
enum class ArgType { Text, Bytes, Stream };

struct ArgSpec {
    std::string_view key;
    ArgType type;
};

enum class Runs { Synchronously, OnWorkers };

// Args
//
// The extracted arguments of one call, by the keys of the command's spec.
class Args {
  public:
    using Value = std::variant<std::string, Bytes, Payload>;
    explicit Args(std::map<std::string_view, Value, std::less<>> values)
        : values_(std::move(values)) {}
    std::string take_text(std::string_view key) {
        return std::move(std::get<std::string>(values_.at(key)));
    }
    Bytes take_bytes(std::string_view key) { return std::move(std::get<Bytes>(values_.at(key))); }
    Payload take_payload(std::string_view key) {
        return std::move(std::get<Payload>(values_.at(key)));
    }

  private:
    std::map<std::string_view, Value, std::less<>> values_;
};

// CommandSpec
//
// One entry of the command table: the exact name, the argument keys in the
// order they are read, where it runs, and its body, which is handed the app's
// handle and the arguments.
struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    Runs runs;
    std::function<Json(const app::AppHandle&, Args&)> body;
};

// Responder
//
// Answers one call: a JSON value, or a rejection text. Called exactly once,
// from the thread the command ran on.
using Responder = std::function<void(support::Result<Json>)>;

struct Call {
    std::string name;
    CallArgs args;
    Responder respond;
};

// Dispatcher
//
// Matches a call's name against the table, extracts its arguments by key and
// runs the body: synchronous commands on the caller's thread, the others on
// the worker pool.
class Dispatcher {
  public:
    Dispatcher(app::AppHandle app, std::vector<CommandSpec> commands, WorkerPool& workers);

    // dispatch
    //
    // False when no command has the call's name; the caller then rejects the
    // call with not_found_text. Otherwise the call is (or will be) answered.
    bool dispatch(Call call);

    static std::string not_found_text(std::string_view name);

  private:
    void run(const CommandSpec& spec, Call call) const;

    app::AppHandle app_;
    std::vector<CommandSpec> commands_;
    WorkerPool& workers_;
};

} // namespace dispatch
