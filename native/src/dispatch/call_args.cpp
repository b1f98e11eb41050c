#include "dispatch/call_args.h"

#include "support/json/describe.h"

namespace lib {

using support::json::describe;
using support::json::invalid_type;
using support::json::invalid_value;

// Builds CallArgs from SAX events: the top-level object's array members go
// straight into byte buffers; everything else becomes ordinary JSON values.
class ArgsSaxHandler {
  public:
    explicit ArgsSaxHandler(CallArgs& args) : args_(args) {}

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool v) { return scalar(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return scalar(Json(v)); }
    bool string(std::string& v) { return scalar(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return scalar(Json(nullptr)); }

    bool start_object(std::size_t) {
        if (depth_ == 0) {
            top_is_object_ = true;
            ++depth_;
            return true;
        }
        if (skip_depth_ > 0) {
            ++skip_depth_;
            ++depth_;
            return true;
        }
        if (in_bytes()) {
            element_error("map");
            ++skip_depth_;
            ++depth_;
            return true;
        }
        return open(Json::object());
    }

    bool end_object() {
        --depth_;
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        if (depth_ > 0) {
            close();
        }
        return true;
    }

    bool start_array(std::size_t) {
        if (depth_ == 0) {
            ++depth_; // not an object: no members
            ++skip_depth_;
            return true;
        }
        if (skip_depth_ > 0) {
            ++skip_depth_;
            ++depth_;
            return true;
        }
        if (depth_ == 1 && top_is_object_) {
            auto& slot = args_.arrays_[key_];
            slot = CallArgs::ByteArray{};
            bytes_ = &slot;
            ++depth_;
            return true;
        }
        if (in_bytes()) {
            element_error("sequence");
            ++skip_depth_;
            ++depth_;
            return true;
        }
        return open(Json::array());
    }

    bool end_array() {
        --depth_;
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        if (depth_ == 1 && bytes_ != nullptr) {
            bytes_ = nullptr;
            return true;
        }
        close();
        return true;
    }

    bool key(std::string& k) {
        if (depth_ == 1 && skip_depth_ == 0) {
            // A later duplicate replaces the earlier member.
            key_ = k;
            args_.scalars_.erase(key_);
            args_.arrays_.erase(key_);
        } else if (!stack_.empty()) {
            nested_key_ = k;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    const std::string& error() const { return error_; }

  private:
    bool in_bytes() const { return bytes_ != nullptr && depth_ == 2 && skip_depth_ == 0; }

    void element_error(const std::string& found) {
        if (!bytes_->element_error) {
            bytes_->element_error = invalid_type(found, "u8");
        }
    }

    bool scalar(Json value) {
        if (skip_depth_ > 0) {
            return true;
        }
        if (in_bytes()) {
            push_byte(value);
            return true;
        }
        if (!stack_.empty()) {
            insert(std::move(value));
            return true;
        }
        if (depth_ == 1 && top_is_object_) {
            args_.scalars_[key_] = std::move(value);
        }
        return true;
    }

    void push_byte(const Json& value) {
        if (bytes_->element_error) {
            return;
        }
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255) {
            bytes_->bytes.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
        } else if (value.is_number_integer()) {
            bytes_->element_error = invalid_value(describe(value), "u8");
        } else {
            bytes_->element_error = invalid_type(describe(value), "u8");
        }
    }

    bool open(Json container) {
        ++depth_;
        if (stack_.empty()) {
            root_ = std::move(container);
            stack_.push_back(&root_);
            return true;
        }
        Json* parent = stack_.back();
        Json* child = nullptr;
        if (parent->is_object()) {
            child = &((*parent)[nested_key_] = std::move(container));
        } else {
            parent->push_back(std::move(container));
            child = &parent->back();
        }
        stack_.push_back(child);
        return true;
    }

    void close() {
        stack_.pop_back();
        if (stack_.empty()) {
            args_.scalars_[key_] = std::move(root_);
        }
    }

    void insert(Json value) {
        Json* parent = stack_.back();
        if (parent->is_object()) {
            (*parent)[nested_key_] = std::move(value);
        } else {
            parent->push_back(std::move(value));
        }
    }

    CallArgs& args_;
    int depth_ = 0;
    int skip_depth_ = 0;
    bool top_is_object_ = false;
    std::string key_;
    std::string nested_key_;
    CallArgs::ByteArray* bytes_ = nullptr;
    Json root_;
    std::vector<Json*> stack_;
    std::string error_;
};

support::Result<CallArgs> CallArgs::from_json_text(std::string_view text) {
    CallArgs args;
    ArgsSaxHandler handler(args);
    if (!Json::sax_parse(text.begin(), text.end(), &handler)) {
        return support::fail(handler.error());
    }
    return args;
}

CallArgs CallArgs::from_json(const Json& object) {
    auto parsed = from_json_text(object.dump());
    return parsed ? std::move(parsed).value() : CallArgs{};
}

CallArgs CallArgs::raw_payload(Bytes payload) {
    CallArgs args;
    args.raw_only_ = true;
    args.raw_.emplace("", std::move(payload));
    return args;
}

void CallArgs::put_bytes(std::string key, Bytes bytes) { raw_[std::move(key)] = std::move(bytes); }

namespace {

std::string missing_key(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " expected a value for key " + std::string(key) +
           " but the IPC call used a bytes payload";
}

} // namespace

support::Result<std::string> CallArgs::take_text(std::string_view key, std::string_view command) {
    if (raw_only_) {
        return support::fail(bytes_payload(command, key));
    }
    if (auto it = scalars_.find(key); it != scalars_.end()) {
        if (!it->is_string()) {
            return support::fail(invalid_type(describe(*it), "a string"));
        }
        return std::move(it->get_ref<std::string&>());
    }
    if (arrays_.count(key) != 0 || raw_.count(key) != 0) {
        return support::fail(invalid_type("sequence", "a string"));
    }
    return support::fail(missing_key(command, key));
}

support::Result<Bytes> CallArgs::take_bytes(std::string_view key, std::string_view command) {
    if (raw_only_) {
        return support::fail(bytes_payload(command, key));
    }
    if (auto it = raw_.find(key); it != raw_.end()) {
        return std::move(it->second);
    }
    if (auto it = arrays_.find(key); it != arrays_.end()) {
        if (it->second.element_error) {
            return support::fail(*it->second.element_error);
        }
        return std::move(it->second.bytes);
    }
    if (auto it = scalars_.find(key); it != scalars_.end()) {
        return support::fail(invalid_type(describe(*it), "a sequence"));
    }
    return support::fail(missing_key(command, key));
}

} // namespace lib
