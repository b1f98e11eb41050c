#include "config/config.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadConfig, ReadsTheSixFieldsAndSkipsOthers) {
    auto read = config::read_config(
        R"({"extra":[1,{"x":2}],"savegameMapping":{"savegame1":"k1","savegame2":"k2"},)"
        R"("gameDataDirectory":"My Games\\FarmingSimulator2025","teamId":"team","inviteCode":"c",)"
        R"("name":"Ann","lang":"de","more":null} )"
        "\r\n\t");
    ASSERT_TRUE(read) << read.error();
    auto json = config::to_json(*read);
    EXPECT_EQ(nlohmann::json::parse(json["savegameMapping"].dump()),
              (nlohmann::json{{"savegame1", "k1"}, {"savegame2", "k2"}}));
    json.erase("savegameMapping"); // the mapping's order is not fixed
    EXPECT_EQ(json.dump(), R"({"gameDataDirectory":"My Games\\FarmingSimulator2025",)"
                           R"("teamId":"team","inviteCode":"c","name":"Ann","lang":"de"})");
}

TEST(ReadConfig, AbsentOrNullOptionalFieldsAreWrittenAsNull) {
    for (const char* text : {R"({"savegameMapping":{},"gameDataDirectory":"d"})",
                             R"({"savegameMapping":{},"gameDataDirectory":"d","teamId":null,)"
                             R"("inviteCode":null,"name":null,"lang":null})",
                             R"([{},"d",null,null,null,null])"}) {
        auto read = config::read_config(text);
        ASSERT_TRUE(read) << text << ": " << read.error();
        EXPECT_EQ(config::to_json(*read).dump(),
                  R"({"savegameMapping":{},"gameDataDirectory":"d","teamId":null,)"
                  R"("inviteCode":null,"name":null,"lang":null})")
            << text;
    }
}

TEST(ReadConfig, RefusesWhatIsNoValidConfig) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"duplicate key",
         R"({"savegameMapping":{},"gameDataDirectory":"d","teamId":"a","teamId":"b"})",
         "duplicate field `teamId`"},
        {"missing data folder", R"({"savegameMapping":{}})", "missing field `gameDataDirectory`"},
        {"missing mapping", R"({"gameDataDirectory":"d"})", "missing field `savegameMapping`"},
        {"text after the object", R"({"savegameMapping":{},"gameDataDirectory":"d"}x)", "line 1"},
        {"a second value", R"({"savegameMapping":{},"gameDataDirectory":"d"} {})", "line 1"},
        {"byte-order mark", "\xEF\xBB\xBF{\"savegameMapping\":{},\"gameDataDirectory\":\"d\"}",
         "byte-order mark"},
        {"empty text", "", "line 1, column 1"},
        {"a string", R"("x")", "invalid type: string \"x\", expected struct Config"},
        {"a number", "5", "invalid type: integer `5`, expected struct Config"},
        {"null", "null", "invalid type: null, expected struct Config"},
        {"a boolean", "true", "invalid type: boolean `true`, expected struct Config"},
        {"data folder not a string", R"({"savegameMapping":{},"gameDataDirectory":1})",
         "`gameDataDirectory`: invalid type: integer `1`, expected a string"},
        {"optional not a string", R"({"savegameMapping":{},"gameDataDirectory":"d","lang":false})",
         "`lang`: invalid type: boolean `false`, expected a string"},
        {"mapping not an object", R"({"savegameMapping":[],"gameDataDirectory":"d"})",
         "`savegameMapping`: invalid type: sequence, expected a map"},
        {"mapping value not a string", R"({"savegameMapping":{"a":1},"gameDataDirectory":"d"})",
         "`savegameMapping`: invalid type: integer `1`, expected a string"},
        {"key case matters", R"({"savegameMapping":{},"GameDataDirectory":"d"})",
         "missing field `gameDataDirectory`"},
        {"array too short", R"([{},"d"])",
         "invalid length 2, expected struct Config with 6 elements"},
        {"an unknown key nested too deeply",
         R"({"savegameMapping":{},"gameDataDirectory":"d","extra":)" + std::string(100000, '[') +
             std::string(100000, ']') + "}",
         "nested deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        auto read = config::read_config(c.text);
        ASSERT_FALSE(read) << c.what;
        EXPECT_NE(read.error().find(c.reason), std::string::npos) << c.what << ": " << read.error();
    }
}

TEST(ReadConfig, RepeatedMappingKeyKeepsTheLastValue) {
    auto read = config::read_config(
        R"({"savegameMapping":{"savegame1":"old","savegame1":"new"},"gameDataDirectory":"d"})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->savegameMapping.at("savegame1"), "new");
}

} // namespace
