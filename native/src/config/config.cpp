#include "config/config.h"

#include "support/json/record.h"

namespace config {
namespace {

using support::Result;
using support::json::Document;
using support::json::Field;
using support::json::read_text;
using support::json::write_text;

Result<void> read_mapping(Config& c, const Document&, Json& value) {
    if (!value.is_object()) {
        return support::fail(support::json::invalid_type(support::json::describe(value), "a map"));
    }
    for (auto& [key, member] : value.items()) {
        if (!member.is_string()) {
            return support::fail(
                support::json::invalid_type(support::json::describe(member), "a string"));
        }
        c.savegameMapping[key] = std::move(member.get_ref<std::string&>());
    }
    return {};
}

Json write_mapping(const Config& c) {
    Json out = Json::object();
    for (const auto& [key, value] : c.savegameMapping) {
        out[key] = value;
    }
    return out;
}

const std::array<Field<Config>, 6> config_fields = {{
    {"savegameMapping", true, read_mapping, write_mapping},
    {"gameDataDirectory", true, read_text<Config, &Config::gameDataDirectory>,
     write_text<Config, &Config::gameDataDirectory>},
    {"teamId", false, read_text<Config, &Config::teamId>, write_text<Config, &Config::teamId>},
    {"inviteCode", false, read_text<Config, &Config::inviteCode>,
     write_text<Config, &Config::inviteCode>},
    {"name", false, read_text<Config, &Config::name>, write_text<Config, &Config::name>},
    {"lang", false, read_text<Config, &Config::lang>, write_text<Config, &Config::lang>},
}};

} // namespace

Config default_config(std::string gameDataDirectory) {
    Config c;
    c.gameDataDirectory = std::move(gameDataDirectory);
    return c;
}

Result<Config> read_config(std::string_view text) {
    auto document = support::json::parse_strict(text);
    if (!document) {
        return support::Error{document.error()};
    }
    return support::json::read_record(*document, document->value, "struct Config", config_fields);
}

Json to_json(const Config& config) {
    return support::json::write_record(config, config_fields);
}

} // namespace config
