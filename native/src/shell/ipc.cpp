#include "shell/ipc.h"

#include "common/text/percent.h"
#include "shell/permissions.h"

#include <appconfig/permissions.h>

namespace shell {
namespace {

constexpr std::string_view json_type = "application/json";
constexpr std::string_view bytes_type = "application/octet-stream";
constexpr std::string_view text_type = "text/plain; charset=utf-8";

IpcResponse text_response(int status, std::string_view text) {
    return {status, std::string(text_type), Bytes(text.begin(), text.end())};
}

IpcResponse json_response(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return {200, std::string(json_type), Bytes(text.begin(), text.end())};
}

std::string header(const IpcRequest& request, std::string_view name) {
    auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

// The arguments of a call: the JSON body, or raw bytes with the other
// arguments in a header.
struct DecodedArgs {
    std::string json_text;
    std::optional<std::string> bytes_key;
    Bytes bytes;
};

DecodedArgs decode_args(IpcRequest& request) {
    DecodedArgs decoded;
    std::string type = header(request, "content-type");
    if (type.starts_with(bytes_type)) {
        decoded.bytes_key = header(request, "x-croplink-bytes-key");
        decoded.json_text = percent_decode(header(request, "x-croplink-args"));
        decoded.bytes = std::move(request.body);
    } else {
        decoded.json_text.assign(request.body.begin(), request.body.end());
    }
    if (decoded.json_text.empty()) {
        decoded.json_text = "{}";
    }
    return decoded;
}

void call_app_command(const AppCommands& commands, std::string name, DecodedArgs decoded,
                      const IpcReply& reply) {
    auto args = dispatch::CallArgs::from_json_text(decoded.json_text);
    if (!args) {
        return reply(text_response(400, args.error()));
    }
    if (decoded.bytes_key) {
        args->put_bytes(*decoded.bytes_key, std::move(decoded.bytes));
    }
    dispatch::Call call{name, std::move(args).value(), [reply](support::Result<dispatch::Json> answer) {
                       if (!answer) {
                           return reply(text_response(400, answer.error()));
                       }
                       reply(json_response(*answer));
                   }};
    if (!commands(std::move(call))) {
        reply(text_response(400, dispatch::Dispatcher::not_found_text(name)));
    }
}

void call_plugin(const PluginCommand& command, std::string window_label, DecodedArgs decoded,
                 const IpcReply& reply) {
    PluginCall call;
    call.window_label = std::move(window_label);
    try {
        call.args = Json::parse(decoded.json_text);
    } catch (const Json::parse_error& error) {
        return reply(text_response(400, error.what()));
    }
    if (!call.args.is_object()) {
        call.args = Json::object();
    }
    call.bytes_key = std::move(decoded.bytes_key);
    call.bytes = std::move(decoded.bytes);
    command(std::move(call), [reply](PluginAnswer answer) {
        if (!answer) {
            return reply(text_response(400, answer.error()));
        }
        if (Bytes* bytes = answer.bytes()) {
            return reply({200, std::string(bytes_type), std::move(*bytes)});
        }
        reply(json_response(*answer.json()));
    });
}

} // namespace

std::string percent_decode(std::string_view text) {
    return *support::text::percent_decode(text, support::text::BadEscape::Keep);
}

// WebKit sends no Origin header with a same-origin request of a custom
// scheme, but every cross-origin request carries one. Without it, the
// referring page, when there is one, names the origin.
std::string request_origin(const IpcRequest& request) {
    if (request.headers.contains("origin")) {
        return header(request, "origin");
    }
    std::string referer = header(request, "referer");
    if (referer.empty()) {
        return std::string(appconfig::permitted_origin);
    }
    auto scheme_end = referer.find("://");
    auto path_start =
        scheme_end == std::string::npos ? std::string::npos : referer.find('/', scheme_end + 3);
    return path_start == std::string::npos ? referer : referer.substr(0, path_start);
}

void IpcBridge::handle(IpcRequest request, IpcReply reply) const {
    const std::string origin = request_origin(request);
    if (origin != appconfig::permitted_origin) {
        return reply(text_response(403, "Origin not allowed: " + origin));
    }
    if (request.method != "POST") {
        return reply(text_response(405, "Calls are POST requests"));
    }
    if (!request.path.starts_with(ipc_path_prefix)) {
        return reply(text_response(404, "Not a call: " + request.path));
    }
    std::string name =
        percent_decode(std::string_view(request.path).substr(ipc_path_prefix.size()));
    DecodedArgs decoded = decode_args(request);
    if (!name.starts_with("plugin:")) {
        return call_app_command(commands_, std::move(name), std::move(decoded), reply);
    }
    if (auto allowed = check_permission(name, request.window_label, origin); !allowed) {
        return reply(text_response(400, allowed.error()));
    }
    const PluginCommand* command = plugins_.find(name);
    if (command == nullptr) {
        return reply(text_response(400, dispatch::Dispatcher::not_found_text(name)));
    }
    call_plugin(*command, std::move(request.window_label), std::move(decoded), reply);
}

} // namespace shell
