// The GTK backend in a real WebKit web view (run under Xvfb): a page of the
// app's origin calls through the bridge, gets bytes back and receives events.
#include "commands/app_commands.h"
#include "shell/gtk/gtk_app.h"
#include "shell/ipc.h"
#include "shell/plugins/builtin.h"
#include "testing/identity.h"
#include "testing/temp_home.h"

#include <appconfig/window.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace {

using shell::Json;

// Each step posts its outcome; the last one reports them all.
constexpr std::string_view test_page = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>bridge test</title></head><body><script>
const results = {};
async function call(command, args, init = {}) {
  const response = await fetch('/__ipc/' + encodeURIComponent(command), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...(init.headers || {}) },
    body: init.body !== undefined ? init.body : new TextEncoder().encode(JSON.stringify(args)),
  });
  const type = response.headers.get('Content-Type') || '';
  if (type.startsWith('application/octet-stream')) {
    return { status: response.status, bytes: new Uint8Array(await response.arrayBuffer()) };
  }
  return { status: response.status, text: await response.text(), type };
}
window.__CROPLINK_EVENTS__ = {
  dispatch(batch) { results.events = (results.events || []).concat(batch); },
};
(async () => {
  try {
    results.version = await call('get_version_number', {});
    results.unknown = await call('Load_config', {});
    results.refused = await call('plugin:window|close', {});
    const size = 4 * 1024 * 1024;
    const data = new Uint8Array(size);
    for (let i = 0; i < size; i++) data[i] = (i * 31 + (i >> 9)) & 255;
    results.write = await call('plugin:fs|write_file', null, {
      headers: {
        'Content-Type': 'application/octet-stream',
        'X-Croplink-Bytes-Key': 'data',
        'X-Croplink-Args': encodeURIComponent(JSON.stringify({ path: 'round.bin', options: { baseDir: 'Document' } })),
      },
      body: data,
    });
    const read = await call('plugin:fs|read_file', { path: 'round.bin', options: { baseDir: 'Document' } });
    results.readStatus = read.status;
    results.sameBytes = read.bytes !== undefined && read.bytes.length === size && read.bytes.every((b, i) => b === data[i]);
    await call('plugin:event|emit', { event: 'from-page', payload: { n: 1 } });
    await call('emit_two', {});
    await new Promise((resolve) => setTimeout(resolve, 50));
  } catch (error) {
    results.error = String(error);
  }
  await call('report', { json: JSON.stringify(results) });
})();
</script></body></html>)";

// The page drives this test. Its script makes the calls one after another, collects the answers in
// one object and posts that object last. The native side only waits in run(), and the expectations
// are checked after the loop has ended.
TEST(GtkBackend, APageOfTheAppOriginCallsTheBridgeAndReceivesEvents) {
    TempHome home;
    std::filesystem::create_directories(home.documents());
    auto created = shell::gtk::GtkApp::create({});
    // Stops the test before the double dereference below, which goes through the result and then
    // through the pointer it holds.
    ASSERT_TRUE(created) << created.error();
    shell::gtk::GtkApp& gtk = **created;

    shell::EventHub events(gtk);
    app::AppHandle handle(platform::known_folders(), nullptr);
    dispatch::WorkerPool workers(2);
    dispatch::Dispatcher dispatcher(handle, commands::app_commands(), workers);
    shell::PluginRegistry plugins;
    shell::PluginContext context{handle, gtk, events, workers, shell::FsScope::of_app(handle)};
    // Only the fs and event plugins are added. The page's window close call needs no window
    // plugin, because it is expected to fail on its permission.
    shell::add_fs_plugin(plugins, context);
    shell::add_event_plugin(plugins, context);

    // Declared before the bridge because the handler captures it by reference. It is filled during
    // run() and read afterwards.
    Json report;
    shell::IpcBridge bridge(
        [&](dispatch::Call call) {
            // This name and "report" exist only in this handler and are answered before the
            // dispatcher sees the call. Two events emitted back to back let the page show that
            // their order is kept.
            if (call.name == "emit_two") {
                events.emit("process-started", nullptr);
                events.emit("process-running", nullptr);
                call.respond(Json(nullptr));
                return true;
            }
            if (call.name == "report") {
                auto text = call.args.take_text("json", "report");
                // When the text can't be taken, "null" still parses as valid JSON, and the status
                // checks further down then fail instead of the parser.
                report = Json::parse(text ? *text : std::string("null"));
                call.respond(Json(nullptr));
                gtk.request_exit(0);
                return true;
            }
            return dispatcher.dispatch(std::move(call));
        },
        plugins);
    gtk.set_ipc(&bridge);
    gtk.set_assets([](std::string_view path) -> std::optional<shell::Asset> {
        if (path != "/" && path != "/index.html") {
            return std::nullopt;
        }
        // The iterator pair copies the page text into the asset's own bytes.
        return shell::Asset{{test_page.begin(), test_page.end()}, "text/html; charset=utf-8"};
    });
    // Guards against a page that never reports; not a time limit on the bridge.
    g_timeout_add_seconds(
        120,
        [](gpointer app) -> gboolean {
            // The lambda captures nothing so that it can serve as a C callback, and the
            // application comes in through the user data pointer. Exit code 1 marks the timeout,
            // while the report handler asks for 0.
            static_cast<shell::gtk::GtkApp*>(app)->request_exit(1);
            return G_SOURCE_REMOVE;
        },
        &gtk);
    int code = gtk.run([&gtk] {
        // The window is created inside the callback. ASSERT_TRUE leaves only this lambda, not the
        // test, so a failure here does not end the loop by itself.
        auto window = gtk.create_window(appconfig::main_window, std::nullopt);
        ASSERT_TRUE(window) << window.error();
    });
    ASSERT_EQ(code, 0) << "the page never reported";

    // The page catches an exception, stores it under "error" and still posts its report, so the
    // dump shows which steps had been completed.
    EXPECT_FALSE(report.contains("error")) << report.dump();
    EXPECT_EQ(report["version"]["status"], 200);
    EXPECT_EQ(report["version"]["text"], test_identity::version_json());
    EXPECT_EQ(report["version"]["type"], "application/json");
    EXPECT_EQ(report["unknown"]["status"], 400);
    EXPECT_EQ(report["unknown"]["text"], "Command Load_config not found");
    EXPECT_EQ(report["refused"]["status"], 400);
    EXPECT_TRUE(report["refused"]["text"].get<std::string>().starts_with(
        "plugin:window|close not allowed"));
    EXPECT_EQ(report["write"]["status"], 200) << report["write"].dump();
    EXPECT_EQ(report["readStatus"], 200);
    // The page compares length and content itself. Its pattern adds 1 every 512 bytes: byte 0 and
    // byte 256 are 0, but byte 512 is 1, so blocks in the wrong place are noticed.
    EXPECT_EQ(report["sameBytes"], true);
    // The page joins the batches it receives, so only the order counts here, not the grouping. It
    // waits 50 ms before reporting to let the last events come in.
    EXPECT_EQ(report["events"], Json::parse(R"([
        {"event":"from-page","payload":{"n":1}},
        {"event":"process-started","payload":null},
        {"event":"process-running","payload":null}])"));
}

} // namespace
