/*
 * Fills a record from XML while expat parses it, without building a tree. The read loop feeds
 * chunks to the parser, whose callbacks drive a small state machine: a stack of open records, at
 * most one scalar element collecting text, and a depth counter for unknown elements being skipped.
 * Start tags and attributes are matched to fields through the record description, and end tags
 * convert the collected text or check that required fields were given. A failure or the end of the
 * root stops the parser from inside a callback, and the loop then reads the outcome from the
 * shared state.
 */
#include "savegame_structs/xml_reader.h"

#include "common/text/quoted.h"
#include "savegame_structs/value_syntax.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expat.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace savegame_structs {
namespace {

// Expat reads a token that is cut by the end of a chunk again from its start
// with the next chunk, so a long token (a huge attribute) fed in small chunks
// costs its length at every chunk. The chunks grow with what was read, up to
// max_chunk_size, which keeps any token up to that size linear.
constexpr std::size_t min_chunk_size = 64 * 1024;
// Must stay within the range of int, because expat takes buffer sizes as int.
constexpr std::size_t max_chunk_size = 64 * 1024 * 1024;

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// An open record element: which fields it has been given so far and which
// list run, if any, is still open.
struct Frame {
    // `given` holds one bit per position in info->fields, so a description can have at most 64
    // fields. `open_run` is the index of the list whose elements are currently arriving one after
    // another, or -1.
    const RecordInfo* info;
    void* object;
    std::uint64_t given = 0;
    int open_run = -1;
};

// A child element that gives a scalar field its value from its text.
struct ScalarElement {
    const FieldInfo* field;
    void* slot;
    // Collected piece by piece, since expat may report the text of one element in several calls.
    std::string text;
};

// The parser is created without namespace processing, so prefixes are still part of the name:
// "a:b" gives "b". The result points into `name`.
std::string_view local_name(const XML_Char* name) {
    std::string_view full(name);
    auto colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

std::string_view trim_xml_space(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// T must be exactly the type of the object behind `slot`, because the void pointer carries no type
// to check against.
template <typename T> support::Result<void> assign(void* slot, support::Result<T> value) {
    if (!value) {
        return support::fail(value.error());
    }
    *static_cast<T*>(slot) = *value;
    return {};
}

// Stores `text` in a scalar slot by the field's type. An empty child element
// has its own rules; an empty attribute goes through the value syntax.
support::Result<void> store(const FieldInfo& field, void* slot, std::string_view text,
                            bool empty_element) {
    if (field.type == FieldType::Map || field.type == FieldType::Value) {
        // Kinds of JSON records; a savegame record has none of them.
        return support::fail("field `" + std::string(field.name) + "` cannot be read from XML");
    }
    if (field.type == FieldType::String) {
        *static_cast<std::string*>(slot) = std::string(text);
        return {};
    }
    if (field.type == FieldType::Bool) {
        if (empty_element) {
            *static_cast<bool*>(slot) = false;
            return {};
        }
        return assign(slot, parse_bool(text));
    }
    if (empty_element) {
        return support::fail("Expected token Characters, found EndElement");
    }
    if (field.type == FieldType::Double) {
        return assign(slot, parse_double(text));
    }
    // The limit makes the narrowing below lossless: "256" already fails here for a U8 field.
    auto value = parse_unsigned(text, field.type == FieldType::U8 ? 255 : 4294967295u);
    if (!value) {
        return support::fail(value.error());
    }
    if (field.type == FieldType::U8) {
        *static_cast<std::uint8_t*>(slot) = static_cast<std::uint8_t>(*value);
    } else {
        *static_cast<std::uint32_t*>(slot) = *value;
    }
    return {};
}

// Serves one read: the parser, the frames and the outcome are never reset. Expat holds a pointer
// to this object as its user data, so the object must stay in place while run is working.
class Reader {
  public:
    Reader(const RecordInfo& info, void* root)
        : parser_(XML_ParserCreate(nullptr)), root_info_(info), root_(root) {}

    support::Result<void> run(std::FILE* file) {
        if (!parser_) {
            return support::fail("Syntax: out of memory");
        }
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), &Reader::on_start, &Reader::on_end);
        XML_SetCharacterDataHandler(parser_.get(), &Reader::on_text);
        // A reference to an entity no one defined is malformed input, also when a
        // document type declaration points at an external subset we never read.
        XML_SetSkippedEntityHandler(parser_.get(), &Reader::on_skipped_entity);
        std::size_t read_so_far = 0;
        for (;;) {
            // The first two requests are 64 KiB each; once 128 KiB have been read the next is 128
            // KiB, then 256 KiB, so full reads double the total until the upper limit applies.
            std::size_t chunk_size = std::clamp(read_so_far, min_chunk_size, max_chunk_size);
            void* buffer = XML_GetBuffer(parser_.get(), static_cast<int>(chunk_size));
            if (buffer == nullptr) {
                return syntax_failure();
            }
            size_t got = std::fread(buffer, 1, chunk_size, file);
            if (std::ferror(file)) {
                return support::fail(std::string("Syntax: cannot read the file: ") +
                                     std::strerror(errno));
            }
            read_so_far += got;
            // A file that ends exactly at a chunk boundary is not yet known to be finished; the
            // next pass reads zero bytes and marks that empty buffer as the last.
            bool last = got < chunk_size && std::feof(file);
            XML_Status status = XML_ParseBuffer(parser_.get(), static_cast<int>(got), last);
            // Stopping the parser makes XML_ParseBuffer return an error status, so our own failure
            // and completion must be looked at before the status. Otherwise a finished record
            // would be reported as a syntax error.
            if (failure_) {
                return support::fail(std::move(*failure_));
            }
            if (done_) {
                return {};
            }
            if (status != XML_STATUS_OK) {
                return syntax_failure();
            }
            if (last) {
                return support::fail("Syntax: no element found");
            }
        }
    }

  private:
    static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Reader*>(self)->start(name, attributes);
    }
    static void XMLCALL on_end(void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); }
    static void XMLCALL on_text(void* self, const XML_Char* text, int length) {
        auto* reader = static_cast<Reader*>(self);
        // Text directly inside a record or a skipped element belongs to no field and is dropped.
        if (reader->scalar_ && reader->skip_depth_ == 0) {
            reader->scalar_->text.append(text, static_cast<size_t>(length));
        }
    }
    static void XMLCALL on_skipped_entity(void* self, const XML_Char*, int) {
        auto* reader = static_cast<Reader*>(self);
        reader->fail(reader->syntax_text(XML_ErrorString(XML_ERROR_UNDEFINED_ENTITY)));
    }

    // Expat can still deliver some callbacks after XML_StopParser, such as the end of an empty
    // element stopped in its start handler. The start and end handlers therefore test this first.
    bool stopped() const { return failure_.has_value() || done_; }

    // Keeps the first failure only; later ones, or one after the root is complete, change nothing.
    void fail(std::string text) {
        if (!stopped()) {
            failure_ = std::move(text);
            XML_StopParser(parser_.get(), XML_FALSE);
        }
    }

    std::string syntax_text(const XML_LChar* message) const {
        return "Syntax: " + std::string(message) + " at line " +
               std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ", column " +
               std::to_string(XML_GetCurrentColumnNumber(parser_.get()) + 1);
    }

    support::Error syntax_failure() const {
        return support::fail(syntax_text(XML_ErrorString(XML_GetErrorCode(parser_.get()))));
    }

    // Gives a field its value once; a second time is the duplicate failure.
    bool mark_given(Frame& frame, int index) {
        std::uint64_t bit = std::uint64_t{1} << index;
        if (frame.given & bit) {
            fail("custom: duplicate field `" + std::string(frame.info->fields[index].name) + "`");
            return false;
        }
        frame.given |= bit;
        return true;
    }

    // Attributes and child elements share the frame's `given` bits, so a field given as an
    // attribute and again as a child is a duplicate.
    void open_record(const RecordInfo& info, void* object, const XML_Char** attributes) {
        frames_.push_back(Frame{&info, object});
        Frame& frame = frames_.back();
        // Expat passes names and values alternately and ends the array with a null name, hence the
        // step of two.
        for (size_t i = 0; attributes[i] != nullptr && !stopped(); i += 2) {
            int index = info.find(local_name(attributes[i]));
            if (index < 0) {
                // Unknown attributes are ignored, as unknown elements are.
                continue;
            }
            const FieldInfo& field = info.fields[index];
            std::string_view value(attributes[i + 1]);
            if (field.type == FieldType::Record || field.type == FieldType::List) {
                std::string expected = field.type == FieldType::List
                                           ? std::string("a sequence")
                                           : "struct " + std::string(field.record->name);
                fail("custom: invalid type: string " + support::text::quoted(value) +
                     ", expected " + expected);
                return;
            }
            if (!mark_given(frame, index)) {
                return;
            }
            // Attribute values are stored untrimmed and never count as an empty element: an empty
            // Bool attribute is a failure, whereas an empty Bool element gives false.
            if (auto stored = store(field, field.make(frame.object), value, false); !stored) {
                fail(stored.error());
            }
        }
    }

    void start(const XML_Char* name, const XML_Char** attributes) {
        if (stopped()) {
            return;
        }
        // Inside an unknown element only the nesting is counted, so that its own end tag can be
        // told from those of its descendants.
        if (skip_depth_ > 0) {
            ++skip_depth_;
            return;
        }
        if (scalar_) {
            fail(trim_xml_space(scalar_->text).empty()
                     ? "Expected token Characters, found StartElement"
                     : "Expected token EndElement, found StartElement");
            return;
        }
        // The first element becomes the root record whatever its name is.
        if (frames_.empty()) {
            open_record(root_info_, root_, attributes);
            return;
        }
        Frame& frame = frames_.back();
        int index = frame.info->find(local_name(name));
        // Any child element ends the current run, even an unknown one; only a further element of
        // the same list sets it again below.
        int open_run = std::exchange(frame.open_run, -1);
        if (index < 0) {
            skip_depth_ = 1;
            return;
        }
        const FieldInfo& field = frame.info->fields[index];
        if (field.type == FieldType::List) {
            // A list is marked once per run, not once per element. With a list field "a", the
            // children a, a, b, a fail at the last one: b ended the run and the bit for "a" is
            // already set.
            if (open_run != index && !mark_given(frame, index)) {
                return;
            }
            // Has to come before open_record, which pushes onto frames_ and may move the frames,
            // leaving `frame` dangling.
            frame.open_run = index;
            open_record(*field.record, field.make(frame.object), attributes);
            return;
        }
        if (!mark_given(frame, index)) {
            return;
        }
        if (field.type == FieldType::Record) {
            open_record(*field.record, field.make(frame.object), attributes);
            return;
        }
        // The element's own attributes are not looked at; only its text gives the value.
        scalar_.emplace(ScalarElement{&field, field.make(frame.object), {}});
    }

    void end() {
        if (stopped()) {
            return;
        }
        if (skip_depth_ > 0) {
            --skip_depth_;
            return;
        }
        if (scalar_) {
            // `text` points into the scalar's buffer, so it must be stored before the reset below.
            // An element holding only white space counts as empty: false for Bool, an empty string
            // for String, a failure for numbers.
            std::string_view text = trim_xml_space(scalar_->text);
            auto stored = store(*scalar_->field, scalar_->slot, text, text.empty());
            scalar_.reset();
            if (!stored) {
                fail(stored.error());
            }
            return;
        }
        const Frame& frame = frames_.back();
        const auto& fields = frame.info->fields;
        for (size_t i = 0; i < fields.size(); ++i) {
            // Required fields are checked in description order, so the first one missing there is
            // named. A required list needs at least one element.
            if (!fields[i].optional && !(frame.given & (std::uint64_t{1} << i))) {
                fail("custom: missing field `" + std::string(fields[i].name) + "`");
                return;
            }
        }
        frames_.pop_back();
        if (frames_.empty()) {
            // The root is complete: whatever follows it is not ours to read.
            done_ = true;
            XML_StopParser(parser_.get(), XML_FALSE);
        }
    }

    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    const RecordInfo& root_info_;
    void* root_;
    // The innermost open record is at the back; the first frame is the root.
    std::vector<Frame> frames_;
    // Set from the start tag of a scalar element to its end tag.
    std::optional<ScalarElement> scalar_;
    // Number of open elements within the unknown subtree, itself included; zero when nothing is
    // being skipped.
    int skip_depth_ = 0;
    bool done_ = false;
    std::optional<std::string> failure_;
};

} // namespace

support::Result<void> read_record(FileHandle file, const RecordInfo& info, void* root) {
    // The reader only borrows the FILE pointer; the `file` parameter keeps it open until run has
    // returned.
    Reader reader(info, root);
    return reader.run(file.get());
}

} // namespace savegame_structs
