// Savegame and mod archives: streaming uploads into blobs, the two lists, downloads.
#include "clock.h"
#include "handlers.h"
#include "json_input.h"
#include "multipart_stream.h"
#include "replies.h"

#include <ctime>

namespace sync_server {
namespace {

using nlohmann::ordered_json;

// Every form part but the archive together: the info is a small record.
constexpr size_t kFieldsLimit = 256 << 10;
// Room for the multipart boundaries and part headers around the archive and
// the fields; the whole body is counted against the archive's limit plus this.
constexpr std::uint64_t kEnvelope = kFieldsLimit + (64 << 10);
constexpr size_t kReadChunk = 1 << 20;

std::string iso_utc(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

const char* info_field(ObjectKind kind) {
    return kind == ObjectKind::Savegame ? "savegameInfo" : "modInfo";
}

// The info as listed. A stored text the server would no longer take (written
// before the depth limit) is listed as null rather than written back.
ordered_json parsed_info(const std::string& text) {
    auto parsed = parse_json_input(text);
    return parsed ? std::move(*parsed) : ordered_json();
}

// Upload
//
// The state of one multipart upload while its parts stream in.
struct Upload {
    enum class Part { None, File, Info, Other };

    std::unique_ptr<BlobWriter> writer;
    // The archive may be no larger than `limit`, the kind's own, and than
    // `room`, what the team's quota has left.
    std::uint64_t limit = 0;
    std::uint64_t room = 0;
    const char* info_name = "";
    Part part = Part::None;
    bool has_file = false;
    bool has_info = false;
    std::uint64_t size = 0;
    std::uint64_t body_size = 0;
    size_t fields_size = 0;
    std::string info;
    int status = 400;
    std::string reason = "incomplete_upload";

    bool refuse(int new_status, std::string new_reason) {
        status = new_status;
        reason = std::move(new_reason);
        return false;
    }

    // Refuses an archive of `archive_size` bytes that cannot fit.
    bool fits(std::uint64_t archive_size) {
        if (archive_size > limit) {
            return refuse(413, "too_large");
        }
        if (archive_size > room) {
            return refuse(413, "quota_exceeded");
        }
        return true;
    }

    // Refuses a body of `bytes` too large for any archive that fits.
    bool body_fits(std::uint64_t bytes) { return bytes <= kEnvelope || fits(bytes - kEnvelope); }

    // Counts raw body bytes, so part headers and any number of parts count too.
    bool receive(std::uint64_t length) {
        body_size += length;
        return body_fits(body_size);
    }

    bool begin_part(const std::string& name) {
        if (name == "file") {
            if (has_file) {
                return refuse(400, "duplicate_file");
            }
            has_file = true;
            part = Part::File;
        } else if (name == info_name && !has_info) {
            has_info = true;
            part = Part::Info;
        } else {
            part = Part::Other;
        }
        return true;
    }

    bool take(const char* data, size_t length) {
        if (part == Part::File) {
            size += length;
            if (!fits(size)) {
                return false;
            }
            if (auto written = writer->write(data, length); !written) {
                return refuse(500, "server_error");
            }
            return true;
        }
        fields_size += length;
        if (fields_size > kFieldsLimit) {
            return refuse(413, "too_large");
        }
        if (part == Part::Info) {
            info.append(data, length);
        }
        return true;
    }
};

void refuse_body(httplib::Response& res, int status, const std::string& reason) {
    // The rest of the body was not read, so the connection cannot carry another request.
    res.set_header("Connection", "close");
    send_error(res, status, reason);
}

} // namespace

void upload_object(Context& ctx, const std::string& team, ObjectKind kind, const std::string& key,
                   const std::string& content_type, const httplib::Request& req,
                   httplib::Response& res, const httplib::ContentReader& read) {
    auto boundary = multipart_boundary(content_type);
    if (!boundary) {
        refuse_body(res, 400, "expected_multipart_form_data");
        return;
    }
    auto stored = ctx.catalog.stored_bytes(team, kind, key);
    if (!stored) {
        send_server_error(res, stored.error());
        return;
    }
    Upload upload;
    upload.limit =
        kind == ObjectKind::Savegame ? ctx.limits.max_savegame_size : ctx.limits.max_mod_size;
    upload.room = ctx.limits.team_quota - std::min(*stored, ctx.limits.team_quota);
    upload.info_name = info_field(kind);
    if (req.has_header("Content-Length") &&
        !upload.body_fits(req.get_header_value<std::uint64_t>("Content-Length"))) {
        refuse_body(res, upload.status, upload.reason);
        return;
    }
    auto writer = ctx.blobs.begin();
    if (!writer) {
        send_server_error(res, writer.error());
        return;
    }
    upload.writer = std::move(*writer);
    MultipartStream body(
        *boundary, [&](const std::string& name) { return upload.begin_part(name); },
        [&](const char* data, size_t length) { return upload.take(data, length); });
    bool read_all = read([&](const char* data, size_t length) {
        return upload.receive(length) && body.feed(data, length);
    });
    if (!read_all || !body.complete()) {
        refuse_body(res, upload.status, upload.reason);
        return;
    }
    if (!upload.has_file) {
        send_error(res, 400, "missing_file");
        return;
    }
    auto info = parse_json_input(upload.info);
    if (!info || !info->is_object()) {
        bool deep = !info && info.error() == JsonRefusal::TooDeep;
        send_error(res, 400, deep ? "json_too_deep" : std::string("invalid_") + upload.info_name);
        return;
    }
    auto blob = upload.writer->commit();
    if (!blob) {
        send_server_error(res, blob.error());
        return;
    }
    StoredObject object{key, *blob, upload.size, now_ms(),
                        info->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    auto put = ctx.catalog.put_object(team, kind, object, ctx.limits.team_quota);
    if (!put || put->over_quota) {
        ctx.blobs.remove(*blob);
        if (put) {
            send_error(res, 413, "quota_exceeded");
        } else {
            send_server_error(res, put.error());
        }
        return;
    }
    if (put->replaced_blob) {
        ctx.blobs.remove(*put->replaced_blob);
    }
    send_success(res, kind == ObjectKind::Savegame ? ordered_json{{"path", key}}
                                                   : ordered_json::object());
}

void list_objects(Context& ctx, const std::string& team, ObjectKind kind, httplib::Response& res) {
    auto objects = ctx.catalog.list_objects(team, kind);
    if (!objects) {
        send_server_error(res, objects.error());
        return;
    }
    ordered_json list = ordered_json::array();
    for (const auto& object : *objects) {
        if (kind == ObjectKind::Savegame) {
            list.push_back({{"key", object.key},
                            {"size", object.size},
                            {"uploaded", iso_utc(object.uploaded_ms)},
                            {"savegameInfo", parsed_info(object.info)}});
        } else {
            list.push_back({{"key", object.key}, {"modInfo", parsed_info(object.info)}});
        }
    }
    send_json(res, 200, list);
}

void download_object(Context& ctx, const std::string& team, ObjectKind kind, const std::string& key,
                     httplib::Response& res) {
    // A concurrent upload to the same key may remove the blob between the
    // lookup and the open; looking again finds the new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto found = ctx.catalog.find_object(team, kind, key);
        if (!found) {
            send_server_error(res, found.error());
            return;
        }
        if (!*found) {
            send_error(res, 404, "not_found");
            return;
        }
        auto opened = ctx.blobs.open((*found)->blob);
        if (!opened) {
            continue;
        }
        std::shared_ptr<BlobReader> reader = std::move(*opened);
        auto buffer = std::make_shared<std::vector<char>>(kReadChunk);
        res.set_content_provider(
            (*found)->size, "application/octet-stream",
            [reader, buffer](size_t offset, size_t length, httplib::DataSink& sink) {
                auto n = reader->read_at(offset, buffer->data(), std::min(length, buffer->size()));
                return n && *n > 0 && sink.write(buffer->data(), *n);
            });
        return;
    }
    send_error(res, 404, "not_found");
}

} // namespace sync_server
