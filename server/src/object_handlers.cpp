// Savegame and mod archives: streaming uploads into blobs, the two lists, downloads.
#include "clock.h"
#include "handlers.h"
#include "multipart_stream.h"
#include "replies.h"

#include <ctime>

namespace sync_server {
namespace {

using nlohmann::ordered_json;

constexpr size_t kInfoLimit = 1 << 20;
// Room for the multipart boundaries and part headers around the archive.
constexpr std::uint64_t kEnvelope = kInfoLimit + (64 << 10);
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

// The uploaded info as stored; a text that is no JSON object counts as missing.
std::optional<std::string> normalized_info(const std::string& text) {
    auto parsed = ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ordered_json parsed_info(const std::string& text) {
    auto parsed = ordered_json::parse(text, nullptr, false);
    return parsed.is_discarded() ? ordered_json() : parsed;
}

// Upload
//
// The state of one multipart upload while its parts stream in.
struct Upload {
    enum class Part { None, File, Info, Other };

    std::unique_ptr<BlobWriter> writer;
    std::uint64_t limit = 0;
    const char* info_name = "";
    Part part = Part::None;
    bool has_file = false;
    bool has_info = false;
    std::uint64_t size = 0;
    std::string info;
    int status = 400;
    std::string reason = "incomplete_upload";

    bool refuse(int new_status, std::string new_reason) {
        status = new_status;
        reason = std::move(new_reason);
        return false;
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
        switch (part) {
        case Part::File:
            size += length;
            if (size > limit) {
                return refuse(413, "too_large");
            }
            if (auto written = writer->write(data, length); !written) {
                return refuse(500, "server_error");
            }
            return true;
        case Part::Info:
            if (info.size() + length > kInfoLimit) {
                return refuse(413, "too_large");
            }
            info.append(data, length);
            return true;
        default:
            return true;
        }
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
    Upload upload;
    upload.limit =
        kind == ObjectKind::Savegame ? ctx.limits.max_savegame_size : ctx.limits.max_mod_size;
    upload.info_name = info_field(kind);
    if (req.has_header("Content-Length") &&
        req.get_header_value<std::uint64_t>("Content-Length") > upload.limit + kEnvelope) {
        refuse_body(res, 413, "too_large");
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
    bool read_all = read([&](const char* data, size_t length) { return body.feed(data, length); });
    if (!read_all || !body.complete()) {
        refuse_body(res, upload.status, upload.reason);
        return;
    }
    if (!upload.has_file) {
        send_error(res, 400, "missing_file");
        return;
    }
    auto info = normalized_info(upload.info);
    if (!info) {
        send_error(res, 400, std::string("invalid_") + upload.info_name);
        return;
    }
    auto blob = upload.writer->commit();
    if (!blob) {
        send_server_error(res, blob.error());
        return;
    }
    StoredObject object{key, *blob, upload.size, now_ms(), *info};
    auto replaced = ctx.catalog.put_object(team, kind, object);
    if (!replaced) {
        ctx.blobs.remove(*blob);
        send_server_error(res, replaced.error());
        return;
    }
    if (*replaced) {
        ctx.blobs.remove(**replaced);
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
