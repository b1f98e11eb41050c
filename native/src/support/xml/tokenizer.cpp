/*
 * Splits XML text into tokens on demand, moving the offset `at_` forward through the text. next()
 * hands out character data itself and leaves whatever starts with "<" to markup(), which picks a
 * reader by the opening characters. Readers of markup without content return an End token, which
 * next() takes as a sign to go on. Text and CDATA tokens are views into the caller's text, so that
 * text must outlive them and the tokenizer; names and attribute values are copies.
 */
#include "support/xml/tokenizer.h"

#include "support/xml/references.h"

#include <algorithm>
#include <unordered_set>

namespace support::xml {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `at` must not lie past the end, or substr throws. When fewer characters remain than the prefix
// has, the comparison is simply false.
bool starts_with(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

// The offset of the ">" that closes a tag begun at `from`, skipping quoted
// values; npos when there is none.
std::size_t tag_end(std::string_view text, std::size_t from) {
    // Holds the quote character that opened the current value, or 0 outside one, so the other kind
    // of quote inside a value is ordinary text. In <a t="x>y"> the first ">" is skipped and the
    // second one ends the tag.
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Reads the attributes of a tag body. A piece that is no `name="value"` is
// passed over up to the next blank.
Result<std::vector<Attribute>> read_attributes(std::string_view body) {
    std::vector<Attribute> out;
    // The views point into the tag body, which stays in place for the whole call.
    std::unordered_set<std::string_view> seen; // a hashed check keeps many attributes linear
    std::size_t i = 0;
    auto skip_space = [&] {
        while (i < body.size() && is_space(body[i])) {
            ++i;
        }
    };
    auto skip_piece = [&] {
        while (i < body.size() && !is_space(body[i])) {
            ++i;
        }
    };
    while (true) {
        skip_space();
        if (i >= body.size()) {
            return out;
        }
        std::size_t name_start = i;
        while (i < body.size() && !is_space(body[i]) && body[i] != '=') {
            ++i;
        }
        std::string_view name = body.substr(name_start, i - name_start);
        skip_space();
        if (name.empty() || i >= body.size() || body[i] != '=') {
            skip_piece();
            continue;
        }
        ++i;
        skip_space();
        // An unquoted value is dropped together with its name: in `a=b c="1"` only c is kept.
        if (i >= body.size() || (body[i] != '"' && body[i] != '\'')) {
            skip_piece();
            continue;
        }
        char quote = body[i++];
        auto close = body.find(quote, i);
        if (close == std::string_view::npos) {
            return fail("unclosed attribute value");
        }
        // Resolved before the check for repeated names, so a bad reference fails even in an
        // attribute that would be left out.
        auto value = resolve_references(body.substr(i, close - i));
        if (!value) {
            return Error{value.error()};
        }
        i = close + 1;
        // The first attribute of a name wins, and the list keeps the order of the tag. to_json
        // relies on the names being unique when it appends them without a lookup.
        if (seen.insert(name).second) {
            out.push_back({std::string(name), std::move(value).value()});
        }
    }
}

} // namespace

Error Tokenizer::malformed(std::string_view what, std::size_t at) const {
    return fail(std::string(what) + " at position " + std::to_string(at));
}

Result<Token> Tokenizer::next() {
    while (at_ < text_.size()) {
        if (text_[at_] != '<') {
            // find gives npos when no "<" follows; min turns that into the end of the text.
            auto end = std::min(text_.find('<', at_), text_.size());
            Token token;
            token.kind = TokenKind::Text;
            token.text = text_.substr(at_, end - at_);
            token.position = at_;
            at_ = end;
            return token;
        }
        auto token = markup();
        // Errors and real tokens go straight to the caller. The loop, rather than recursion, keeps
        // the stack flat through a long run of comments.
        if (!token || token->kind != TokenKind::End) {
            return token;
        }
        // a declaration, comment or instruction: nothing to hand out
    }
    // A new Token already has the kind End. `at_` stays at the end of the text, so further calls
    // come back here.
    Token end;
    end.position = text_.size();
    return end;
}

// Reads the markup at `at_` ("<..."). Markup that carries nothing answers End
// so that next() goes on.
Result<Token> Tokenizer::markup() {
    std::size_t start = at_;
    if (starts_with(text_, start, "<!--")) {
        // Steps over the opener first, so its own dashes cannot count as part of the terminator:
        // "<!-->" is still an open comment.
        at_ += 4;
        return skip_past("-->", "unclosed comment");
    }
    if (starts_with(text_, start, "<![CDATA[")) {
        // The search starts after the nine characters of the opener. Everything up to the first
        // "]]>" is content, including "<" and "&".
        auto close = text_.find("]]>", start + 9);
        if (close == std::string_view::npos) {
            return malformed("unclosed CDATA section", start);
        }
        Token token;
        token.kind = TokenKind::CData;
        token.text = text_.substr(start + 9, close - start - 9);
        token.position = start;
        at_ = close + 3;
        return token;
    }
    if (starts_with(text_, start, "<!DOCTYPE")) {
        return skip_doctype();
    }
    // Must come after the comment, CDATA and DOCTYPE checks, since those openers begin with "<!"
    // too.
    if (starts_with(text_, start, "<!")) {
        return malformed("unknown markup declaration", start);
    }
    if (starts_with(text_, start, "<?")) {
        at_ += 2;
        return skip_past("?>", "unclosed processing instruction");
    }
    if (starts_with(text_, start, "</")) {
        return end_tag(start);
    }
    return start_tag(start);
}

Result<Token> Tokenizer::start_tag(std::size_t start) {
    auto close = tag_end(text_, start + 1);
    if (close == std::string_view::npos) {
        return malformed("unclosed start tag", start);
    }
    std::string_view body = text_.substr(start + 1, close - start - 1);
    Token token;
    token.kind = TokenKind::StartTag;
    token.position = start;
    // The slash counts only as the last character before ">". For <a/> the body is "a/", which
    // leaves the name "a"; in <a b="x/"> the body ends with the quote, so the tag stays open.
    if (!body.empty() && body.back() == '/') {
        token.self_closing = true;
        body.remove_suffix(1);
    }
    std::size_t name_end = 0;
    while (name_end < body.size() && !is_space(body[name_end])) {
        ++name_end;
    }
    if (name_end == 0) {
        return malformed("start tag without a name", start);
    }
    token.name = std::string(body.substr(0, name_end));
    auto attributes = read_attributes(body.substr(name_end));
    // read_attributes knows no offsets, so the tag's name and start are added to its message here.
    if (!attributes) {
        return malformed(attributes.error() + " in <" + token.name + ">", start);
    }
    token.attributes = std::move(attributes).value();
    at_ = close + 1;
    return token;
}

Result<Token> Tokenizer::end_tag(std::size_t start) {
    // A plain search is enough, because an end tag has no quoted values that could hide a ">".
    auto close = text_.find('>', start + 2);
    if (close == std::string_view::npos) {
        return malformed("unclosed end tag", start);
    }
    std::string_view name = text_.substr(start + 2, close - start - 2);
    while (!name.empty() && is_space(name.back())) {
        name.remove_suffix(1);
    }
    // Only trailing blanks were removed, so </a > is accepted while </ a> and </a b> fail.
    if (name.empty() || std::any_of(name.begin(), name.end(), is_space)) {
        return malformed("malformed end tag", start);
    }
    Token token;
    token.kind = TokenKind::EndTag;
    token.name = std::string(name);
    token.position = start;
    at_ = close + 1;
    return token;
}

Result<Token> Tokenizer::skip_past(std::string_view terminator, std::string_view what) {
    auto close = text_.find(terminator, at_);
    if (close == std::string_view::npos) {
        return malformed(what, at_);
    }
    at_ = close + terminator.size();
    // The default kind End tells next() that nothing is to be handed out.
    return Token{};
}

// The declaration may hold an internal subset in brackets and quoted texts,
// either of which may contain ">".
Result<Token> Tokenizer::skip_doctype() {
    std::size_t start = at_;
    int depth = 0;
    char quote = 0;
    // Starts after the nine characters of "<!DOCTYPE". In <!DOCTYPE r [<!ENTITY e "a>b">]> the
    // first ">" is hidden by the quotes, the second by depth 1, and the last one, back at depth 0,
    // ends the declaration.
    for (std::size_t i = start + 9; i < text_.size(); ++i) {
        char c = text_[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            // Accepting a depth below zero lets the declaration end even after a stray "]".
            at_ = i + 1;
            return Token{};
        }
    }
    return malformed("unclosed document type declaration", start);
}

} // namespace support::xml
