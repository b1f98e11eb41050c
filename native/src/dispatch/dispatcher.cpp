/*
 * Matches a call to a command by name, converts the arguments its spec declares and answers
 * through the call's respond. dispatch runs the command on the caller's thread or posts it to the
 * worker pool, and run does the conversion and calls the body. A false result from dispatch means
 * that no command matched and nothing was answered.
 */
#include "dispatch/dispatcher.h"

#include "crash_report/capture.h"

namespace dispatch {

Dispatcher::Dispatcher(app::AppHandle app, std::vector<CommandSpec> commands, WorkerPool& workers)
    : app_(std::move(app)), commands_(std::move(commands)), workers_(workers) {}

std::string Dispatcher::not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

bool Dispatcher::dispatch(Call call) {
    for (const auto& spec : commands_) {
        if (spec.name != call.name) {
            continue;
        }
        if (spec.runs == Runs::OnWorkers) {
            // The task holds this and a reference into commands_, so the dispatcher must outlive
            // queued tasks and the list must not change.
            workers_.post([this, &spec, call = std::move(call)]() mutable {
                // Copied first, because call is moved into run and the catch block still needs a
                // way to answer.
                auto respond = call.respond;
                try {
                    run(spec, std::move(call));
                } catch (...) {
                    // The task ends here (the pool reports it); the page still
                    // gets an answer instead of waiting forever.
                    respond(support::fail(
                        "command " + std::string(spec.name) + " failed: " +
                        crash_report::describe_exception(std::current_exception()).value));
                    throw;
                }
            });
        } else {
            run(spec, std::move(call));
        }
        return true;
    }
    return false;
}

void Dispatcher::run(const CommandSpec& spec, Call call) const {
    std::map<std::string_view, Args::Value, std::less<>> values;
    for (const auto& arg : spec.args) {
        // The first argument that fails is answered and ends run, so the body does not see partial
        // arguments.
        auto reject = [&](const std::string& reason) {
            call.respond(support::fail("invalid args `" + std::string(arg.key) + "` for command `" +
                                       std::string(spec.name) + "`: " + reason));
        };
        if (arg.type == ArgType::Text) {
            auto text = call.args.take_text(arg.key, spec.name);
            if (!text) {
                return reject(text.error());
            }
            values.emplace(arg.key, std::move(text).value());
        } else if (arg.type == ArgType::Bytes) {
            auto bytes = call.args.take_bytes(arg.key, spec.name);
            if (!bytes) {
                return reject(bytes.error());
            }
            values.emplace(arg.key, std::move(bytes).value());
        } else {
            // Types other than Text and Bytes end up here, where the body may receive a stream
            // that is still arriving.
            auto payload = call.args.take_payload(arg.key, spec.name);
            if (!payload) {
                return reject(payload.error());
            }
            values.emplace(arg.key, std::move(payload).value());
        }
    }
    Args args(std::move(values));
    call.respond(spec.body(app_, args));
}

} // namespace dispatch
