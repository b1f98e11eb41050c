#pragma once

#include "common/result/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A lenient pull tokenizer for XML text read exactly as given: no encoding
// detection, no checks beyond what the markup needs to be split into tokens.
namespace support::xml {

// Attribute
//
// One readable attribute of a start tag, its value with references resolved.
struct Attribute {
    std::string name;
    std::string value;
};

enum class TokenKind {
    StartTag, // `name`, `attributes`, `self_closing`
    EndTag,   // `name`
    Text,     // `text` as written, references unresolved
    CData,    // `text`, the section's content taken literally
    End,      // the text is used up
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string name;
    std::vector<Attribute> attributes;
    bool self_closing = false;
    std::string_view text;
    std::size_t position = 0; // byte offset where the token begins
};

// Tokenizer
//
// Hands out the tokens of a text one at a time. The XML declaration,
// processing instructions, comments and the document type declaration are
// passed over. An attribute that cannot be read (no "=", no quoted value) or
// whose name already stands in the tag is left out; a bad reference in an
// attribute value and markup that cannot be split (an unclosed tag, comment or
// section, a tag without a name) fail.
class Tokenizer {
  public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // next
    //
    // The next token; End once the text is used up, every time after that.
    Result<Token> next();

  private:
    Result<Token> markup();
    Result<Token> start_tag(std::size_t start);
    Result<Token> end_tag(std::size_t start);
    // Markup that carries nothing: passed over, answering an End token.
    Result<Token> skip_past(std::string_view terminator, std::string_view what);
    Result<Token> skip_doctype();
    Error malformed(std::string_view what, std::size_t at) const;

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace support::xml
