/*
 * Feeds savegame XML to the career and farms readers and compares the JSON made from the result.
 * Most tests take a fixture text, change it through replace, a regex or one of the two
 * attribute/child converters, write it to a temporary file and read that. The helpers return one
 * Json for both outcomes, an object on success and a string starting with "error: " on failure, so
 * a table can expect either. Some tables hold rewrites that must not change the answer, others
 * hold breaks that must give an exact failure text.
 */
#include "savegame_structs/career_savegame.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;
using savegame_structs::FileHandle;

// Binary mode keeps line endings as stored, which matters because tests search for texts that
// include "\n". A file that cannot be opened yields an empty string, and the failure then shows up
// in the tests that use it.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(CROPLINK_TEST_DATA) + "/savegame/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loaded on first use and kept for the whole run. Callers get a const reference, so a test that
// changes the text works on its own copy.
const std::string& career_fixture() {
    static const std::string text = fixture("careerSavegame.xml");
    return text;
}

// Repeated calls return the same string, so a position found through one call is valid in the text
// returned by the next.
const std::string& farms_fixture() {
    static const std::string text = fixture("farms.xml");
    return text;
}

// The bytes as an open file, the way the command hands its files over.
FileHandle open_bytes(const std::string& bytes) {
    // The system deletes a tmpfile when it is closed, so no names or leftovers need managing.
    FileHandle file(std::tmpfile());
    // Written by length and not as a C string, so the zero bytes of the UTF-16 document get
    // through.
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // Writing leaves the position at the end; without going back the reader would find no data.
    std::rewind(file.get());
    return file;
}

// The career answer for a document, or "error: " and the failure text.
Json read_career(const std::string& xml) {
    auto read = savegame_structs::read_career_savegame(open_bytes(xml));
    if (!read) {
        // A std::string converts to a JSON string, which callers recognise with is_string().
        return "error: " + read.error();
    }
    return savegame_structs::career_savegame_to_json(std::move(read).value());
}

// The farms part of the answer for a farms.xml document, or the failure.
Json read_farms(const std::string& xml) {
    auto read = savegame_structs::read_farms_xml(open_bytes(xml));
    if (!read) {
        return "error: " + read.error();
    }
    // Only farms is filled in. The other members keep their default values, and picking "farms"
    // from the result drops them again, so a farms document goes through the same JSON conversion
    // as a career.
    savegame_structs::CareerSavegame career{};
    career.farms = std::move(read).value();
    return savegame_structs::career_savegame_to_json(std::move(career))["farms"];
}

// Changes the first occurrence only. If the text is missing, the test is marked as failed and the
// input comes back as it was; a fatal assertion cannot be used here because it needs a function
// returning void.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture has no " << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Turns the text-only child elements of the first `element` start tag into
// attributes of it.
std::string children_to_attributes(const std::string& xml, const std::string& element) {
    std::smatch block;
    // Group 1 holds the attributes already present, with their leading blank, and group 2 the
    // content up to the nearest end tag. After the name only a blank or > may follow, so asking
    // for stats does not hit statistics.
    std::regex block_re("<" + element + "( [^>]*)?>([\\s\\S]*?)</" + element + ">");
    if (!std::regex_search(xml, block, block_re)) {
        ADD_FAILURE() << "no element " << element;
        return xml;
    }
    std::string attributes = block[1].str();
    std::string rest;
    std::string content = block[2].str();
    // The first form needs an end tag of the same name and text without markup between the tags;
    // the second is the empty <name/>. An element with attributes of its own matches neither and
    // stays in the content.
    std::regex child_re("<(\\w+)>([^<]*)</\\1>|<(\\w+)/>");
    // Marks how far content has been copied. Text between matches goes to rest, so whitespace and
    // elements that were not converted survive in their old order.
    auto last = content.cbegin();
    for (std::sregex_iterator it(content.begin(), content.end(), child_re), end; it != end; ++it) {
        const auto& m = *it;
        rest.append(last, m[0].first);
        last = m[0].second;
        // Group 1 is set for the form with text, group 3 for the empty one. <money>1500</money>
        // becomes money="1500", while an empty element becomes an attribute with an empty value.
        std::string name = m[1].matched ? m[1].str() : m[3].str();
        attributes += " " + name + "=\"" + (m[1].matched ? m[2].str() : "") + "\"";
    }
    rest.append(last, content.cend());
    // prefix() and suffix() refer to positions in xml, so they are copied into the result while
    // xml is still alive and unchanged.
    return block.prefix().str() + "<" + element + attributes + ">" + rest + "</" + element + ">" +
           block.suffix().str();
}

// Turns the attributes of every `element` start tag into child elements.
std::string attributes_to_children(const std::string& xml, const std::string& element) {
    // The name must be followed directly by attributes, / or >, so mod does not match a longer
    // name. Attributes are recognised only with one blank before them and double quotes around the
    // value; a tag written differently is left alone.
    std::regex tag_re("<" + element + "((?: \\w+=\"[^\"]*\")*)(/?)>");
    std::regex attribute_re(" (\\w+)=\"([^\"]*)\"");
    std::string out;
    auto last = xml.cbegin();
    for (std::sregex_iterator it(xml.begin(), xml.end(), tag_re), end; it != end; ++it) {
        const auto& m = *it;
        out.append(last, m[0].first);
        last = m[0].second;
        std::string children;
        // Needs to be a named copy, because the regex iterators below keep pointing into the
        // string while they run.
        std::string attributes = m[1].str();
        for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute_re), aend;
             a != aend; ++a) {
            // The value is copied in its escaped form, which is valid as element text too.
            children += "<" + (*a)[1].str() + ">" + (*a)[2].str() + "</" + (*a)[1].str() + ">";
        }
        // A self-closing tag needs an end tag after its new children. Otherwise the existing end
        // tag follows later in the copied text. For example, <id id="0"/> becomes
        // <id><id>0</id></id>.
        out += "<" + element + ">" + children + (m[2].length() ? "</" + element + ">" : "");
    }
    out.append(last, xml.cend());
    return out;
}

using Transform = std::function<std::string(std::string)>;

// The strings are captured by copy because the returned function outlives the parameters. The
// replacement runs only when the case does, so a text missing from the fixture is reported there.
Transform swap(std::string from, std::string to) {
    return [from, to](std::string xml) { return replace(std::move(xml), from, to); };
}

TEST(CareerSavegame, FixtureReadsIntoTheFullRecordInDeclaredOrder) {
    Json answer = read_career(career_fixture());
    ASSERT_TRUE(answer.is_object()) << answer;
    // ordered_json keeps members in the order they were inserted, so this list shows the order of
    // the answer, not an alphabetical one.
    std::vector<std::string> members;
    for (auto& [key, value] : answer.items()) {
        members.push_back(key);
    }
    EXPECT_EQ(members,
              (std::vector<std::string>{"settings", "map", "introductionHelp", "statistics",
                                        "mapsSplitShapeFileIds", "slotSystem", "mod", "farms"}));
    EXPECT_EQ(answer["settings"].size(), 48u);
    EXPECT_EQ(answer["settings"]["savegameName"], "My farm");
    EXPECT_EQ(answer["settings"]["initialMoney"], 1006);
    EXPECT_EQ(answer["settings"]["hasInitiallyOwnedFarmlands"], false);
    EXPECT_EQ(answer["settings"]["growthMode"], 16);
    EXPECT_EQ(answer["settings"]["autoSaveInterval"], 47.5);
    EXPECT_EQ(answer["introductionHelp"],
              (Json{{"active", true}, {"shownElements", "a b"}, {"shownHints", "hint1"}}));
    EXPECT_EQ(answer["statistics"], (Json{{"money", 1500}, {"playTime", 12.5}}));
    // Comparing the dumped text fixes the order of the members and of the ids as well as their
    // values. The inner id is a member of the record, the outer one the list of records.
    EXPECT_EQ(answer["mapsSplitShapeFileIds"].dump(), R"({"count":2,"id":[{"id":0},{"id":7}]})");
    EXPECT_EQ(answer["slotSystem"], (Json{{"slotUsage", 4321}}));
    // The entries are indexed below, so a shorter list has to end the test here.
    ASSERT_EQ(answer["mod"].size(), 3u);
    EXPECT_EQ(answer["mod"][0].dump(),
              R"({"modName":"FS25_alpha","title":"Alpha","version":"1.0.0.0","required":true,)"
              R"("fileHash":"aa11"})");
    EXPECT_EQ(answer["mod"][1]["modName"], "FS25_beta");
    EXPECT_EQ(answer["mod"][2]["required"], true);
    // The fixture has no farms element; the member is still written, with null as its value.
    EXPECT_TRUE(answer["farms"].is_null());
}

// Each rewrite is compared with the dump for the untouched fixture, so a difference in member
// order or number format counts as a change too.
TEST(CareerSavegame, EquivalentDocumentsGiveTheSameAnswer) {
    const std::string expected = read_career(career_fixture()).dump();
    struct Case {
        const char* name;
        Transform transform;
    } cases[] = {
        {"settings as attributes", [](auto x) { return children_to_attributes(x, "settings"); }},
        {"statistics as attributes",
         [](auto x) { return children_to_attributes(x, "statistics"); }},
        {"introductionHelp the other way round",
         [](auto x) {
             // All children become attributes first, then all attributes become children. The
             // field that starts as an attribute in the fixture therefore ends up as a child
             // element.
             return attributes_to_children(children_to_attributes(x, "introductionHelp"),
                                           "introductionHelp");
         }},
        {"mods, ids and slotSystem as children",
         [](auto x) {
             // Each pass writes to a new string and does not scan its own output, so the id child
             // created inside an id element is not converted again.
             for (auto* e : {"mod", "id", "slotSystem", "mapsSplitShapeFileIds"}) {
                 x = attributes_to_children(x, e);
             }
             return x;
         }},
        {"root children in another order",
         [](auto x) {
             auto begin = x.find("    <settings>");
             // "</settings>" has 11 characters; the twelfth is the line break after it. The block
             // is then moved whole, with its indentation, to the end of the root.
             auto end = x.find("</settings>") + 12;
             std::string settings = x.substr(begin, end - begin);
             x.erase(begin, end - begin);
             return replace(x, "</careerSavegame>", settings + "</careerSavegame>");
         }},
        {"root of another name",
         [](auto x) {
             return replace(replace(x, "<careerSavegame ", "<anotherRoot "), "</careerSavegame>",
                            "</anotherRoot>");
         }},
        {"unknown attributes and elements",
         [](auto x) {
             // The unknown element contains a money with unusable text and a mod. The answer stays
             // the same only if an unknown element is skipped together with everything inside it.
             x = replace(x, "<settings>",
                         "<settings unknown=\"1\"><extra a=\"b\"><money>bad</money><deep><mod/>"
                         "</deep>text</extra>stray text");
             x = replace(x, "<statistics>", "<statistics foo=\"bar\"><nested><x/></nested>");
             // The same name can be a field in one record and unknown in another. slotSystem has
             // no money, so the -1, which the money of statistics would reject, is not parsed.
             return replace(x, "<slotSystem ", "<slotSystem money=\"-1\" ");
         }},
        {"comments, processing instructions, doctype and CDATA",
         [](auto x) {
             x = replace(x, "?>\n", "?>\n<!DOCTYPE careerSavegame>\n<!-- before -->\n<?pi x?>\n");
             // The value arrives in pieces: 15 from the CDATA section, then 0, then another 0
             // after the processing instruction. They must be joined to 1500 before the number is
             // parsed.
             x = replace(x, "<money>1500</money>",
                         "<money><!-- c --><![CDATA[15]]>0<?p?>0</money>");
             x = replace(x, "<map>", "<map><!-- inside -->");
             return replace(x, "</careerSavegame>", "<!-- end --></careerSavegame>");
         }},
        {"content after the root", swap("</careerSavegame>\n", "</careerSavegame>\ntext <more/>"
                                                               "<!-- c --> &nbsp; <<< </broken>")},
        {"prefixed names",
         swap("<money>1500</money>", "<x:money xmlns:x=\"urn:x\">1500</x:money>")},
        {"whitespace around a child's text",
         swap("<money>1500</money>", "<money>\n  1500\t</money>")},
        {"character references", swap("<money>1500</money>", "<money>&#49;5&#x30;0</money>")},
    };
    // The case with content after the root carries an undefined entity and broken tags there and
    // still passes, so reading ends with the root's end tag. In the last case &#49; stands for the
    // digit 1 and &#x30; for 0, which again gives 1500.
    for (const auto& c : cases) {
        EXPECT_EQ(read_career(c.transform(career_fixture())).dump(), expected) << c.name;
    }
}

// One field's value given as a child element's text or as an attribute.
struct ValueCase {
    const char* field;
    // Inserted into the XML as it is, so markup characters must already be escaped: a&quot;b
    // stands for a value with a quote in it.
    const char* text;
    bool as_attribute;
    Json expected; // the field's JSON, or "error: ..." for a failure
};

// Puts one value into the career fixture, as a child or as an attribute of the record that owns
// the field, and returns what the reader makes of it. A field can be used in a ValueCase only if
// the table below lists it.
Json read_with_value(const ValueCase& c) {
    struct Location {
        const char* field;
        // The parent record that receives the attribute; the pointer beside it says where the
        // value appears in the answer.
        const char* element;
        const char* pointer;
    } locations[] = {
        {"money", "statistics", "/statistics/money"},
        {"playTime", "statistics", "/statistics/playTime"},
        {"growthMode", "settings", "/settings/growthMode"},
        {"active", "introductionHelp", "/introductionHelp/active"},
        {"saveDate", "settings", "/settings/saveDate"},
        {"shownHints", "introductionHelp", "/introductionHelp/shownHints"},
    };
    for (const auto& l : locations) {
        // One side is turned into a std::string because comparing two char pointers would compare
        // addresses.
        if (std::string(l.field) != c.field) {
            continue;
        }
        std::string xml = career_fixture();
        // The fixture gives active as an attribute, but the search below looks for a child
        // element, so the record is converted first.
        if (std::string(c.field) == "active") {
            xml = attributes_to_children(xml, "introductionHelp");
        }
        // Takes the first element of this name in the document. A field added to the table must
        // therefore not occur earlier under another parent.
        std::regex child("<" + std::string(c.field) + ">[^<]*</" + c.field + ">");
        std::smatch old;
        EXPECT_TRUE(std::regex_search(xml, old, child)) << c.field;
        std::string open = "<" + std::string(l.element);
        if (c.as_attribute) {
            // The child is removed before the attribute is added, since having both would fail as
            // a duplicate field. old points into the previous xml and must not be used after this
            // assignment.
            xml = old.prefix().str() + old.suffix().str();
            auto at = xml.find(open + ">");
            // The start tag may or may not have attributes already. The new one goes directly
            // after the name with its own leading blank, so <statistics> becomes <statistics
            // money="+7">.
            at = at == std::string::npos ? xml.find(open + " ") : at;
            xml.insert(at + open.size(), std::string(" ") + c.field + "=\"" + c.text + "\"");
        } else {
            xml = old.prefix().str() + "<" + c.field + ">" + c.text + "</" + c.field + ">" +
                  old.suffix().str();
        }
        Json answer = read_career(xml);
        // A failure is itself a string and is returned whole. A successful answer is an object, so
        // a field that holds text is still reached through the pointer.
        return answer.is_string() ? answer : answer.at(Json::json_pointer(l.pointer));
    }
    ADD_FAILURE() << "no location for " << c.field;
    // The test is already marked as failed; the null only gives the caller something to compare.
    return nullptr;
}

// Text in a child element is trimmed and an attribute value is not. " 12 " as a child gives 12,
// while " 12" as an attribute is an invalid digit; saveDate loses its outer blanks only as a
// child.
TEST(CareerSavegame, ValueSyntaxOfEachType) {
    // A leading plus sign is accepted, but a minus sign is not, even for -0. Fractions and
    // exponents are rejected as well, so 1500.5 and 1e3 both fail for an integer field.
    const char* invalid_digit = "error: ParseIntError: invalid digit found in string";
    // The limit is on the value, not the length: twenty characters with leading zeros still give
    // 4294967295. In 99999999999x the number overflows before the x is reached, so the size is
    // reported and not the letter. growthMode ends at 255.
    const char* too_large = "error: ParseIntError: number too large to fit in target type";
    // An empty or blank-only child has no text left after trimming, so the failure is about the
    // missing text. An empty attribute does reach the number parser and gets that parser's own
    // message.
    const char* empty_number = "error: Expected token Characters, found EndElement";
    // NaN and the infinities are accepted as input but come out as null, since JSON has no
    // notation for them. 1e400 overflows to infinity and is null too, while 1e-400 underflows to
    // 0. A number needs at least one digit, so "." fails but "5." and "+.5" do not.
    const char* invalid_float = "error: ParseFloatError: invalid float literal";
    // The boolean field takes exactly true, false, 1 and 0, with case mattering. An empty child
    // counts as false, whereas an empty attribute is an error. The rejected text is quoted in the
    // message with its quotes and backslashes escaped.
    const ValueCase cases[] = {
        {"money", "+7", false, 7},
        {"money", "007", false, 7},
        {"money", "+7", true, 7},
        {"money", "-1", false, invalid_digit},
        {"money", "-0", false, invalid_digit},
        {"money", "1500.5", false, invalid_digit},
        {"money", "1e3", false, invalid_digit},
        {"money", "+", false, invalid_digit},
        {"money", "++7", false, invalid_digit},
        {"money", "1 2", false, invalid_digit},
        {"money", "4294967295", false, 4294967295u},
        {"money", "4294967296", false, too_large},
        {"money", "00000000004294967295", false, 4294967295u},
        {"money", "99999999999x", false, too_large},
        {"money", " 12 ", false, 12},
        {"money", " 12", true, invalid_digit},
        {"money", "", false, empty_number},
        {"money", "   ", false, empty_number},
        {"money", "", true, "error: ParseIntError: cannot parse integer from empty string"},
        {"growthMode", "255", false, 255},
        {"growthMode", "256", false, too_large},
        {"growthMode", "256", true, too_large},
        {"playTime", "12.5", false, 12.5},
        {"playTime", "1e3", false, 1000.0},
        {"playTime", "-0.5", false, -0.5},
        {"playTime", "+.5", false, 0.5},
        {"playTime", "5.", false, 5.0},
        {"playTime", "2.5E-3", true, 0.0025},
        {"playTime", "0.1", false, 0.1},
        {"playTime", "1e-400", false, 0.0},
        {"playTime", "1.7976931348623157e308", false, 1.7976931348623157e308},
        {"playTime", "NaN", false, nullptr},
        {"playTime", "inf", false, nullptr},
        {"playTime", "-Infinity", true, nullptr},
        {"playTime", "1e400", false, nullptr},
        {"playTime", "-1e400", false, nullptr},
        {"playTime", "12,5", false, invalid_float},
        {"playTime", ".", false, invalid_float},
        {"playTime", "1e", false, invalid_float},
        {"playTime", "e5", false, invalid_float},
        {"playTime", "infinit", false, invalid_float},
        {"playTime", "0x10", false, invalid_float},
        {"playTime", " 1", true, invalid_float},
        {"playTime", "", false, empty_number},
        {"playTime", "", true, "error: ParseFloatError: cannot parse float from empty string"},
        {"active", "true", false, true},
        {"active", "1", true, true},
        {"active", "false", true, false},
        {"active", "0", false, false},
        {"active", "", false, false},
        {"active", "True", false,
         "error: custom: invalid value: string \"True\", expected a boolean"},
        {"active", "yes", true, "error: custom: invalid value: string \"yes\", expected a boolean"},
        {"active", "", true, "error: custom: invalid value: string \"\", expected a boolean"},
        {"active", "a&quot;b\\", true,
         "error: custom: invalid value: string \"a\\\"b\\\\\", expected a boolean"},
        {"saveDate", "", false, ""},
        {"saveDate", " 2025 01 ", true, " 2025 01 "},
        {"saveDate", " 2025 01 ", false, "2025 01"},
        {"shownHints", "", false, ""},
        {"shownHints", "", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_with_value(c), c.expected) << c.field << " = \"" << c.text << "\""
                                                  << (c.as_attribute ? " (attribute)" : " (child)");
    }
}

// An attribute and a child of the same name count as the same field, so slotUsage given both ways
// is a duplicate. Elements of a list must follow one another: with another element between two
// mods, the second run is taken as a second mod field.
TEST(CareerSavegame, StructureFailuresNameTheirField) {
    // Removes a text by replacing it with nothing, and like replace it fails the test if the text
    // is not there.
    auto without = [](const std::string& from) { return swap(from, ""); };
    struct Case {
        const char* name;
        Transform transform;
        Json expected; // the whole answer, or the failure text
    } cases[] = {
        {"slotUsage twice",
         swap("<slotSystem slotUsage=\"4321\"/>",
              "<slotSystem slotUsage=\"4321\"><slotUsage>1</slotUsage></slotSystem>"),
         "error: custom: duplicate field `slotUsage`"},
        {"same child twice", swap("<money>1500</money>", "<money>1</money><money>2</money>"),
         "error: custom: duplicate field `money`"},
        {"two mod runs", swap("<mod modName=\"FS25_beta\"", "<other/><mod modName=\"FS25_beta\""),
         "error: custom: duplicate field `mod`"},
        {"a record given twice", swap("<map>", "<map><foundHelpIcons/></map><map>"),
         "error: custom: duplicate field `map`"},
        {"missing slotSystem", without("<slotSystem slotUsage=\"4321\"/>"),
         "error: custom: missing field `slotSystem`"},
        {"first missing field in declared order",
         [](auto x) {
             // Both fields are gone, but only one is reported. The declared order decides which,
             // not the order in which they are removed here.
             x = replace(x, "<mapTitle>Riverbend Springs</mapTitle>", "");
             return replace(x, "<creationDate>2024-11-12</creationDate>", "");
         },
         "error: custom: missing field `creationDate`"},
        {"no id elements",
         [](auto x) { return replace(replace(x, "<id id=\"0\"/>", ""), "<id id=\"7\"/>", ""); },
         "error: custom: missing field `id`"},
        {"id as text content", swap("<id id=\"0\"/>", "<id>5</id>"),
         "error: custom: missing field `id`"},
        {"settings as a root attribute",
         swap("<careerSavegame ", "<careerSavegame settings=\"x\" "),
         "error: custom: invalid type: string \"x\", expected struct CareerSavegameSettings"},
        {"map as an attribute", swap("<careerSavegame ", "<careerSavegame map=\"\" "),
         "error: custom: invalid type: string \"\", expected struct CareerSavegameMap"},
        {"farms as a root attribute", swap("<careerSavegame ", "<careerSavegame farms=\"f\" "),
         "error: custom: invalid type: string \"f\", expected struct Farms"},
        {"mod as a root attribute", swap("<careerSavegame ", "<careerSavegame mod=\"m\" "),
         "error: custom: invalid type: string \"m\", expected a sequence"},
        {"id list as an attribute", swap("count=\"2\"", "count=\"2\" id=\"3\""),
         "error: custom: invalid type: string \"3\", expected a sequence"},
        {"element before a scalar's text", swap("<money>1500</money>", "<money><b/>1500</money>"),
         "error: Expected token Characters, found StartElement"},
        {"element after a scalar's text", swap("<money>1500</money>", "<money>1500<b/></money>"),
         "error: Expected token EndElement, found StartElement"},
        {"element inside a string", swap("<mapId>mapId text</mapId>", "<mapId><i>x</i></mapId>"),
         "error: Expected token Characters, found StartElement"},
        {"the first failure in document order wins",
         [](auto x) {
             // Two faults at once: 300 exceeds the limit of 255 for growthMode, and slotSystem is
             // missing. An absent field can be known only when its record ends, so the bad number
             // is met first.
             x = replace(x, "<growthMode>16</growthMode>", "<growthMode>300</growthMode>");
             return replace(x, "<slotSystem slotUsage=\"4321\"/>", "");
         },
         "error: ParseIntError: number too large to fit in target type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_career(c.transform(career_fixture())), c.expected) << c.name;
    }

    // Absence is allowed for the mod list and gives null, while the id list above fails as a
    // missing field when it has no elements.
    Json no_mods = read_career(
        std::regex_replace(career_fixture(), std::regex("<mod [^>]*/>"), "<!-- none -->"));
    ASSERT_TRUE(no_mods.is_object()) << no_mods;
    EXPECT_TRUE(no_mods["mod"].is_null());
    // A missing shownHints gives null; an empty element gives an empty string instead, as the
    // value table shows.
    Json no_hints = read_career(replace(career_fixture(), "<shownHints>hint1</shownHints>", ""));
    ASSERT_TRUE(no_hints.is_object()) << no_hints;
    EXPECT_TRUE(no_hints["introductionHelp"]["shownHints"].is_null());
}

// Only the start of the message and the presence of a position are checked, so the parser's own
// wording and the exact line stay open. An XML parser may pass over an undefined entity if the
// document names an external subset; the reader has to fail in that case as well.
TEST(CareerSavegame, MalformedDocumentsFailWithSyntaxAndPosition) {
    const std::string whole = career_fixture();
    struct Case {
        const char* name;
        std::string xml;
    } cases[] = {
        {"cut off before the root ends", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
        {"mismatched end tag", replace(whole, "</map>", "</mop>")},
        {"undefined entity", replace(whole, "My farm", "My&nbsp;farm")},
        {"undefined entity with an external subset",
         replace(replace(whole, "?>\n", "?>\n<!DOCTYPE c SYSTEM \"c.dtd\">\n"), "My farm",
                 "My&nbsp;farm")},
        {"unknown encoding", replace(whole, "encoding=\"utf-8\"", "encoding=\"klingon\"")},
        {"bytes that are not UTF-8", replace(whole, "My farm", "My \xff farm")},
    };
    for (const auto& c : cases) {
        Json got = read_career(c.xml);
        // Stops before the conversion to std::string below, which throws if the value is an
        // object.
        ASSERT_TRUE(got.is_string()) << c.name;
        std::string text = got;
        // rfind with position 0 tries a match only at the start of the text, so it works as a
        // prefix test.
        EXPECT_EQ(text.rfind("error: Syntax: ", 0), 0u) << c.name << ": " << text;
        EXPECT_NE(text.find(" at line "), std::string::npos) << c.name << ": " << text;
    }
}

// Whatever the encoding of the document, the strings in the answer are UTF-8, so the non-ASCII
// cases compare with the same name.
TEST(CareerSavegame, DeclaredEncodingsAreHonoured) {
    const std::string name = "Hof M\xc3\xbcller";
    std::string utf8 = replace(career_fixture(), "My farm", name);

    // Declaration and bytes change together: the umlaut takes two bytes in UTF-8, C3 BC, and the
    // single byte FC in ISO-8859-1.
    std::string latin1 = replace(replace(utf8, "encoding=\"utf-8\"", "encoding=\"ISO-8859-1\""),
                                 name, "Hof M\xfcller");
    // The byte order mark FF FE announces little-endian units, which is why the loop below writes
    // the low byte first.
    std::string utf16 = "\xff\xfe";
    std::string utf16_source = replace(utf8, "encoding=\"utf-8\"", "encoding=\"UTF-16\"");
    for (size_t i = 0; i < utf16_source.size();) {
        unsigned char c = static_cast<unsigned char>(utf16_source[i]);
        char16_t unit = c;
        if (c >= 0xC0) { // the two-byte sequence of the umlaut
            // Joins five bits of the first byte with six of the second: C3 gives 3, shifted to C0,
            // and BC gives 3C, together FC. Longer sequences are not handled, so the text may hold
            // nothing above two bytes per character.
            unit = static_cast<char16_t>(((c & 0x1F) << 6) | (utf16_source[i + 1] & 0x3F));
            i += 2;
        } else {
            ++i;
        }
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    // Keeps the fixture's plain name, because the umlaut cannot be written in ASCII.
    std::string ascii = replace(career_fixture(), "encoding=\"utf-8\"", "encoding=\"US-ASCII\"");

    for (const auto& [label, xml, expected] :
         {std::tuple{"ISO-8859-1", latin1, name}, std::tuple{"UTF-16", utf16, name},
          std::tuple{"US-ASCII", ascii, std::string("My farm")}}) {
        Json answer = read_career(xml);
        ASSERT_TRUE(answer.is_object()) << label << ": " << answer;
        EXPECT_EQ(answer["settings"]["savegameName"], expected) << label;
    }
}

TEST(CareerSavegame, FarmsElementInsideTheCareerFileIsReadAsFarms) {
    // Starts at the root element to leave out the XML declaration, which is allowed only at the
    // very beginning of a document.
    std::string farms = farms_fixture().substr(farms_fixture().find("<farms>"));
    Json with_farms =
        read_career(replace(career_fixture(), "</careerSavegame>", farms + "</careerSavegame>"));
    ASSERT_TRUE(with_farms.is_object()) << with_farms;
    EXPECT_EQ(with_farms["farms"]["farm"][0]["name"], "My farm");

    // An absent farms element gives null, but an empty one counts as given and then lacks its
    // required farm.
    Json empty_farms =
        read_career(replace(career_fixture(), "</careerSavegame>", "<farms/></careerSavegame>"));
    EXPECT_EQ(empty_farms, "error: custom: missing field `farm`");
}

TEST(Farms, FixtureReadsWithEveryRecord) {
    Json farms = read_farms(farms_fixture());
    ASSERT_TRUE(farms.is_object()) << farms;
    ASSERT_EQ(farms["farm"].size(), 1u);
    // Being const, a lookup through this reference cannot add a missing member as null, as
    // operator[] on a changeable Json would.
    const Json& farm = farms["farm"][0];
    std::vector<std::string> members;
    for (auto& [key, value] : farm.items()) {
        members.push_back(key);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"farmId", "name", "color", "loan", "money",
                                                 "players", "statistics", "finances"}));
    // Compared as text because Json treats 1000000 and 1000000.0 as equal; the dump shows that the
    // value stays a floating-point number.
    EXPECT_EQ(farm["money"].dump(), "1000000.0");
    EXPECT_EQ(farm["players"]["player"].size(), 1u);
    EXPECT_EQ(farm["players"]["player"][0].size(), 20u);
    EXPECT_EQ(farm["players"]["player"][0]["lastNickname"], "Anna");
    EXPECT_EQ(farm["players"]["player"][0]["sellPlaceable"], false);
    EXPECT_EQ(farm["statistics"].size(), 44u);
    EXPECT_EQ(farm["statistics"]["treeTypesCut"], "treeTypesCut text");
    EXPECT_EQ(farm["statistics"]["baleCount"], 1018);
    ASSERT_EQ(farm["finances"]["stats"].size(), 1u);
    EXPECT_EQ(farm["finances"]["stats"][0].size(), 34u);
    EXPECT_EQ(farm["finances"]["stats"][0]["day"], 0);
    EXPECT_EQ(farm["finances"]["stats"][0]["loanInterest"], 32.5);
}

TEST(Farms, EquivalentDocumentsGiveTheSameAnswer) {
    const std::string expected = read_farms(farms_fixture()).dump();
    struct Case {
        const char* name;
        Transform transform;
    } cases[] = {
        {"every scalar the other way",
         [](auto x) {
             // farm and player lose their attributes to child elements. stats takes both steps:
             // its attributes become children, and the last call then turns all its text-only
             // children into attributes. The pattern for farm does not touch the <farms> root,
             // since an s may not follow the name.
             x = attributes_to_children(x, "farm");
             x = attributes_to_children(x, "player");
             x = attributes_to_children(x, "stats");
             x = children_to_attributes(x, "statistics");
             return children_to_attributes(x, "stats");
         }},
        {"root of another name",
         [](auto x) { return replace(replace(x, "<farms>", "<f>"), "</farms>", "</f>"); }},
        {"unknown names and free text",
         [](auto x) {
             x = replace(x, "<player ", "<player money=\"12\" other=\"x\" ");
             // The player inside the unknown element has no fields at all and would fail if it
             // were read as a record.
             x = replace(x, "<players>", "<players>free text<unknown><player/></unknown>");
             return replace(x, "<finances>", "<finances note=\"n\">text");
         }},
        {"content after the root", swap("</farms>", "</farms>\n<farms><farm/></farms>trailing")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_farms(c.transform(farms_fixture())).dump(), expected) << c.name;
    }
}

TEST(Farms, ListsAndFailures) {
    // Cuts the farm element out of the fixture with its indentation. The blank after "<farm" keeps
    // the root tag from matching, and 7 is the length of "</farm>".
    const std::string farm = [] {
        const std::string& x = farms_fixture();
        auto begin = x.find("    <farm ");
        auto end = x.find("</farm>") + 7;
        return x.substr(begin, end - begin);
    }();
    std::string second_farm = replace(farm, "name=\"My farm\"", "name=\"Second\"");

    // The second farm follows the first with only whitespace between them, so both belong to one
    // list. The table below puts another element in between, and the same farm is then a duplicate
    // field.
    Json two = read_farms(replace(farms_fixture(), "</farms>", second_farm + "</farms>"));
    ASSERT_TRUE(two.is_object()) << two;
    ASSERT_EQ(two["farm"].size(), 2u);
    EXPECT_EQ(two["farm"][1]["name"], "Second");

    struct Case {
        const char* name;
        Transform transform;
        // Either a failure text or the value of one field from a successful read; the loop below
        // decides which field.
        Json expected;
    } cases[] = {
        {"no farm", [&](auto x) { return replace(x, farm, ""); },
         "error: custom: missing field `farm`"},
        {"farm, other, farm", swap("</farms>", "<other/>" + second_farm + "</farms>"),
         "error: custom: duplicate field `farm`"},
        {"no player",
         [](auto x) { return std::regex_replace(x, std::regex("<player [^>]*/>"), ""); },
         "error: custom: missing field `player`"},
        {"no players",
         [](auto x) {
             // The greedy pattern runs to the last end tag of that name, which fits a fixture with
             // a single farm.
             return std::regex_replace(x, std::regex("<players>[\\s\\S]*</players>"), "");
         },
         "error: custom: missing field `players`"},
        {"no finances",
         [](auto x) {
             return std::regex_replace(x, std::regex("<finances>[\\s\\S]*</finances>"), "");
         },
         "error: custom: missing field `finances`"},
        {"no stats",
         [](auto x) { return std::regex_replace(x, std::regex("<stats [\\s\\S]*</stats>"), ""); },
         "error: custom: missing field `stats`"},
        {"statistics lacking a field", swap("<harvestedOlives>11.5</harvestedOlives>", ""),
         "error: custom: missing field `harvestedOlives`"},
        {"farm as an attribute", swap("<farms>", "<farms farm=\"1\">"),
         "error: custom: invalid type: string \"1\", expected a sequence"},
        {"players as an attribute", swap("<farm ", "<farm players=\"p\" "),
         "error: custom: invalid type: string \"p\", expected struct FarmsPlayers"},
        {"statistics as an attribute", swap("<farm ", "<farm statistics=\"s\" "),
         "error: custom: invalid type: string \"s\", expected struct FarmsStatistics"},
        {"finances as an attribute", swap("<farm ", "<farm finances=\"f\" "),
         "error: custom: invalid type: string \"f\", expected struct FarmsFinances"},
        {"farmId +7", swap("farmId=\"1\"", "farmId=\"+7\""), 7},
        {"farmId 007", swap("farmId=\"1\"", "farmId=\"007\""), 7},
        {"farmId -0", swap("farmId=\"1\"", "farmId=\"-0\""),
         "error: ParseIntError: invalid digit found in string"},
        {"farmId 7.0", swap("farmId=\"1\"", "farmId=\"7.0\""),
         "error: ParseIntError: invalid digit found in string"},
        {"farmId 4294967295", swap("farmId=\"1\"", "farmId=\"4294967295\""), 4294967295u},
        {"farmId 4294967296", swap("farmId=\"1\"", "farmId=\"4294967296\""),
         "error: ParseIntError: number too large to fit in target type"},
        {"money NaN", swap("money=\"1000000.000000\"", "money=\"NaN\""), nullptr},
        {"empty bool attribute", swap("buyVehicle=\"true\"", "buyVehicle=\"\""),
         "error: custom: invalid value: string \"\", expected a boolean"},
        {"farmManager True", swap("farmManager=\"true\"", "farmManager=\"True\""),
         "error: custom: invalid value: string \"True\", expected a boolean"},
        {"empty double child", swap("<workedTime>12.5</workedTime>", "<workedTime/>"),
         "error: Expected token Characters, found EndElement"},
    };
    for (const auto& c : cases) {
        Json got = read_farms(c.transform(farms_fixture()));
        if (got.is_object()) {
            std::string n = c.name;
            // A successful answer is reduced to one field chosen by the case name: names starting
            // with "farmId" take farmId, others take money. A new case that expects a value from
            // another field needs its own branch here.
            got = n.rfind("farmId", 0) == 0 ? got["farm"][0]["farmId"] : got["farm"][0]["money"];
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }

    // With the fields as child elements, an empty buyVehicle reads as false, while the table above
    // shows that the same empty value as an attribute is an error.
    std::string player_children = attributes_to_children(farms_fixture(), "player");
    Json empty_bool = read_farms(
        replace(player_children, "<buyVehicle>true</buyVehicle>", "<buyVehicle></buyVehicle>"));
    ASSERT_TRUE(empty_bool.is_object()) << empty_bool;
    EXPECT_EQ(empty_bool["farm"][0]["players"]["player"][0]["buyVehicle"], false);
    // For text fields the two forms agree: an empty attribute and an empty element both give an
    // empty string, neither null nor a failure.
    for (auto xml :
         {replace(farms_fixture(), "lastNickname=\"Anna\"", "lastNickname=\"\""),
          replace(player_children, "<lastNickname>Anna</lastNickname>", "<lastNickname/>")}) {
        Json got = read_farms(xml);
        ASSERT_TRUE(got.is_object()) << got;
        EXPECT_EQ(got["farm"][0]["players"]["player"][0]["lastNickname"], "");
    }
}

} // namespace
