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
    dispatch::Payload bytes;
};

// The body in memory, read whole when it is still arriving.
support::Result<Bytes> whole_body(IpcRequest& request) {
    if (!request.body_stream) {
        return std::move(request.body);
    }
    auto body = dispatch::read_whole(request.body_stream);
    if (!body) {
        return support::fail("the call's body stopped arriving: " + body.error());
    }
    return body;
}

// A raw bytes body stays a stream where `keep_stream` allows it.
support::Result<DecodedArgs> decode_args(IpcRequest& request, bool keep_stream) {
    DecodedArgs decoded;
    std::string type = header(request, "content-type");
    bool raw = type.starts_with(bytes_type);
    if (raw && keep_stream && request.body_stream) {
        decoded.bytes = std::move(request.body_stream);
    } else {
        auto body = whole_body(request);
        if (!body) {
            return support::fail(body.error());
        }
        if (raw) {
            decoded.bytes = std::move(body).value();
        } else {
            decoded.json_text.assign(body->begin(), body->end());
        }
    }
    if (raw) {
        decoded.bytes_key = header(request, "x-croplink-bytes-key");
        decoded.json_text = percent_decode(header(request, "x-croplink-args"));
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
        if (auto* arriving = std::get_if<support::ByteStream>(&decoded.bytes)) {
            args->put_stream(*decoded.bytes_key, std::move(*arriving));
        } else {
            args->put_bytes(*decoded.bytes_key, std::get<Bytes>(std::move(decoded.bytes)));
        }
    }
    dispatch::Call call{name, std::move(args).value(),
                        [reply](support::Result<dispatch::Json> answer) {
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
    call.bytes = std::get<Bytes>(std::move(decoded.bytes)); // plugins read bodies whole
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
    bool app_command = !name.starts_with("plugin:");
    auto decoded = decode_args(request, app_command);
    if (!decoded) {
        return reply(text_response(400, decoded.error()));
    }
    if (app_command) {
        return call_app_command(commands_, std::move(name), std::move(decoded).value(), reply);
    }
    if (auto allowed = check_permission(name, request.window_label, origin); !allowed) {
        return reply(text_response(400, allowed.error()));
    }
    const PluginCommand* command = plugins_.find(name);
    if (command == nullptr) {
        return reply(text_response(400, dispatch::Dispatcher::not_found_text(name)));
    }
    call_plugin(*command, std::move(request.window_label), std::move(decoded).value(), reply);
}

} // namespace shell
