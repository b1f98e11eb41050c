/*
 * Checks support::xml::to_json against tables of small documents: one table pairs XML with the
 * exact compact JSON it must give, the other pairs broken XML with a piece of the error text. Both
 * loops hand the text straight to to_json, which answers with either a value or an error string. A
 * third test builds its documents in code to probe the nesting limit from both sides. The rows
 * share no state, so their order within a table does not matter.
 */
#include "support/xml/to_json.h"

#include <gtest/gtest.h>

namespace {

using support::xml::Json;

// The answer is compared as one string, so member order and escaping are part of what a row
// expects. A json of null means a conversion that succeeded and gave JSON null, not a failure.
struct Converts {
    const char* what;
    const char* xml;
    const char* json; // compact JSON of the answer
};

// Below the root every child name holds an array, even for a single child, while the root itself
// is a plain value. In the first row the two a elements become ["1","2"], the lone b becomes an
// array of one object because it has an attribute, and the empty c becomes [""]. An element with
// neither attributes nor children collapses to its text.
TEST(XmlToJson, BuildsValuesByTheRules) {
    const Converts cases[] = {
        {"children in arrays, attributes under $, text under _",
         "<r><a>1</a><a>2</a><b x=\"y\">t</b><c/></r>",
         R"({"r":{"a":["1","2"],"b":[{"$":{"x":"y"},"_":"t"}],"c":[""]}})"},
        {"a root holding only text", "<r>hi</r>", R"({"r":"hi"})"},
        {"text around a child is gathered into _", "<r>x<b></b>y</r>",
         R"({"r":{"b":[""],"_":"xy"}})"},
        {"indentation leaves no trace",
         "<modDesc>\n  <title>\n    <en>Tractor</en>\n    <de>Traktor</de>\n  </title>\n</modDesc>",
         R"({"modDesc":{"title":[{"en":["Tractor"],"de":["Traktor"]}]}})"},
        {"members in order of each name's first occurrence", "<r><b/><a/><b>2</b></r>",
         R"({"r":{"b":["","2"],"a":[""]}})"},
        {"white space beside attributes is dropped", "<a x=\"1\">  </a>",
         R"({"a":{"$":{"x":"1"}}})"},
        {"white space alone is kept", "<a>  </a>", R"({"a":"  "})"},
        {"white space in CDATA is kept beside attributes", "<a x=\"1\"><![CDATA[  ]]></a>",
         R"({"a":{"$":{"x":"1"},"_":"  "}})"},
        {"one blank", "<a> </a>", R"({"a":" "})"},
        {"empty element with two tags", "<a></a>", R"({"a":""})"},
        {"empty CDATA section", "<a><![CDATA[]]></a>", R"({"a":""})"},
        {"any Unicode white space counts", "<r x=\"1\">\u00a0\u3000\u2028</r>",
         R"({"r":{"$":{"x":"1"}}})"},
        {"a non-breaking space alone is kept as text", "<r>\u00a0</r>", "{\"r\":\"\u00a0\"}"},
        {"text is not trimmed", "<r> a  b </r>", R"({"r":" a  b "})"},
        {"CDATA is taken literally", "<r><![CDATA[<b>&amp;</b>]]></r>", R"({"r":"<b>&amp;</b>"})"},
        {"predefined entities", "<r>&lt;&gt;&amp;&apos;&quot;</r>", R"({"r":"<>&'\""})"},
        {"character references", "<r>&#65;&#x42;&#x20AC;</r>", "{\"r\":\"AB\u20ac\"}"},
        {"references in attribute values", "<r a=\"&lt;&#33;\" b='&quot;'/>",
         R"({"r":{"$":{"a":"<!","b":"\""}}})"},
        {"attribute values are not normalised", "<r a=\" x\ty \"/>",
         R"({"r":{"$":{"a":" x\ty "}}})"},
        {"a repeated attribute keeps its first value", "<r a=\"1\" a=\"2\" b=\"3\"/>",
         R"({"r":{"$":{"a":"1","b":"3"}}})"},
        {"unreadable attributes are left out", "<r a b=1 c=\"3\" =\"4\"/>",
         R"({"r":{"$":{"c":"3"}}})"},
        {"names keep prefix and case", "<x:R Y:z=\"1\"><Child/></x:R>",
         R"({"x:R":{"$":{"Y:z":"1"},"Child":[""]}})"},
        {"declaration, comments, instructions and doctype are ignored",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE r [<!ENTITY e \"x>\">]>\n"
         "<!-- a <comment> -->\n<r><?pi x?>a<!-- c -->b</r>",
         R"({"r":"ab"})"},
        {"text outside the root is ignored", "junk<r>1</r>more", R"({"r":"1"})"},
        {"the last top-level element wins", "<a>1</a><b>2</b>", R"({"b":"2"})"},
        {"a root that never closes gives null", "<r><a>1</a>", "null"},
        {"an empty text gives null", "", "null"},
        {"a greater-than sign in a quoted value", "<r a=\"x>y\">t</r>",
         R"({"r":{"$":{"a":"x>y"},"_":"t"}})"},
        {"end tag with trailing blanks", "<r>t</r  >", R"({"r":"t"})"},
    };
    for (const auto& c : cases) {
        auto value = support::xml::to_json(c.xml);
        // An error ends the test here, because dump() below needs a value. A wrong answer only
        // marks its row, and the remaining rows still run.
        ASSERT_TRUE(value) << c.what << ": " << value.error();
        EXPECT_EQ(value->dump(), c.json) << c.what;
    }
}

struct Fails {
    const char* what;
    const char* xml;
    const char* reason; // a piece of the error text
};

// Markup broken in the middle of a construct is an error, whereas a root that is merely never
// closed is not: "<a" fails here, while "<r><a>1</a>" gives null in the table above.
TEST(XmlToJson, FailsOnBadMarkupAndReferences) {
    const Fails cases[] = {
        {"mismatched end tag", "<a></b>", "mismatched end tag: expected </a>, found </b>"},
        {"end tag without start", "</a>", "without a start tag"},
        {"entity not predefined in text", "<a>&nbsp;</a>", "unknown entity &nbsp;"},
        {"entity not predefined in an attribute", "<a x=\"&nbsp;\"/>", "unknown entity &nbsp;"},
        {"reference without semicolon", "<a>AT&T</a>", "closing ';'"},
        {"character reference to nothing", "<a>&#0;</a>", "invalid character reference"},
        {"character reference to a surrogate", "<a>&#xD800;</a>", "invalid character reference"},
        {"character reference past Unicode", "<a>&#x110000;</a>", "invalid character reference"},
        {"character reference without digits", "<a>&#x;</a>", "invalid character reference"},
        {"unclosed start tag", "<a", "unclosed start tag"},
        {"unclosed comment", "<a><!-- x</a>", "unclosed comment"},
        {"unclosed CDATA", "<a><![CDATA[x</a>", "unclosed CDATA section"},
        {"tag without a name", "<a>< b/></a>", "start tag without a name"},
        {"unknown declaration", "<a><!ELEMENT a></a>", "unknown markup declaration"},
    };
    for (const auto& c : cases) {
        auto value = support::xml::to_json(c.xml);
        ASSERT_FALSE(value) << c.what << " gave " << value->dump();
        // Only a piece is searched for, so the text around it may change without breaking the row.
        EXPECT_NE(value.error().find(c.reason), std::string::npos)
            << c.what << ": " << value.error();
    }
}

// Gives depth elements inside one another, all named e: nested(2) is <e><e></e></e>, and nested(0)
// is an empty text.
std::string nested(std::size_t depth) {
    std::string xml;
    for (std::size_t i = 0; i < depth; ++i) {
        xml += "<e>";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        xml += "</e>";
    }
    return xml;
}

TEST(XmlToJson, NestingIsRefusedPastTheLimitAndWrittenUpToIt) {
    auto deepest = support::xml::to_json(nested(support::xml::max_depth));
    ASSERT_TRUE(deepest) << deepest.error();
    std::string expected = R"("")"; // the innermost element is empty
    // Wraps the innermost value max_depth - 1 times in an array member. The root is added after
    // the loop, without an array, so a depth of 2 would give {"e":{"e":[""]}}.
    for (std::size_t i = 1; i < support::xml::max_depth; ++i) {
        expected = R"({"e":[)" + expected + "]}";
    }
    EXPECT_EQ(deepest->dump(), R"({"e":)" + expected + "}");
    for (std::size_t depth : {support::xml::max_depth + 1, std::size_t{60000}}) {
        auto refused = support::xml::to_json(nested(depth));
        ASSERT_FALSE(refused) << depth;
        // Each start tag is three characters, so the 513th begins at position 512 * 3 = 1536. The
        // position is the same for 60000 levels, which shows that parsing stops at the first tag
        // too deep instead of going on to the end.
        EXPECT_NE(refused.error().find("nested deeper than 512 levels at position 1536"),
                  std::string::npos)
            << refused.error();
    }
}

} // namespace
