#include "support/json/strict_reader.h"

#include "common/text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace support::json {

const std::vector<std::string>& Document::repeated_keys(const Json& object) const {
    static const std::vector<std::string> none;
    if (!object.is_object()) {
        return none;
    }
    auto found = repeated_.find(&object.get_ref<const Json::object_t&>());
    return found == repeated_.end() ? none : found->second;
}

// Builds the Document from the reader's events, in the manner of the
// library's own DOM builder, noting keys that stand twice.
class DocumentBuilder : public nlohmann::json_sax<Json> {
  public:
    explicit DocumentBuilder(Document& document) : document_(document) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) override {
        put(Json::object());
        return open(last_);
    }
    bool key(string_t& key) override {
        Open& object = open_.back();
        auto& table = object.value->get_ref<Json::object_t&>();
        Json::object_t::Container& members = table;
        std::size_t at = find_member(object, members, key);
        if (at < members.size()) {
            document_.repeated_[&table].push_back(key);
        } else {
            append_member(object, members, std::move(key));
        }
        member_ = &members[at].second;
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        put(Json::array());
        return open(last_);
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        std::string text = ex.what();
        // drop the library's "[json.exception.parse_error.101] " tag
        if (auto close = text.find("] ");
            !text.empty() && text[0] == '[' && close != std::string::npos) {
            text.erase(0, close + 2);
        }
        error_ = std::move(text);
        return false;
    }

    const std::string& error() const { return error_; }

  private:
    // An object or array being read; `keys` indexes the members of an object
    // that grew past linear_search_members.
    struct Open {
        Json* value;
        std::unordered_map<std::string, std::size_t> keys;
    };

    // Most objects have a handful of members, where a walk over them beats
    // hashing; the library's own lookup walks every member of any object, so
    // a large one gets a hashed index to stay linear.
    static constexpr std::size_t linear_search_members = 16;

    // The index of the member named `key`, or the number of members.
    static std::size_t find_member(const Open& object, const Json::object_t::Container& members,
                                   const std::string& key) {
        if (members.size() <= linear_search_members) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == key) {
                    return i;
                }
            }
            return members.size();
        }
        auto found = object.keys.find(key);
        return found == object.keys.end() ? members.size() : found->second;
    }

    static void append_member(Open& object, Json::object_t::Container& members, std::string&& key) {
        if (members.size() == members.capacity()) {
            // A member's name is const, so the vector would grow by copying
            // every member's value whole; the values are moved here instead.
            Json::object_t::Container grown;
            grown.reserve(std::max<std::size_t>(4, members.size() * 2));
            for (auto& member : members) {
                grown.emplace_back(member.first, std::move(member.second));
            }
            members.swap(grown);
        }
        if (members.size() == linear_search_members) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                object.keys.emplace(members[i].first, i);
            }
        }
        if (members.size() >= linear_search_members) {
            object.keys.emplace(key, members.size());
        }
        members.emplace_back(std::move(key), nullptr);
    }

    bool open(Json* value) {
        if (open_.size() >= max_depth) {
            error_ = "values nested deeper than " + std::to_string(max_depth) + " levels";
            return false;
        }
        open_.push_back(Open{value, {}});
        return true;
    }

    template <typename V> bool put(V&& v) {
        if (open_.empty()) {
            document_.value = Json(std::forward<V>(v));
            last_ = &document_.value;
        } else if (open_.back().value->is_array()) {
            open_.back().value->push_back(Json(std::forward<V>(v)));
            last_ = &open_.back().value->back();
        } else {
            *member_ = Json(std::forward<V>(v));
            last_ = member_;
        }
        return true;
    }

    Document& document_;
    std::vector<Open> open_;
    Json* member_ = nullptr;
    Json* last_ = nullptr;
    std::string error_;
};

namespace {

// PlainReader
//
// Reads the JSON that our own files hold (objects, arrays, strings without
// \u escapes, unsigned integers, true, false, null) several times faster
// than the library's lexer and feeds it to the builder. It gives up on
// anything else, from a float to an error, and the library then reads the
// whole text again: the values and errors stay the library's.
class PlainReader {
  public:
    PlainReader(std::string_view text, DocumentBuilder& builder) : text_(text), builder_(builder) {}

    bool read() {
        skip_space();
        if (!value()) {
            return false;
        }
        skip_space();
        return at_ == text_.size();
    }

    // Whether the text held anything the compact writer would not write.
    bool loose() const { return loose_; }

  private:
    bool value() {
        if (at_ == text_.size()) {
            return false;
        }
        switch (text_[at_]) {
        case '{':
            return container(true);
        case '[':
            return container(false);
        case '"': {
            std::string text;
            return string(text) && builder_.string(text);
        }
        case 't':
            return word("true") && builder_.boolean(true);
        case 'f':
            return word("false") && builder_.boolean(false);
        case 'n':
            return word("null") && builder_.null();
        default:
            return number();
        }
    }

    // An object or an array, from its opening bracket.
    bool container(bool object) {
        ++at_;
        if (!(object ? builder_.start_object(std::size_t(-1))
                     : builder_.start_array(std::size_t(-1)))) {
            return false;
        }
        const char close = object ? '}' : ']';
        skip_space();
        if (!take(close)) {
            do {
                skip_space();
                if (object && !member_name()) {
                    return false;
                }
                if (!value()) {
                    return false;
                }
                skip_space();
            } while (take(','));
            if (!take(close)) {
                return false;
            }
        }
        return object ? builder_.end_object() : builder_.end_array();
    }

    // A member's name and its colon, and the blanks after them.
    bool member_name() {
        std::string key;
        if (at_ == text_.size() || text_[at_] != '"' || !string(key) || !builder_.key(key)) {
            return false;
        }
        skip_space();
        if (!take(':')) {
            return false;
        }
        skip_space();
        return true;
    }

    // From the opening quote; the text without its quotes into `out`.
    bool string(std::string& out) {
        ++at_;
        for (;;) {
            std::size_t run = at_;
            while (run < text_.size()) {
                auto c = static_cast<unsigned char>(text_[run]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++run;
            }
            out.append(text_.data() + at_, run - at_);
            at_ = run;
            if (at_ == text_.size()) {
                return false;
            }
            auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c >= 0x80) {
                auto step = support::text::utf8_step(text_, at_);
                if (!step.valid) {
                    return false;
                }
                out.append(text_.data() + at_, step.length);
                at_ += step.length;
                continue;
            }
            if (at_ + 1 == text_.size()) {
                return false;
            }
            char escaped = text_[at_ + 1];
            switch (escaped) {
            case '/':
                loose_ = true;
                out += escaped;
                break;
            case '"':
            case '\\':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                return false; // \u and errors
            }
            at_ += 2;
        }
    }

    // Digits without a leading zero, a sign, a fraction or an exponent, that
    // fit 64 bits.
    bool number() {
        auto digit = [&](std::size_t i) {
            return i < text_.size() && text_[i] >= '0' && text_[i] <= '9';
        };
        if (!digit(at_) || (text_[at_] == '0' && digit(at_ + 1))) {
            return false;
        }
        std::uint64_t number = 0;
        for (; digit(at_); ++at_) {
            auto d = static_cast<std::uint64_t>(text_[at_] - '0');
            if (number > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
                return false;
            }
            number = number * 10 + d;
        }
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
            return false;
        }
        return builder_.number_unsigned(number);
    }

    bool word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            loose_ = true;
            ++at_;
        }
    }

    std::string_view text_;
    DocumentBuilder& builder_;
    std::size_t at_ = 0;
    bool loose_ = false;
};

} // namespace

Result<Document> parse_strict(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        // the library would skip the mark silently
        return fail("syntax error at line 1, column 1: a byte-order mark is not JSON");
    }
    {
        Document document;
        DocumentBuilder builder(document);
        PlainReader plain(text, builder);
        if (plain.read()) {
            document.compact_ = !plain.loose() && document.repeated_.empty();
            return document;
        }
    }
    Document document;
    DocumentBuilder builder(document);
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, true)) {
        return fail(builder.error().empty() ? std::string("cannot read the JSON text")
                                            : builder.error());
    }
    return document;
}

} // namespace support::json
