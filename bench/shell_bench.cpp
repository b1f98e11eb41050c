// shell_bench bridge|bare
//
// Opens one window on the embedded page and prints one JSON line: the time
// from process start to the page's first call, and the time to move 64 MiB
// page to native and native to page. "bridge" is the app's shell (scheme
// handler, IPC bridge, fs plugin); "bare" is a plain WebKitGTK web view whose
// scheme handler only serves the same page and a same-size resource.
#include "commands/app_commands.h"
#include "desktop/app_context.h"
#include "shell/gtk/gtk_app.h"
#include "shell/plugins/builtin.h"

#include <appconfig/assets.h>
#include <appconfig/window.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <gtk/gtk.h>
#include <sstream>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t transfer_size = 64 * 1024 * 1024;

// Milliseconds since this process was started, from its start time in /proc.
double ms_since_process_start() {
    // The process name in parentheses may itself hold spaces or ")", so the split starts two
    // characters after the last ")", at field 3. The loop index is then the field number, and
    // field 22 is the start time in clock ticks since boot.
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long start_ticks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            start_ticks = std::stoull(field);
        }
    }
    // CLOCK_BOOTTIME also counts time spent suspended, as the start time in /proc does; with
    // CLOCK_MONOTONIC the difference would be wrong on a machine that has slept.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    double boot_ms = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    // With 100 ticks per second, a start at tick 5000 is 50,000 ms after boot; a clock reading of
    // 50,320 ms then gives 320 ms. The tick length limits the precision, here to 10 ms.
    return boot_ms - start_ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Both modes run the same measuring script once the page has made its first
// call; `send` and `fetch_back` are the two transfers it times.
std::string measuring_script(const std::string& send, const std::string& fetch_back) {
    // Both arguments are pasted in as JavaScript expressions: `send` may use the local `data`, and
    // `fetch_back` must yield something with a `length`. The array is filled before the first
    // clock reading, so that work is not timed. The result is posted as JSON text inside a JSON
    // member named "json", so a receiver has to parse twice.
    return R"((async () => {
  const size = )" +
           std::to_string(transfer_size) + R"(;
  const data = new Uint8Array(size);
  for (let i = 0; i < size; i++) data[i] = i & 255;
  let t = performance.now();
  )" + send +
           R"(;
  const up = performance.now() - t;
  t = performance.now();
  const back = )" +
           fetch_back + R"(;
  const down = performance.now() - t;
  await fetch('/__ipc/bench_result', { method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ json: JSON.stringify({ up_ms: up, down_ms: down, back: back.length }) }) });
})();)";
}

// What one run measured. A negative `first_call_ms` means that no call has come yet, and both
// handlers test for that so later calls do not overwrite the time. `transfers` stays null until
// the script reports.
struct Outcome {
    double first_call_ms = -1;
    Json transfers;
};

// Puts the script's members after the two fixed ones, in the order they were sent: mode,
// first_call_ms, up_ms, down_ms, back. In bare mode a complete transfer shows as back 67108864.
// Null transfers add no members.
void print(const char* mode, const Outcome& outcome) {
    Json line{{"mode", mode}, {"first_call_ms", outcome.first_call_ms}};
    for (auto& [key, value] : outcome.transfers.items()) {
        line[key] = value;
    }
    std::printf("%s\n", line.dump().c_str());
}

// Builds the app's shell around a call handler that watches the traffic: the first call stops the
// start-up clock and launches the script, and the script's own report ends the run. The handler
// holds references to these locals, so they have to stay alive until `gtk.run` returns.
int run_bridge() {
    auto created = shell::gtk::GtkApp::create({});
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    shell::gtk::GtkApp& gtk = **created;
    shell::EventHub events(gtk);
    app::AppHandle handle(platform::known_folders(), nullptr);
    dispatch::WorkerPool workers(dispatch::WorkerPool::default_size());
    dispatch::Dispatcher dispatcher(handle, commands::app_commands(), workers);
    shell::PluginRegistry plugins;
    shell::PluginContext context{handle, gtk, events, workers, shell::FsScope::of_app(handle)};
    shell::add_fs_plugin(plugins, context);
    Outcome outcome;
    const std::string script = measuring_script(
        "await window.__CROPLINK_INVOKE__('plugin:fs|write_file', { path: 'bench.bin', data, "
        "options: { baseDir: 'AppLocalData' } })",
        "await window.__CROPLINK_INVOKE__('plugin:fs|read_file', { path: 'bench.bin', options: { "
        "baseDir: 'AppLocalData' } })");
    shell::IpcBridge bridge(
        [&](dispatch::Call call) {
            // The script's report is taken here and does not reach the dispatcher. It is answered
            // before the exit is requested; a missing "json" argument counts as an empty object,
            // so the run still ends and prints its first-call time.
            if (call.name == "bench_result") {
                auto text = call.args.take_text("json", "bench_result");
                outcome.transfers = Json::parse(text ? *text : std::string("{}"));
                call.respond(Json(nullptr));
                gtk.request_exit(0);
                return true;
            }
            // The time is taken before anything else is done for the call. The script is handed to
            // the main loop rather than run inside the handler, and is captured by value so the
            // queued task has its own copy. The call itself still goes on to the dispatcher below.
            if (outcome.first_call_ms < 0) {
                outcome.first_call_ms = ms_since_process_start();
                gtk.run_on_main([&gtk, script] { gtk.windows().front()->evaluate_script(script); });
            }
            return dispatcher.dispatch(std::move(call));
        },
        plugins);
    gtk.set_ipc(&bridge);
    auto app_context = desktop::application_context();
    gtk.set_assets(app_context->assets);
    // The script writes bench.bin into this folder, which may not exist on a machine where the app
    // has not run, so it is made before the window opens.
    std::filesystem::create_directories(*handle.base_folder(app::BaseDirectory::AppLocalData));
    int code = gtk.run([&gtk] { (void)gtk.create_window(appconfig::main_window, std::nullopt); });
    print("bridge", outcome);
    return code;
}

// State of the bare run, passed to `bare_request` as its user data. It lives on the stack of
// `run_bare`, which stays in the main loop for as long as requests arrive.
struct Bare {
    GMainLoop* loop = nullptr;
    WebKitWebView* view = nullptr;
    // Filled once up front, so serving /blob costs no allocation or fill inside the timed
    // download.
    std::vector<std::uint8_t> blob = std::vector<std::uint8_t>(transfer_size, 7);
    Outcome outcome;
    bool measuring = false;
};

// Answers with bytes that are borrowed, not copied: the stream gets no free function, so `data`
// must stay valid until WebKit has read it, which may be after this returns. The callers pass a
// static array and the blob in `Bare`. The two unrefs drop only the local references; the response
// and request keep their own.
void bare_finish(WebKitURISchemeRequest* request, const std::uint8_t* data, std::size_t size,
                 const char* type) {
    GInputStream* stream =
        g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, type);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// Serves three kinds of path: /__ipc/ calls, which are read in full and answered with JSON null;
// /blob, the download being timed; and anything else, looked up as an embedded asset.
void bare_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.starts_with("/__ipc/")) {
        std::string body;
        if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
            char buffer[1 << 16];
            gssize got;
            // Reads block until data comes, up to 64 KiB at a time; 0 marks the end of the body
            // and a negative count an error, and both end the loop.
            while ((got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) >
                   0) {
                body.append(buffer, static_cast<std::size_t>(got));
            }
            g_object_unref(stream);
        }
        if (bare->outcome.first_call_ms < 0) {
            bare->outcome.first_call_ms = ms_since_process_start();
        }
        if (path == "/__ipc/bench_result") {
            // The outer parse opens the posted body, the inner one the text in its "json" member.
            // Quitting the loop lets `run_bare` go on to print.
            bare->outcome.transfers = Json::parse(Json::parse(body)["json"].get<std::string>());
            g_main_loop_quit(bare->loop);
        } else if (path == "/__ipc/upload") {
            // The whole body has been read above, as the bridge reads it.
        } else if (!bare->measuring) {
            // Set before the script starts, so further calls from the page are answered but do not
            // begin a second measurement.
            bare->measuring = true;
            std::string script =
                measuring_script("await fetch('/__ipc/upload', { method: 'POST', body: data })",
                                 "new Uint8Array(await (await fetch('/blob')).arrayBuffer())");
            webkit_web_view_evaluate_javascript(bare->view, script.c_str(), -1, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
        }
        // Static because the stream reads it after this function has returned. The size 4 leaves
        // out the terminating zero.
        static const char null_answer[] = "null";
        return bare_finish(request, reinterpret_cast<const std::uint8_t*>(null_answer), 4,
                           "application/json");
    }
    if (path == "/blob") {
        return bare_finish(request, bare->blob.data(), bare->blob.size(),
                           "application/octet-stream");
    }
    auto served = appconfig::serve_asset(path);
    // The asset's bytes move to a heap vector owned by the GBytes, whose free function deletes it
    // when the last reference goes. The response can therefore read them after `served` is gone,
    // and the unref at the end does not cut it short.
    auto* bytes = new std::vector<std::uint8_t>(std::move(served->bytes));
    GBytes* owned = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(),
        [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(owned);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(owned)));
    webkit_uri_scheme_response_set_content_type(response,
                                                std::string(served->asset->media_type).c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(owned);
}

// Sets up the scheme, then the view, then loads the page, and blocks in the main loop until
// `bare_request` sees the result.
int run_bare() {
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    Bare bare;
    bare.loop = g_main_loop_new(nullptr, FALSE);
    WebKitWebContext* context = webkit_web_context_get_default();
    // The handler and the two scheme registrations below have to be in place before the load,
    // since the page itself comes through this scheme.
    webkit_web_context_register_uri_scheme(context, "croplink", bare_request, &bare, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "croplink");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "croplink");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 750);
    // Stored before the load begins, because `bare_request` runs the script in this view on the
    // page's first call.
    bare.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(bare.view));
    webkit_web_view_load_uri(bare.view, "croplink://localhost/index.html");
    gtk_widget_show_all(window);
    g_main_loop_run(bare.loop);
    print("bare", bare.outcome);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // No argument gives an empty mode, which falls through to the usage text like any unknown
    // word.
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "bridge") {
        return run_bridge();
    }
    if (mode == "bare") {
        return run_bare();
    }
    std::fprintf(stderr, "usage: shell_bench bridge|bare\n");
    return 64;
}
