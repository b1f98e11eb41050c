#include "shell/plugin_registry.h"

namespace shell {

void PluginRegistry::add(std::string name, PluginCommand command) {
    commands_[std::move(name)] = std::move(command);
}

const PluginCommand* PluginRegistry::find(std::string_view name) const {
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
}

namespace {

support::Error invalid(std::string_view key, std::string_view reason) {
    return support::fail("invalid args `" + std::string(key) + "`: " + std::string(reason));
}

} // namespace

support::Result<std::optional<std::string>> optional_text_arg(const Json& args,
                                                              std::string_view key) {
    auto found = args.find(key);
    if (found == args.end() || found->is_null()) {
        return std::optional<std::string>();
    }
    if (!found->is_string()) {
        return invalid(key, "expected a string");
    }
    return std::optional<std::string>(found->get<std::string>());
}

support::Result<std::string> text_arg(const Json& args, std::string_view key) {
    auto text = optional_text_arg(args, key);
    if (!text) {
        return support::fail(text.error());
    }
    if (!text->has_value()) {
        return invalid(key, "missing required key " + std::string(key));
    }
    return std::move(**text);
}

support::Result<Bytes> bytes_arg(PluginCall& call, std::string_view key) {
    if (call.bytes_key == key) {
        return std::move(call.bytes);
    }
    auto found = call.args.find(key);
    if (found == call.args.end() || !found->is_array()) {
        return invalid(key, "expected bytes");
    }
    Bytes bytes;
    bytes.reserve(found->size());
    for (const auto& element : *found) {
        if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) {
            return invalid(key, "expected numbers from 0 to 255");
        }
        bytes.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
    }
    return bytes;
}

} // namespace shell
