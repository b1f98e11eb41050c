/*
 * Feeds texts to parse_json_input and checks whether it accepts them or which refusal it gives.
 * Two helpers build arrays and objects of an exact depth, so the table can test both sides of
 * kMaxJsonDepth without knowing its value.
 */
#include "json_input.h"

#include <gtest/gtest.h>

namespace {

using sync_server::JsonRefusal;
using sync_server::kMaxJsonDepth;
using sync_server::parse_json_input;

std::string arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Wraps the text from the inside out: objects(2) is {"a":{"a":1}}. The innermost number adds no
// level.
std::string objects(size_t depth) {
    std::string text = "1";
    for (size_t i = 0; i < depth; ++i) {
        text = R"({"a":)" + text + "}";
    }
    return text;
}

struct JsonInputCase {
    const char* label;
    std::string text;
    // Empty means that the text must be accepted.
    std::optional<JsonRefusal> refusal;
};

TEST(JsonInput, NestingIsBoundedBeforeParsing) {
    // The 100000 unclosed brackets are malformed as well, but must be reported as too deep. Two
    // sibling arrays of depth 20 reach 21 levels with the one around them, not 41.
    const JsonInputCase cases[] = {
        {"at the limit", arrays(kMaxJsonDepth), std::nullopt},
        {"one past the limit", arrays(kMaxJsonDepth + 1), JsonRefusal::TooDeep},
        {"objects at the limit", objects(kMaxJsonDepth), std::nullopt},
        {"objects past the limit", objects(kMaxJsonDepth + 1), JsonRefusal::TooDeep},
        {"mixed past the limit", R"({"a":)" + arrays(kMaxJsonDepth) + "}", JsonRefusal::TooDeep},
        {"deep and unclosed", std::string(100000, '['), JsonRefusal::TooDeep},
        {"brackets in strings", R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"[[["})",
         std::nullopt},
        {"escaped backslash ends the string", R"(["\\", [[]]])", std::nullopt},
        {"siblings do not add up", "[" + arrays(20) + "," + arrays(20) + "]", std::nullopt},
        {"not JSON", "{not json", JsonRefusal::Malformed},
        {"empty", "", JsonRefusal::Malformed},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json_input(c.text);
        if (c.refusal) {
            ASSERT_FALSE(parsed) << c.label;
            EXPECT_EQ(parsed.error(), *c.refusal) << c.label;
        } else {
            EXPECT_TRUE(parsed) << c.label;
        }
    }
}

} // namespace
