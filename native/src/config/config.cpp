#include "config/config.h"

#include "support/json/read_record.h"
#include "support/record/to_json.h"

namespace config {

using support::record::field;
using support::record::RecordInfo;

const RecordInfo& describe_record(std::type_identity<Config>) {
    static const RecordInfo info("Config",
                                 {
                                     field<&Config::savegameMapping>("savegameMapping"),
                                     field<&Config::gameDataDirectory>("gameDataDirectory"),
                                     field<&Config::teamId>("teamId"),
                                     field<&Config::inviteCode>("inviteCode"),
                                     field<&Config::name>("name"),
                                     field<&Config::lang>("lang"),
                                 });
    return info;
}

Config default_config(std::string gameDataDirectory) {
    Config c;
    c.gameDataDirectory = std::move(gameDataDirectory);
    return c;
}

support::Result<Config> read_config(std::string_view text) {
    return support::json::read_document<Config>(text);
}

Json to_json(const Config& config) {
    return support::record::to_json(config);
}

} // namespace config
