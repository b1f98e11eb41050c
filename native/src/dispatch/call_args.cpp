/*
 * Turns the JSON text of a call into arguments that are taken out by key. from_json_text drives
 * the SAX parser with ArgsSaxHandler, which files array members in arrays_ and the others in
 * scalars_, while put_bytes and put_stream fill maps of their own. take_payload searches these
 * maps, take_bytes builds on it, and take_text accepts only strings. Taking moves the value out
 * but leaves its entry in the map, so a second take of the same key does not get the value again.
 */
#include "dispatch/call_args.h"

#include "support/json/describe.h"

namespace dispatch {

using support::json::describe;
using support::json::invalid_type;
using support::json::invalid_value;

// Builds CallArgs from SAX events: the top-level object's array members go
// straight into byte buffers and its other members become JSON values. What a
// member object or a nested array holds is never taken, only its kind, so it
// is passed over: no value of it is built, however deep or wide it is.
class ArgsSaxHandler {
  public:
    explicit ArgsSaxHandler(CallArgs& args) : args_(args) {}

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool v) { return scalar(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return scalar(Json(v)); }
    bool string(std::string& v) { return scalar(Json(std::move(v))); }
    // JSON text has no binary values; the method is here because the parser's SAX interface asks
    // for it.
    bool binary(Json::binary_t&) { return scalar(Json(nullptr)); }

    bool start_object(std::size_t) { return start_container(Json::object(), "map"); }
    bool start_array(std::size_t) {
        // Only an array that is directly a member of the top-level object becomes a byte buffer;
        // one at the top or nested deeper goes through start_container.
        if (depth_ == 1 && top_is_object_ && skip_depth_ == 0) {
            auto& slot = args_.arrays_[key_];
            slot = CallArgs::ByteArray{};
            bytes_ = &slot;
            ++depth_;
            return true;
        }
        return start_container(Json::array(), "sequence");
    }
    bool end_object() { return end_container(); }
    bool end_array() { return end_container(); }

    bool key(std::string& k) {
        if (depth_ == 1 && skip_depth_ == 0) {
            // A later duplicate replaces the earlier member.
            key_ = k;
            // Both maps are cleared because the kind may change. With a first as [1] and then as
            // "x", the old array would otherwise remain and take_payload would still find it.
            args_.scalars_.erase(key_);
            args_.arrays_.erase(key_);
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

    // Opens a container that is not a bytes argument: the top-level value,
    // a member (kept as an empty value of its kind) or anything deeper.
    bool start_container(Json kind, const std::string& found) {
        if (depth_ == 0) {
            top_is_object_ = kind.is_object();
            // For a top-level array the skip depth starts at 1, so its elements are ignored until
            // the closing bracket brings it back to 0.
            skip_depth_ = top_is_object_ ? 0 : 1; // not an object: no members
            ++depth_;
            return true;
        }
        if (skip_depth_ == 0) {
            // Tested before the depths are raised below, since in_bytes depends on both. A
            // container inside a bytes argument marks that argument as bad.
            if (in_bytes()) {
                element_error(found);
            } else if (depth_ == 1) {
                args_.scalars_[key_] = std::move(kind);
            }
        }
        ++depth_;
        ++skip_depth_;
        return true;
    }

    bool end_container() {
        --depth_;
        if (skip_depth_ > 0) {
            --skip_depth_;
        } else if (depth_ == 1) {
            bytes_ = nullptr;
        }
        return true;
    }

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
        } else if (depth_ == 1 && top_is_object_) {
            args_.scalars_[key_] = std::move(value);
        }
        return true;
    }

    void push_byte(const Json& value) {
        if (bytes_->element_error) {
            return;
        }
        // The parser reports non-negative integers as unsigned, and is_number_integer is true for
        // those too. So 255 is stored, 256 and -1 are invalid values, and 1.5 or a text is an
        // invalid type. After the first error no further element is stored.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255) {
            bytes_->bytes.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
        } else if (value.is_number_integer()) {
            bytes_->element_error = invalid_value(describe(value), "u8");
        } else {
            bytes_->element_error = invalid_type(describe(value), "u8");
        }
    }

    CallArgs& args_;
    // Number of open containers: 1 inside the top-level value, 2 inside one of its members.
    int depth_ = 0;
    // How many of the open containers are being passed over. In {"a":[1,[2]]} the inner bracket
    // raises depth_ to 3 and this to 1, so 2 is ignored; its end restores 2 and 0, and the outer
    // end clears bytes_.
    int skip_depth_ = 0;
    bool top_is_object_ = false;
    std::string key_;
    // Points into an entry of arrays_ while that array is open; std::map keeps entries in place
    // when others are added.
    CallArgs::ByteArray* bytes_ = nullptr;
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
    // Goes through text so that arrays take the same path into byte buffers. A parse failure
    // yields no arguments at all.
    auto parsed = from_json_text(object.dump());
    return parsed ? std::move(parsed).value() : CallArgs{};
}

CallArgs CallArgs::raw_payload(Bytes payload) {
    CallArgs args;
    // take_text and take_payload check this flag first, so a lookup by name fails with the bytes
    // payload text whatever the key.
    args.raw_only_ = true;
    args.raw_.emplace("", std::move(payload));
    return args;
}

void CallArgs::put_bytes(std::string key, Bytes bytes) {
    raw_[std::move(key)] = std::move(bytes);
}

void CallArgs::put_stream(std::string key, ByteStream stream) {
    streams_[std::move(key)] = std::move(stream);
}

support::Result<Bytes> read_whole(ByteStream& stream) {
    constexpr std::size_t piece = 1 << 20;
    Bytes bytes;
    for (;;) {
        std::size_t used = bytes.size();
        // Grows by 1 MiB, lets the stream write into the new tail, then trims to what came. With
        // 300 bytes and then 0, the size goes 1048576, 300, 1048876, 300. A count of 0 means the
        // end, and an error drops what was read so far.
        bytes.resize(used + piece);
        auto got = stream(std::span<std::uint8_t>(bytes.data() + used, piece));
        if (!got) {
            return support::fail(got.error());
        }
        bytes.resize(used + *got);
        if (*got == 0) {
            return bytes;
        }
    }
}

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
        if (!it->second.is_string()) {
            return support::fail(invalid_type(describe(it->second), "a string"));
        }
        return std::move(it->second.get_ref<std::string&>());
    }
    // The key exists but holds bytes, so the answer is a wrong type and not a missing key.
    if (arrays_.count(key) != 0 || raw_.count(key) != 0 || streams_.count(key) != 0) {
        return support::fail(invalid_type("sequence", "a string"));
    }
    return support::fail(missing_key(command, key));
}

support::Result<Bytes> CallArgs::take_bytes(std::string_view key, std::string_view command) {
    auto payload = take_payload(key, command);
    if (!payload) {
        return support::fail(payload.error());
    }
    if (auto* stream = std::get_if<ByteStream>(&*payload)) {
        return read_whole(*stream);
    }
    return std::get<Bytes>(std::move(*payload));
}

support::Result<Payload> CallArgs::take_payload(std::string_view key, std::string_view command) {
    if (raw_only_) {
        return support::fail(bytes_payload(command, key));
    }
    // The order decides when a key is in several maps: an attached stream wins over attached
    // bytes, and both win over a JSON member.
    if (auto it = streams_.find(key); it != streams_.end()) {
        return Payload(std::move(it->second));
    }
    if (auto it = raw_.find(key); it != raw_.end()) {
        return Payload(std::move(it->second));
    }
    if (auto it = arrays_.find(key); it != arrays_.end()) {
        if (it->second.element_error) {
            return support::fail(*it->second.element_error);
        }
        return Payload(std::move(it->second.bytes));
    }
    if (auto it = scalars_.find(key); it != scalars_.end()) {
        return support::fail(invalid_type(describe(it->second), "a sequence"));
    }
    return support::fail(missing_key(command, key));
}

} // namespace dispatch
