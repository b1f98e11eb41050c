/*
 * Builds a JSON value from XML in a single pass over the tokens, without recursion. The open
 * elements stand on a stack: a start tag pushes one, text and CDATA add to the top one, and an end
 * tag pops it. close_element then reduces the popped element to its value, which goes into its
 * parent's array for that name, or becomes the result when no parent is left. A self-closing tag
 * is pushed and popped in the same round.
 */
#include "support/xml/to_json.h"

#include "common/text/utf8.h"
#include "support/xml/references.h"
#include "support/xml/tokenizer.h"

#include <unordered_map>
#include <vector>

namespace support::xml {
namespace {

// The members of an object, appended without the library's lookup, which
// walks every member and would make many names quadratic.
using Members = std::vector<std::pair<const std::string, Json>>;

Members& members_of(Json& object) {
    return object.get_ref<Json::object_t&>();
}

// An element while it is open.
struct OpenElement {
    std::string name;
    Json object = Json::object();
    std::unordered_map<std::string, std::size_t> children; // name to its member's place
    std::string text;
    bool has_cdata = false;

    // The array of the children named `name`, made on the first one.
    Json& children_named(const std::string& child) {
        // The size before appending is the place the new member will get. Places are stored rather
        // than pointers, because the member vector may reallocate as it grows. In <r
        // a="1"><b/><c/><b/></r>, "$" is at 0, "b" at 1 and "c" at 2, and the second b finds place
        // 1 again.
        auto [at, fresh] = children.try_emplace(child, members_of(object).size());
        if (fresh) {
            members_of(object).emplace_back(child, Json::array());
        }
        return members_of(object)[at->second].second;
    }
};

// Empty text counts as white space only, and a byte sequence that is not valid does not.
bool is_white_space_only(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        auto step = text::utf8_step(text, at);
        if (!step.valid || !text::is_white_space(step.code_point)) {
            return false;
        }
        at += step.length;
    }
    return true;
}

// Takes the object and text out of the element but leaves its name, which to_json still needs.
// <a>hi</a> gives "hi", <a x="1">hi</a> gives {"$":{"x":"1"},"_":"hi"}, and <a> </a> gives " ".
Json close_element(OpenElement& element) {
    std::string remembered;
    Json value = std::move(element.object);
    if (is_white_space_only(element.text) && !element.has_cdata) {
        remembered = std::move(element.text);
    } else if (value.empty()) {
        value = std::move(element.text);
    } else {
        value["_"] = std::move(element.text);
    }
    // The value is an object or, after the second branch above, a string, so both kinds of
    // emptiness are checked.
    bool empty = value.is_object() ? value.empty() : value.get_ref<const std::string&>().empty();
    if (empty) {
        value = std::move(remembered);
    }
    return value;
}

// Moves the name and attributes out of the tag; afterwards the caller reads only self_closing from
// it.
OpenElement open_element(Token& tag) {
    OpenElement element;
    element.name = std::move(tag.name);
    if (!tag.attributes.empty()) {
        // The tokenizer leaves out repeated names: no member needs a lookup.
        Json attributes = Json::object();
        for (auto& attribute : tag.attributes) {
            members_of(attributes)
                .emplace_back(std::move(attribute.name), std::move(attribute.value));
        }
        members_of(element.object).emplace_back("$", std::move(attributes));
        // Registers the attributes' place, so that a child element named "$" finds this member
        // instead of appending a second one with the same name.
        element.children.emplace("$", 0);
    }
    return element;
}

} // namespace

Result<Json> to_json(std::string_view xml) {
    Tokenizer tokenizer(xml);
    std::vector<OpenElement> open;
    Json result; // null until a top-level element closes
    while (true) {
        auto token = tokenizer.next();
        if (!token) {
            return Error{token.error()};
        }
        switch (token->kind) {
        case TokenKind::End:
            return result;
        case TokenKind::Text:
            // Text outside the elements is dropped before its references are resolved, so a bad
            // reference there is no failure.
            if (!open.empty()) {
                auto text = resolve_references(token->text);
                if (!text) {
                    return fail(text.error() + " at position " + std::to_string(token->position));
                }
                open.back().text += *text;
            }
            continue;
        case TokenKind::CData:
            if (!open.empty()) {
                open.back().text += token->text;
                // Set even for an empty section, and it keeps white space as real text for the
                // whole element.
                open.back().has_cdata = true;
            }
            continue;
        case TokenKind::StartTag:
            // With 512 elements open the next start tag fails, even a self-closing one.
            if (open.size() >= max_depth) {
                return fail("elements nested deeper than " + std::to_string(max_depth) +
                            " levels at position " + std::to_string(token->position));
            }
            open.push_back(open_element(*token));
            if (!token->self_closing) {
                continue;
            }
            // Leaving the switch leads to the closing code below; the cases that close nothing use
            // continue instead.
            break;
        case TokenKind::EndTag:
            if (open.empty()) {
                return fail("end tag </" + token->name + "> without a start tag at position " +
                            std::to_string(token->position));
            }
            if (open.back().name != token->name) {
                return fail("mismatched end tag: expected </" + open.back().name + ">, found </" +
                            token->name + "> at position " + std::to_string(token->position));
            }
            break;
        }
        OpenElement closed = std::move(open.back());
        open.pop_back();
        Json value = close_element(closed);
        if (open.empty()) {
            // A fresh object each time, so an earlier top-level element is discarded rather than
            // joined by the next.
            result = Json::object();
            result[closed.name] = std::move(value);
        } else {
            // a lenient name such as "$" may meet a member that is no array
            Json& children = open.back().children_named(closed.name);
            // push_back on an object value would throw, so the member is made an array first.
            if (!children.is_array()) {
                children = Json::array();
            }
            children.push_back(std::move(value));
        }
    }
}

} // namespace support::xml
