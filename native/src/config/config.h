#pragma once

#include "common/result/result.h"
#include "common/values/values.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace config {

using support::Json;

// Config
//
// The user's settings as config.json holds them, fields in their written order.
struct Config {
    // local savegame folder name to the key of its archive on the sync server
    std::unordered_map<std::string, std::string> savegameMapping;
    // the game's data folder, relative to Documents or absolute
    std::string gameDataDirectory;
    std::optional<std::string> teamId;
    std::optional<std::string> inviteCode;
    std::optional<std::string> name;
    std::optional<std::string> lang;
};

// default_config
//
// No mapping, the given data folder, no optional field.
Config default_config(std::string gameDataDirectory);

// read_config
//
// Reads a Config from JSON text strictly: one object (or an array of the six
// values) with only JSON white space after it and no byte-order mark; unknown
// keys skipped; a known key twice, a missing `savegameMapping` or
// `gameDataDirectory`, or a value of another type fails with a text naming it.
support::Result<Config> read_config(std::string_view text);

// to_json
//
// All six keys in order, absent optional fields as null; the mapping's
// member order is not fixed.
Json to_json(const Config& config);

} // namespace config
