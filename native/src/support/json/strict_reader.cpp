#include "support/json/strict_reader.h"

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
        open_.push_back(last_);
        return true;
    }
    bool key(string_t& key) override {
        Json& object = *open_.back();
        if (object.contains(key)) {
            document_.repeated_[&object.get_ref<const Json::object_t&>()].push_back(key);
        }
        member_ = &object[key];
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        put(Json::array());
        open_.push_back(last_);
        return true;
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
    template <typename V> bool put(V&& v) {
        if (open_.empty()) {
            document_.value = Json(std::forward<V>(v));
            last_ = &document_.value;
        } else if (open_.back()->is_array()) {
            open_.back()->push_back(Json(std::forward<V>(v)));
            last_ = &open_.back()->back();
        } else {
            *member_ = Json(std::forward<V>(v));
            last_ = member_;
        }
        return true;
    }

    Document& document_;
    std::vector<Json*> open_;
    Json* member_ = nullptr;
    Json* last_ = nullptr;
    std::string error_;
};

Result<Document> parse_strict(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        // the library would skip the mark silently
        return fail("syntax error at line 1, column 1: a byte-order mark is not JSON");
    }
    Document document;
    DocumentBuilder builder(document);
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, true)) {
        return fail(builder.error());
    }
    return document;
}

} // namespace support::json
