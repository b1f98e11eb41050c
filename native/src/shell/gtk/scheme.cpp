// The "croplink" scheme: embedded files for every path, calls below "/__ipc/".
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/origin.h"

#include <cstring>
#include <memory>
#include <webkit2/webkit2.h>

namespace shell::gtk {
namespace {

// A status outside this list gets the phrase "Error", while its number still goes out unchanged.
const char* reason_phrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Error";
    }
}

// Hands the body to WebKit without copying it: the stream owns the buffer.
void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type,
            Bytes body, bool cacheable) {
    // The buffer moves to the heap because WebKit may read the stream after this function has
    // returned. The free function is given `owned`, the Bytes object, and not the data pointer
    // inside it.
    auto* owned = new Bytes(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<Bytes*>(data); },
        owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status),
                                          reason_phrase(status));
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    // Setting headers replaces all of them, Content-Type included.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    // "no-cache" lets a copy be kept but has it checked before use, "no-store" forbids keeping
    // one. Only embedded files that were found get the first.
    soup_message_headers_append(headers, "Cache-Control", cacheable ? "no-cache" : "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops the references made here; WebKit holds what it still needs. The headers have no unref,
    // since the response took them over.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// The request's body as it arrives; none (the empty body) for a request
// without one.
support::ByteStream body_stream(WebKitURISchemeRequest* request) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) {
        return {};
    }
    // The reference that came with the stream is dropped with the last copy of the returned
    // function.
    std::shared_ptr<GInputStream> owned(stream, [](GInputStream* s) { g_object_unref(s); });
    return [owned](std::span<std::uint8_t> into) -> support::Result<std::size_t> {
        GError* error = nullptr;
        // One call may fill only part of `into`, so a short count is not the end of the body. For
        // a non-empty span, 0 is.
        gssize got = g_input_stream_read(owned.get(), into.data(), into.size(), nullptr, &error);
        if (got < 0) {
            std::string reason = error != nullptr ? error->message : "read failed";
            g_clear_error(&error);
            return support::fail(reason);
        }
        return static_cast<std::size_t>(got);
    };
}

IpcRequest ipc_request(WebKitURISchemeRequest* request, const char* path) {
    IpcRequest ipc;
    ipc.method = webkit_uri_scheme_request_get_http_method(request);
    ipc.path = path;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer out) {
                std::string key(name);
                // HTTP header names ignore case, so they are stored in one spelling:
                // "Content-Type" becomes "content-type". When a name comes twice, the later value
                // replaces the earlier one.
                for (char& c : key) {
                    c = static_cast<char>(g_ascii_tolower(c));
                }
                (*static_cast<decltype(IpcRequest::headers)*>(out))[key] = value;
            },
            &ipc.headers);
    }
    ipc.body_stream = body_stream(request);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    // The label is what ties a call to its window. Without a view, or without a label on it,
    // window_label keeps its initial value.
    if (view != nullptr) {
        if (auto* label =
                static_cast<const char*>(g_object_get_data(G_OBJECT(view), window_label_key))) {
            ipc.window_label = label;
        }
    }
    return ipc;
}

} // namespace

// Answers one request: a foreign host gets 404, a path below the call prefix goes to the call
// handler, and anything else is looked up among the embedded files. Files and errors are finished
// before this returns, calls once their handler answers.
void GtkApp::serve(void* scheme_request) {
    auto* request = static_cast<WebKitURISchemeRequest*>(scheme_request);
    GUri* uri =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    // Worked out before the unref, as the host string belongs to `uri`. An address that cannot be
    // parsed counts as a foreign host.
    bool our_host = uri != nullptr && g_strcmp0(g_uri_get_host(uri), app_host) == 0;
    if (uri != nullptr) {
        g_uri_unref(uri);
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!our_host || path == nullptr) {
        return finish(request, 404, "text/plain; charset=utf-8", {}, false);
    }
    // Tested ahead of the files, so an embedded file below this prefix would never be served.
    if (std::strncmp(path, ipc_path_prefix.data(), ipc_path_prefix.size()) == 0) {
        if (ipc_ == nullptr) {
            return finish(request, 404, "text/plain; charset=utf-8", {}, false);
        }
        // Keeps the request alive while the handler works, as it may answer after serve has
        // returned. The unref after finish pairs with it, so the handler has to answer exactly
        // once.
        g_object_ref(request);
        ipc_->handle(ipc_request(request, path), [this, request](IpcResponse response) {
            // WebKit's objects belong to the main thread, so the answer is queued there whichever
            // thread it comes from. The lambda is `mutable` so that the body can be moved out
            // instead of copied.
            run_on_main([request, response = std::move(response)]() mutable {
                finish(request, response.status, response.content_type, std::move(response.body),
                       false);
                g_object_unref(request);
            });
        });
        return;
    }
    // With no asset source set, each path counts as not found.
    std::optional<Asset> asset = assets_ ? assets_(path) : std::nullopt;
    if (!asset) {
        std::string text = std::string("Not found: ") + path;
        return finish(request, 404, "text/plain; charset=utf-8", Bytes(text.begin(), text.end()),
                      false);
    }
    finish(request, 200, asset->media_type, std::move(asset->body), true);
}

} // namespace shell::gtk
