#include "support/json/strict_reader.h"

#include <algorithm>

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
