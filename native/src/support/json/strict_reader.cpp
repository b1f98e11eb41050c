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
        return open(last_);
    }
    bool key(string_t& key) override {
        // The library's own lookup walks every member: a hashed index keeps
        // objects with many members linear.
        Open& object = open_.back();
        auto& table = object.value->get_ref<Json::object_t&>();
        Json::object_t::Container& members = table;
        auto [at, fresh] = object.keys.try_emplace(key, members.size());
        if (fresh) {
            members.emplace_back(key, nullptr);
        } else {
            document_.repeated_[&table].push_back(key);
        }
        member_ = &members[at->second].second;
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
    // An object or array being read; `keys` indexes an object's members.
    struct Open {
        Json* value;
        std::unordered_map<std::string, std::size_t> keys;
    };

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

Result<Document> parse_strict(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        // the library would skip the mark silently
        return fail("syntax error at line 1, column 1: a byte-order mark is not JSON");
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
