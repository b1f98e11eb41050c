/*
 * Sends calls through the request bridge, the permission check, the command dispatcher and the
 * plugins, and compares the answers with the files written and the actions a fake application
 * recorded. Most tests create a temporary home first and then the Shell fixture, which reads its
 * folders from that home. The fixture's helpers build a request and block until the bridge has
 * answered it. Events go a separate way: they are queued when emitted and appear in the windows'
 * scripts only after run_queued. The permission check, the path scope and the link rule are also
 * called directly, each with a table of cases.
 */
#include "commands/app_commands.h"
#include "shell/events.h"
#include "shell/fs_scope.h"
#include "shell/ipc.h"
#include "shell/link_rule.h"
#include "shell/permissions.h"
#include "shell/plugins/builtin.h"
#include "support/zip/zip.h"
#include "testing/arriving.h"
#include "testing/fake_shell.h"
#include "testing/file_size_limit.h"
#include "testing/files.h"
#include "testing/identity.h"
#include "testing/release_key.h"
#include "testing/temp_home.h"
#include "testing/update_server.h"
#include "updater/package.h"

#include <appconfig/permissions.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using shell::Bytes;
using shell::Json;

std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The shell as the app wires it, over a fake backend and a temporary HOME.
struct Shell {
    // The order of the members matters, as each initializer uses members declared above it.
    // Destruction runs in reverse, so the bridge goes first and the application that the others
    // refer to goes last.
    FakeApplication application;
    // Both references point to windows made by the application. Calls come from "main" unless a
    // test says otherwise; "other" shows what a window without permissions gets and what reaches
    // all windows.
    FakeWindow& main = application.add_window("main");
    FakeWindow& other = application.add_window("other");
    shell::EventHub events{application};
    // The known folders are looked up here, so a TempHome must already be in place when a Shell is
    // constructed.
    app::AppHandle handle{platform::known_folders(), nullptr};
    dispatch::WorkerPool workers{2};
    dispatch::Dispatcher dispatcher{handle, commands::app_commands(), workers};
    shell::PluginRegistry plugins;
    shell::PluginContext context{handle, application, events, workers,
                                 shell::FsScope::of_app(handle)};
    shell::IpcBridge bridge{
        [this](dispatch::Call call) { return dispatcher.dispatch(std::move(call)); }, plugins};

    Shell() {
        // The bridge was constructed with this registry while it was still empty, and it finds
        // plugins added later. The functions in the list share one signature. The updater plugin
        // also takes settings, so its test adds it separately.
        for (auto add :
             {shell::add_app_plugin, shell::add_event_plugin, shell::add_fs_plugin,
              shell::add_log_plugin, shell::add_opener_plugin, shell::add_path_plugin,
              shell::add_process_plugin, shell::add_window_plugin, shell::add_dialog_plugin}) {
            add(plugins, context);
        }
    }

    // Sends a JSON call with the window and origin that the permission set accepts, so that a test
    // names only what it wants to differ.
    shell::IpcResponse post(const std::string& command, const std::string& json,
                            std::string window = "main",
                            std::string origin = "croplink://localhost") {
        shell::IpcRequest request;
        request.method = "POST";
        // The command goes into the path as given, without encoding, which lets a test pass a name
        // that is already percent-encoded.
        request.path = "/__ipc/" + command;
        request.headers["content-type"] = "application/json";
        // An empty argument leaves the header out altogether. That differs from sending an empty
        // Origin, which the bridge refuses.
        if (!origin.empty()) {
            request.headers["origin"] = origin;
        }
        request.body.assign(json.begin(), json.end());
        request.window_label = std::move(window);
        return send(std::move(request));
    }

    // Sends the body as raw bytes. The key names the argument that the body stands for, and the
    // other arguments travel as percent-encoded JSON in a header.
    shell::IpcResponse post_bytes(const std::string& command, const std::string& key,
                                  const std::string& encoded_args, Bytes body) {
        auto request = bytes_request(command, key, encoded_args);
        request.body = std::move(body);
        return send(std::move(request));
    }

    // As post_bytes, with the body handed over as it arrives, as the web view does.
    shell::IpcResponse post_stream(const std::string& command, const std::string& key,
                                   const std::string& encoded_args, support::ByteStream body) {
        auto request = bytes_request(command, key, encoded_args);
        // Only the stream is set and the plain body stays empty, so the receiver has to read the
        // bytes from the stream.
        request.body_stream = std::move(body);
        return send(std::move(request));
    }

    shell::IpcRequest bytes_request(const std::string& command, const std::string& key,
                                    const std::string& encoded_args) {
        shell::IpcRequest request;
        request.method = "POST";
        request.path = "/__ipc/" + command;
        request.headers = {{"content-type", "application/octet-stream"},
                           {"origin", "croplink://localhost"},
                           {"x-croplink-bytes-key", key},
                           {"x-croplink-args", encoded_args}};
        request.window_label = "main";
        return request;
    }

    // Turns the bridge's callback into a plain return value, whichever thread the answer comes on.
    // It blocks without a time limit, so a call that is never answered hangs the test, and so
    // would one whose answer waited for run_queued on this same thread.
    shell::IpcResponse send(shell::IpcRequest request) {
        // The promise is shared because std::promise can't be copied, while a callback may have to
        // be. It accepts one value, so a second answer to the same call would throw.
        auto answer = std::make_shared<std::promise<shell::IpcResponse>>();
        auto answered = answer->get_future();
        bridge.handle(std::move(request), [answer](shell::IpcResponse response) {
            answer->set_value(std::move(response));
        });
        return answered.get();
    }
};

TEST(IpcBridge, AnswersAppCommandsAndRejectsUnknownOnesWithTheDispatcherText) {
    TempHome home;
    Shell shell;
    auto version = shell.post("get_version_number", "{}");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.content_type, "application/json");
    EXPECT_EQ(text_of(version.body), test_identity::version_json());

    // A refusal is plain text and not JSON, which is why the expected message has no quotes around
    // it.
    auto unknown = shell.post("Load_config", "{}");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(text_of(unknown.body), "Command Load_config not found");

    // A body of zero bytes counts as a call without arguments, not as malformed JSON.
    auto empty_body = shell.post("get_version_number", "");
    EXPECT_EQ(text_of(empty_body.body), test_identity::version_json());
}

TEST(IpcBridge, RefusesForeignOriginsAndOtherMethodsBeforeRunningAnything) {
    TempHome home;
    Shell shell;
    // The Origin header decides whenever it is present, even when it is empty or "null"; a good
    // Referer does not make up for it. Several rows merely begin with the app's origin or contain
    // it further on, so a comparison by prefix or substring would let them in.
    struct Case {
        std::map<std::string, std::string, std::less<>> headers;
        std::string method;
        int status;
    } cases[] = {
        {{{"origin", "http://evil.example"}}, "POST", 403},
        {{{"origin", "croplink://localhost.evil.example"}}, "POST", 403},
        {{{"origin", "null"}}, "POST", 403},
        {{{"origin", ""}, {"referer", "croplink://localhost/index.html"}}, "POST", 403},
        {{{"referer", "https://evil.example/croplink://localhost/"}}, "POST", 403},
        {{{"referer", "croplink://localhost.evil/index.html"}}, "POST", 403},
        {{{"origin", "croplink://localhost"}}, "GET", 405},
        // Same-origin requests of the scheme come without an Origin header.
        {{{"referer", "croplink://localhost/index.html"}}, "POST", 200},
        {{}, "POST", 200},
    };
    for (const auto& c : cases) {
        shell::IpcRequest request;
        request.method = c.method;
        request.path = "/__ipc/plugin:window|minimize";
        request.headers = c.headers;
        request.window_label = "main";
        EXPECT_EQ(shell.send(std::move(request)).status, c.status)
            << testing::PrintToString(c.headers) << " " << c.method;
    }
    // Each admitted row minimizes the main window once. The two rows with status 200 therefore
    // leave two recorded calls, and a refused row that still ran would make it more.
    EXPECT_EQ(shell.main.calls.size(), 2u) << "only the two admitted calls ran";
}

TEST(IpcBridge, PluginCallsPassThePermissionSetForTheirWindowOnly) {
    TempHome home;
    Shell shell;
    // The permission check comes before the lookup of the command. "not allowed" therefore means
    // that the set lacks the command for this window, and "not found" that the set has it but no
    // plugin provides it. Answers are compared by their beginning.
    struct Case {
        std::string command;
        std::string window;
        int status;
        std::string answer_start;
    } cases[] = {
        {"plugin:app|name", "main", 200, "\"Croplink 25\""},
        {"plugin:app|version", "main", 200, test_identity::version_json()},
        {"plugin:window|set_title", "main", 200, "null"},
        {"plugin:window|close", "main", 400, "plugin:window|close not allowed"},
        {"plugin:window|set_size", "main", 400, "plugin:window|set_size not allowed"},
        {"plugin:shell|execute", "main", 400, "plugin:shell|execute not allowed"},
        {"plugin:app|name", "other", 400, "plugin:app|name not allowed on window \"other\""},
        // In the set but not built: refused as unknown, never run as something else.
        {"plugin:window|title", "main", 400, "Command plugin:window|title not found"},
    };
    for (const auto& c : cases) {
        // Every row sends the same arguments. Only set_title has a use for the title, and the
        // other commands have to put up with the extra key.
        auto response = shell.post(c.command, R"({"title":"Renamed"})", c.window);
        EXPECT_EQ(response.status, c.status) << c.command;
        EXPECT_TRUE(text_of(response.body).starts_with(c.answer_start))
            << c.command << ": " << text_of(response.body);
    }
    // The changed title shows that the admitted call took effect and did not merely answer "null".
    EXPECT_EQ(shell.main.title, "Renamed");
    EXPECT_TRUE(shell.other.calls.empty());
}

TEST(IpcBridge, CommandNamesArePercentDecoded) {
    TempHome home;
    Shell shell;
    // "%3A" is the colon and "%7C" the bar, so this is the same command as "plugin:app|name".
    // Decoding has to come before the permission check and the lookup, which work with the plain
    // name.
    auto response = shell.post("plugin%3Aapp%7Cname", "{}");
    EXPECT_EQ(text_of(response.body), "\"Croplink 25\"");
    // An escape cut short by the end of the text is kept as it stands: "%20" becomes a space, but
    // the final "%2" has only one digit.
    EXPECT_EQ(shell::percent_decode("a%20b%2"), "a b%2");
    // "%zz" is not hexadecimal and stays, and decoding goes on behind it, so "%41" still becomes
    // "A".
    EXPECT_EQ(shell::percent_decode("%zz%41"), "%zzA");
}

TEST(Permissions, TheSetGrantsItsCommandsToTheMainWindowOfTheAppOriginOnly) {
    // Command, window and origin must all match, and the refused rows each get one of them wrong.
    // The set speaks of names only: it grants autostart and sentry commands although the Shell
    // fixture adds no plugins for them. A plugin prefix with nothing after the bar grants nothing.
    struct Case {
        const char* command;
        const char* window;
        const char* origin;
        bool allowed;
    } cases[] = {
        {"plugin:window|set_title", "main", "croplink://localhost", true},
        {"plugin:autostart|enable", "main", "croplink://localhost", true},
        {"plugin:fs|read_file", "main", "croplink://localhost", true},
        {"plugin:sentry|envelope", "main", "croplink://localhost", true},
        {"plugin:window|close", "main", "croplink://localhost", false},
        {"plugin:window|set_size", "main", "croplink://localhost", false},
        {"plugin:clipboard|read_text", "main", "croplink://localhost", false},
        {"plugin:fs|read_file", "main", "https://croplink.example", false},
        {"plugin:fs|read_file", "settings", "croplink://localhost", false},
        {"plugin:fs|", "main", "croplink://localhost", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::check_permission(c.command, c.window, c.origin).ok(), c.allowed)
            << c.command << " " << c.window << " " << c.origin;
    }
}

TEST(FsPlugin, BytesTravelRawBothWaysAndJsonArraysStillWork) {
    TempHome home;
    fs::create_directories(home.documents());
    Shell shell;
    // Three MiB, or 3145728 bytes.
    Bytes payload(3 << 20);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // The cast keeps the low eight bits. The first term repeats every 256 bytes and the second
        // adds 1 every 2048, so byte 0 is 0 and byte 2048 is 1. A block that is lost or out of
        // place changes the comparison.
        payload[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
    }
    std::string args = "%7B%22path%22%3A%22blob.bin%22%2C%22options%22%3A%7B%22baseDir%22%3A%22"
                       "Document%22%7D%7D"; // {"path":"blob.bin","options":{"baseDir":"Document"}}
    auto written = shell.post_bytes("plugin:fs|write_file", "data", args, payload);
    // The read below needs the file, so the test ends here if the write was refused.
    ASSERT_EQ(written.status, 200) << text_of(written.body);

    auto read = shell.post("plugin:fs|read_file",
                           R"({"path":"blob.bin","options":{"baseDir":"Document"}})");
    ASSERT_EQ(read.status, 200) << text_of(read.body);
    EXPECT_EQ(read.content_type, "application/octet-stream");
    EXPECT_TRUE(read.body == payload);

    // This form names the file by an absolute path without a baseDir, and the bytes are an
    // ordinary JSON argument.
    auto small = shell.post("plugin:fs|write_file", R"({"path":")" +
                                                        (home.documents() / "small.bin").string() +
                                                        R"(","data":[0,127,255]})");
    ASSERT_EQ(small.status, 200) << text_of(small.body);
    EXPECT_EQ(fs::file_size(home.documents() / "small.bin"), 3u);
    // 256 does not fit in a byte. The whole call is refused although the first number is valid,
    // and no file is begun.
    auto bad = shell.post("plugin:fs|write_file", R"({"path":")" +
                                                      (home.documents() / "bad.bin").string() +
                                                      R"(","data":[0,256]})");
    EXPECT_EQ(bad.status, 400);
    EXPECT_FALSE(fs::exists(home.documents() / "bad.bin"));
}

// A downloaded savegame reaches the unpacking as the page sends it: as a raw
// body (whole, or arriving in pieces) or as a JSON number array.
TEST(IpcBridge, ASavegameArchiveUnpacksAlikeFromARawBodyAStreamAndAJsonArray) {
    TempHome home;
    const fs::path game = home.documents() / "My Games" / "FarmingSimulator2025";
    // One small text file and one of 307200 bytes inside a folder, so that the unpacking has to
    // create directories as well as files.
    const test_files::Tree tree = {{"careerSavegame.xml", test_files::text_bytes("<career/>")},
                                   {"map/terrain.grle", test_files::random_bytes(300 << 10, 5)}};
    fs::create_directories(game);
    auto writer = support::zip::Writer::create(home.path() / "in.zip", {});
    ASSERT_TRUE(writer);
    for (const auto& [name, bytes] : tree) {
        ASSERT_TRUE(writer->start_entry(name));
        ASSERT_TRUE(writer->write_entry(bytes));
    }
    // A zip file ends with its directory of entries, so the archive is complete only after this
    // and must not be read back earlier.
    ASSERT_TRUE(writer->finish());
    const Bytes archive = test_files::read_file(home.path() / "in.zip");
    Shell shell;
    // {"dir":"My Games/FarmingSimulator2025/<slot>"}
    auto args = [](const std::string& slot) {
        return "%7B%22dir%22%3A%22My%20Games%2FFarmingSimulator2025%2F" + slot + "%22%7D";
    };
    // The key is the same "data" that the raw calls name in their header, so the command receives
    // its argument under one name in all three forms.
    Json numbers{{"data", archive}, {"dir", "My Games/FarmingSimulator2025/from_json"}};

    auto from_json = shell.post("unwrap_and_save_savegame", numbers.dump());
    auto from_body =
        shell.post_bytes("unwrap_and_save_savegame", "data", args("from_body"), archive);
    auto from_stream = shell.post_stream("unwrap_and_save_savegame", "data", args("from_stream"),
                                         arriving(archive, 10000));
    for (auto [slot, response] : {std::pair{"from_json", &from_json},
                                  {"from_body", &from_body},
                                  {"from_stream", &from_stream}}) {
        EXPECT_EQ(response->status, 200) << slot << ": " << text_of(response->body);
        EXPECT_EQ(text_of(response->body), "true") << slot;
        // The whole tree is compared, so a missing file, an extra one and a changed byte would
        // each fail.
        EXPECT_EQ(test_files::read_tree(game / slot), tree) << slot;
    }

    // A body that stops arriving fails the unpacking (null), not the call.
    auto cut = shell.post_stream("unwrap_and_save_savegame", "data", args("cut"),
                                 arriving(archive, 10000, archive.size() / 2, "reset"));
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(text_of(cut.body), "null");
    // Half of the archive had been offered by then, yet no partly unpacked folder stays behind.
    EXPECT_FALSE(fs::exists(game / "cut"));
}

// A plugin reads its bytes whole: one that stops arriving is a rejection,
// and nothing of it is written.
TEST(FsPlugin, ABodyThatStopsArrivingIsRejectedAndNothingIsWritten) {
    TempHome home;
    fs::create_directories(home.documents());
    Shell shell;
    std::string args = "%7B%22path%22%3A%22blob.bin%22%2C%22options%22%3A%7B%22baseDir%22%3A%22"
                       "Document%22%7D%7D"; // {"path":"blob.bin","options":{"baseDir":"Document"}}
    // The stream is set to stop at 524288 of its 1048576 bytes, with "reset" as the reason. That
    // word comes back at the end of the answer.
    auto written = shell.post_stream("plugin:fs|write_file", "data", args,
                                     arriving(Bytes(1 << 20, 9), 4096, 1 << 19, "reset"));
    EXPECT_EQ(written.status, 400);
    EXPECT_EQ(text_of(written.body), "the call's body stopped arriving: reset");
    EXPECT_FALSE(fs::exists(home.documents() / "blob.bin"));
}

TEST(FsPlugin, AFailedWriteLeavesTheOldFileWholeAndNoTemporary) {
    TempHome home;
    const fs::path mods = home.documents() / "My Games" / "FarmingSimulator2025" / "mods";
    fs::create_directories(mods);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the plugin is asked to replace the file.
    std::ofstream(mods / "FS25_tractor.zip") << "the mod that was there";
    Shell shell;
    std::string args = "%7B%22path%22%3A%22My%20Games%2FFarmingSimulator2025%2Fmods%2FFS25_"
                       "tractor.zip%22%2C%22options%22%3A%7B%22baseDir%22%3A%22Document%22%7D%7D";
    shell::IpcResponse written;
    {
        // The limit is 1 MiB and the body 3 MiB, so the write fails on the way and not at its
        // start. The block ends the limit before the checks below. The answer is declared outside
        // it so that it is still there to be read.
        FileSizeLimit disk_full(1 << 20);
        written = shell.post_bytes("plugin:fs|write_file", "data", args, Bytes(3 << 20, 7));
    }
    EXPECT_EQ(written.status, 400) << text_of(written.body);
    EXPECT_TRUE(text_of(written.body).starts_with("failed to write file")) << text_of(written.body);
    std::ifstream old(mods / "FS25_tractor.zip");
    // The old content must be complete. Writing straight into the existing file would have cut it
    // off before the failure showed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the mod that was there");
    // Counts the folder's entries. One entry is the old file alone, with nothing left beside it
    // from the failed attempt.
    EXPECT_EQ(std::distance(fs::directory_iterator(mods), fs::directory_iterator()), 1);
}

TEST(FsPlugin, EveryOperationKeepsToTheThreeTrees) {
    TempHome home;
    fs::create_directories(home.documents() / "My Games");
    fs::create_directories(home.config());
    // This file lies in the home folder but outside the folders the plugin may use. The rows try
    // to reach it by absolute path and through "..".
    std::ofstream(home.path() / "secret.txt") << "outside";
    std::ofstream(home.documents() / "My Games" / "note.txt") << "inside";
    Shell shell;
    const std::string docs = home.documents().string();
    // The rows run in order on the same files. The last one removes "My Games" with its note, so
    // the rows that read them must come before it. The plain remove just above it has to fail,
    // since the folder is not empty and "recursive" is not given. In the same way mkdir makes
    // "a/b" with "recursive" but not "c/d" without it.
    struct Case {
        std::string command;
        std::string args;
        int status;
        std::string answer;
    } cases[] = {
        {"exists", R"({"path":"My Games/note.txt","options":{"baseDir":"Document"}})", 200, "true"},
        {"exists", R"({"path":"nothing.txt","options":{"baseDir":"Document"}})", 200, "false"},
        {"read_file", R"({"path":")" + docs + R"(/My Games/note.txt"})", 200, "inside"},
        {"read_file", R"({"path":")" + home.path().string() + R"(/secret.txt"})", 400,
         "forbidden path"},
        {"read_file", R"({"path":"../secret.txt","options":{"baseDir":"Document"}})", 400,
         "forbidden path"},
        {"read_file", R"({"path":")" + docs + R"(/../secret.txt"})", 400, "forbidden path"},
        {"read_file", R"({"path":"/etc/passwd"})", 400, "forbidden path"},
        {"read_file", R"({"path":"relative.txt"})", 400, "forbidden path"},
        {"read_file", R"({"path":"x","options":{"baseDir":"Home"}})", 400,
         "invalid args `baseDir`"},
        {"mkdir", R"({"path":"a/b","options":{"baseDir":"AppLocalData","recursive":true}})", 200,
         "null"},
        {"mkdir", R"({"path":"c/d","options":{"baseDir":"Config"}})", 400,
         "failed to create folder"},
        {"read_dir", R"({"path":"My Games","options":{"baseDir":"Document"}})", 200,
         R"([{"name":"note.txt","isDirectory":false,"isFile":true,"isSymlink":false}])"},
        {"remove", R"({"path":")" + home.path().string() + R"(/secret.txt"})", 400,
         "forbidden path"},
        {"remove", R"({"path":"My Games","options":{"baseDir":"Document"}})", 400,
         "failed to remove"},
        {"remove", R"({"path":"My Games","options":{"baseDir":"Document","recursive":true}})", 200,
         "null"},
    };
    for (const auto& c : cases) {
        // A missing file inside the permitted folders is an ordinary answer, "false" with status
        // 200. A path outside them is an error, whether or not anything exists there.
        auto response = shell.post("plugin:fs|" + c.command, c.args);
        EXPECT_EQ(response.status, c.status)
            << c.command << " " << c.args << ": " << text_of(response.body);
        EXPECT_TRUE(text_of(response.body).starts_with(c.answer))
            << c.command << " " << c.args << ": " << text_of(response.body);
    }
    // The refused remove must not have touched the file, which the status alone would not prove.
    EXPECT_TRUE(fs::exists(home.path() / "secret.txt"));
    EXPECT_TRUE(fs::is_directory(home.app_local_data() / "a/b"));
    EXPECT_FALSE(fs::exists(home.documents() / "My Games"));
}

TEST(FsScope, ComparesCanonicalPathsNotGlobText) {
    TempHome home;
    // Folder names full of glob characters: a glob match of the scope text
    // would let "[h]ome*" admit the sibling "home-other".
    fs::path base = home.path() / "[h]ome*";
    fs::path sibling = home.path() / "home-other";
    // "**" is a real folder name here, so the scope has to tell a literal name from a pattern.
    for (const auto& dir : {base / "Documents" / "**", sibling / "Documents"}) {
        fs::create_directories(dir);
    }
    fs::create_directories(home.path() / "outside");
    // Three links test where a path really leads: out of the folder, back into it, and to a target
    // that does not exist.
    fs::create_symlink(home.path() / "outside", base / "Documents" / "to-outside");
    fs::create_symlink(base / "Documents" / "**", base / "Documents" / "to-inside");
    fs::create_symlink(home.path() / "missing", base / "Documents" / "dangling");
    // Has to come before known_folders is called, so that the scope is built on the folder with
    // the odd name.
    setenv("HOME", base.c_str(), 1);
    auto handle = app::AppHandle(platform::known_folders(), nullptr);
    // The first pattern covers the folder itself and the second what lies below it. Nothing here
    // covers the folder's parent, so the base is refused.
    auto scope = shell::FsScope::from_patterns(handle, {"$DOCUMENT", "$DOCUMENT/**"});

    // A path need not exist to be admitted, as "*" shows, but the links on the way to it are
    // followed: "to-outside/new.txt" is refused although nothing is there yet. A path with ".." is
    // refused even when it would end inside the folder. "Documents-more" shows that names are
    // compared whole and not by their beginning.
    struct Case {
        fs::path path;
        bool admitted;
    } cases[] = {
        {base / "Documents", true},
        {base / "Documents" / "**" / "file.txt", true},
        {base / "Documents" / "*", true},
        {base / "Documents" / "to-inside" / "file.txt", true},
        {base / "Documents" / "to-outside", false},
        {base / "Documents" / "to-outside" / "new.txt", false},
        {base / "Documents" / "dangling", false},
        {base / "Documents" / ".." / "Documents" / "file.txt", false},
        {sibling / "Documents" / "file.txt", false},
        {base / "Documents-more" / "file.txt", false},
        {base, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scope.check(c.path).ok(), c.admitted) << c.path;
    }
}

TEST(OpenerPlugin, OpensOnlyTheFourSchemes) {
    TempHome home;
    Shell shell;
    // The scheme is matched without regard to case, so "HTTPS" passes. A known scheme is not
    // enough for a web address: "https:relative" lacks the two slashes and is refused.
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://ko-fi.com/croplink", true}, {"http://127.0.0.1:8787/", true},
        {"mailto:team@example.org", true},    {"tel:+491234", true},
        {"HTTPS://example.org", true},        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},       {"https:relative", false},
        {"ftp://example.org", false},         {"no-scheme", false},
    };
    for (const auto& c : cases) {
        auto response = shell.post("plugin:opener|open_url", Json{{"url", c.url}}.dump());
        EXPECT_EQ(response.status == 200, c.opened) << c.url << ": " << text_of(response.body);
    }
    // Five rows expect to be opened. A refused address that had still been handed to the
    // application would raise the count.
    EXPECT_EQ(shell.application.opened_urls.size(), 5u);
}

TEST(LinkRule, OnlyOutsideLinksOpenedApartGoToTheSystem) {
    using shell::LinkClick;
    // Rows name only the fields that differ from the defaults. The first row expects true without
    // setting primary_button, so that field has to default to true.
    struct Case {
        LinkClick click;
        bool to_system;
    } cases[] = {
        {{.url = "https://ko-fi.com/x", .target_blank = true}, true},
        {{.url = "https://ko-fi.com/x", .ctrl = true}, true},
        {{.url = "mailto:team@example.org", .shift = true}, true},
        {{.url = "TEL:+49", .target_blank = true}, true},
        {{.url = "https://ko-fi.com/x"}, false},
        {{.url = "https://ko-fi.com/x", .primary_button = false, .target_blank = true}, false},
        {{.url = "https://ko-fi.com/x", .meta = true, .target_blank = true}, false},
        {{.url = "https://ko-fi.com/x", .alt = true, .target_blank = true}, false},
        {{.url = "croplink://localhost/index.html", .target_blank = true}, false},
        {{.url = "croplink://localhost", .ctrl = true}, false},
        {{.url = "croplink://localhost.evil.example/", .target_blank = true}, false},
        {{.url = "file:///etc/passwd", .target_blank = true}, false},
        {{.url = "javascript:alert(1)", .target_blank = true}, false},
    };
    // A link goes to the system if three things hold: it is a primary click without meta or alt,
    // it asks to be opened apart by a blank target, ctrl or shift, and its scheme may be handed
    // over. A plain click on an outside address therefore yields false, and so does any link
    // within the app's own origin.
    for (const auto& c : cases) {
        EXPECT_EQ(shell::opens_in_system(c.click, "croplink://localhost"), c.to_system)
            << c.click.url;
    }
}

TEST(WindowAndProcessPlugins, ActOnTheCallingWindowAndTheApp) {
    TempHome home;
    Shell shell;
    for (const char* command : {"minimize", "unminimize", "show", "set_focus"}) {
        EXPECT_EQ(shell.post(std::string("plugin:window|") + command, "{}").status, 200) << command;
    }
    // The comparison covers both the calls and their order. It comes before the attention
    // requests, so it need not account for them.
    EXPECT_EQ(shell.main.calls,
              (std::vector<std::string>{"minimize", "unminimize", "show", "set_focus"}));
    EXPECT_EQ(text_of(shell.post("plugin:window|is_visible", "{}").body), "true");
    EXPECT_EQ(shell.post("plugin:window|request_user_attention", R"({"kind":"critical"})").status,
              200);
    // A null kind is a valid value of its own, unlike an unknown word such as "loud", which is
    // refused.
    EXPECT_EQ(shell.post("plugin:window|request_user_attention", R"({"kind":null})").status, 200);
    EXPECT_EQ(shell.post("plugin:window|request_user_attention", R"({"kind":"loud"})").status, 400);

    // The fake application only records the request, so the test goes on and can read the answer.
    EXPECT_EQ(shell.post("plugin:process|exit", R"({"code":3})").status, 200);
    EXPECT_EQ(shell.post("plugin:process|restart", "{}").status, 200);
    EXPECT_EQ(shell.post("plugin:process|exit", R"({"code":"3"})").status, 400);
    // The code must be a number. The call with the string "3" was refused and left no entry, so
    // the list holds a single 3. Restarts are counted separately.
    EXPECT_EQ(shell.application.exit_requests, (std::vector<std::optional<int>>{3}));
    EXPECT_EQ(shell.application.restarts, 1);
}

TEST(PathAndDialogPlugins, ResolveJoinAndAnswerChoices) {
    TempHome home;
    Shell shell;
    EXPECT_EQ(
        text_of(
            shell.post("plugin:path|resolve", R"({"baseDir":"AppLocalData","path":"x.zip"})").body),
        Json((home.app_local_data() / "x.zip").string()).dump());
    // Joining also tidies the result: the slash after "b" is not doubled and the "." step drops
    // out.
    EXPECT_EQ(text_of(shell.post("plugin:path|join", R"({"paths":["/a","b/","./c"]})").body),
              "\"/a/b/c\"");
    // One part that is not a string fails the whole call; it is not skipped.
    EXPECT_EQ(shell.post("plugin:path|join", R"({"paths":["/a",1]})").status, 400);

    // The fake gives this value as the user's choice, so it has to be set before each question.
    shell.application.dialog_answer = false;
    EXPECT_EQ(
        text_of(shell.post("plugin:dialog|ask", R"({"message":"Sync?","kind":"warning"})").body),
        "false");
    shell.application.dialog_answer = true;
    EXPECT_EQ(text_of(shell.post("plugin:dialog|confirm", R"({"message":"Sync?"})").body), "true");
    // A message has no choice to report, so it answers null although the fake would say yes.
    EXPECT_EQ(text_of(shell.post("plugin:dialog|message", R"({"message":"Done"})").body), "null");
    EXPECT_EQ(shell.post("plugin:dialog|message", R"({"message":"Done","kind":"fatal"})").status,
              400);
    EXPECT_EQ(text_of(shell.post("plugin:dialog|open", R"({"directory":true})").body), "null");
}

TEST(EventPlugin, EventsThatComeTogetherReachEveryWebViewInOneDispatch) {
    TempHome home;
    Shell shell;
    // Each listen call gets its own number, counted from 1, even when the event is the same.
    // Unlisten needs that number to tell the two apart.
    EXPECT_EQ(text_of(shell.post("plugin:event|listen", R"({"event":"process-exited"})").body),
              "1");
    EXPECT_EQ(text_of(shell.post("plugin:event|listen", R"({"event":"process-exited"})").body),
              "2");
    // The name contains a quote and a closing bracket. Names like that are refused when a page
    // starts to listen.
    EXPECT_EQ(shell.post("plugin:event|listen", R"({"event":"bad name\");"})").status, 400);
    EXPECT_EQ(
        shell.post("plugin:event|unlisten", R"({"event":"process-exited","eventId":1})").status,
        200);

    EXPECT_EQ(
        shell
            .post("plugin:event|emit", R"({"event":"page-said","payload":{"text":"</script>\"'"}})")
            .status,
        200);
    // One event came from a page and this one from native code. Both go into the same queue, in
    // the order they were emitted.
    shell.events.emit("process-running", nullptr);
    EXPECT_TRUE(shell.main.scripts.empty()) << "events go out on the main thread";
    // Plays the part of the main loop. Nothing reaches a window's scripts before this call.
    shell.application.run_queued();
    // The script checks first that the page has set up its receiver, so a page without one is not
    // disturbed. The payload must arrive as the same JSON that was sent, with its quotes still
    // escaped.
    const std::string expected =
        "window.__CROPLINK_EVENTS__ && window.__CROPLINK_EVENTS__.dispatch("
        R"([{"event":"page-said","payload":{"text":"</script>\"'"}},{"event":"process-running","payload":null}]);)";
    EXPECT_EQ(shell.main.scripts, std::vector<std::string>{expected});
    // The window "other" never called listen and still gets the script, so the native side does
    // not choose windows by their listeners.
    EXPECT_EQ(shell.other.scripts, std::vector<std::string>{expected});

    shell.events.emit("process-exited", nullptr);
    // The queue was emptied by the first run, so this event can't be added to the earlier batch
    // and makes a second script.
    shell.application.run_queued();
    EXPECT_EQ(shell.main.scripts.size(), 2u) << "a later event gets its own dispatch";
}

TEST(LogPlugin, AcceptsThePageLevelsAndRefusesOthers) {
    TempHome home;
    Shell shell;
    for (const char* level : {"trace", "debug", "info", "warn", "error"}) {
        EXPECT_EQ(
            shell.post("plugin:log|log", Json{{"level", level}, {"message", "m"}}.dump()).status,
            200)
            << level;
    }
    // Neither an unknown level nor a missing message is replaced by a default.
    EXPECT_EQ(shell.post("plugin:log|log", R"({"level":"fatal","message":"m"})").status, 400);
    EXPECT_EQ(shell.post("plugin:log|log", R"({"level":"info"})").status, 400);
}

// The payloads of the events named `name` in the dispatch scripts a window got.
std::vector<Json> payloads_of(const FakeWindow& window, const std::string& name) {
    // Collects across all scripts, so it does not matter how the events were divided into batches.
    // Every script in the window has to be a dispatch call, since its argument is parsed as a JSON
    // array.
    std::vector<Json> payloads;
    const std::string start = "dispatch(";
    for (const auto& script : window.scripts) {
        // The array starts right behind the nine characters of "dispatch(".
        auto from = script.find(start) + start.size();
        // The end is searched from the back, so a payload that itself contains ");" does not cut
        // the array short.
        Json batch = Json::parse(script.substr(from, script.rfind(");") - from));
        for (const auto& event : batch) {
            if (event["event"] == name) {
                payloads.push_back(event["payload"]);
            }
        }
    }
    return payloads;
}

TEST(UpdaterPlugin, ChecksDownloadsWithProgressEventsAndInstallsByRid) {
    TempHome home;
    Shell shell;
    UpdateServer server;
    // The same key signs the package and supplies the public key in the settings, so the signature
    // can be verified.
    ReleaseKey key(home.path() / "keys", "release");
    fs::path program = home.path() / "app" / "croplink-25";
    fs::create_directories(program.parent_path());
    // This is the installed program. The install step must replace it with the content packed
    // below.
    std::ofstream(program) << "#!/bin/sh\necho old\n";
    fs::path built = home.path() / "croplink-25";
    std::ofstream(built) << "#!/bin/sh\necho new\n" << std::string(100000, '#');
    fs::path package = home.path() / "croplink-25.zip";
    ASSERT_TRUE(updater::write_package(built, package));
    std::ifstream in(package, std::ios::binary);
    server.put("/croplink-25.zip", std::string(std::istreambuf_iterator<char>(in), {}));
    // The signature is made over the zip file, not over the program inside it. The platform's name
    // must be the same as settings.target, or the entry won't be found.
    server.put(
        "/latest.json",
        Json{{"version", "0.6.0"},
             {"notes", "New things"},
             {"pub_date", "2026-12-30T10:00:00Z"},
             {"platforms",
              {{"linux-x86_64",
                {{"url", server.url("/croplink-25.zip")}, {"signature", key.sign(package)}}}}}}
            .dump());
    updater::Settings settings;
    settings.endpoint = server.url("/latest.json");
    settings.public_key = key.setting();
    // Lower than the 0.6.0 in the manifest, so the first check has an update to offer.
    settings.current_version = updater::parse_version("0.5.5").value();
    settings.target = "linux-x86_64";
    settings.executable = program;
    settings.transport.allow_loopback_http = true;
    // Added only now because the settings need the server's address and the key. From here on the
    // steps build on one another: check gives out a number, download fetches the package for it,
    // and install uses it up.
    shell::add_updater_plugin(shell.plugins, shell.context, settings);

    // The number 1 has not been given out yet, so it stands for nothing.
    EXPECT_EQ(shell.post("plugin:updater|install", R"({"rid":1})").status, 400)
        << "nothing to install before a check";
    auto checked = shell.post("plugin:updater|check", "{}");
    ASSERT_EQ(checked.status, 200) << text_of(checked.body);
    EXPECT_EQ(Json::parse(text_of(checked.body)), (Json{{"rid", 1},
                                                        {"currentVersion", "0.5.5"},
                                                        {"version", "0.6.0"},
                                                        {"date", "2026-12-30T10:00:00Z"},
                                                        {"body", "New things"}}));
    // The number is known by now, but install does not fetch the package itself.
    EXPECT_EQ(shell.post("plugin:updater|install", R"({"rid":1})").status, 400)
        << "nothing to install before the download";

    auto downloaded =
        shell.post("plugin:updater|download", R"({"rid":1,"onEvent":"updater-download-1"})");
    ASSERT_EQ(downloaded.status, 200) << text_of(downloaded.body);
    // The download has already been answered, but its events still wait in the queue.
    shell.application.run_queued();
    auto events = payloads_of(shell.main, "updater-download-1");
    // One Started, at least one Progress and one Finished. The assertion also keeps front() and
    // back() from being called on an empty list.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(),
              (Json{{"event", "Started"}, {"data", {{"contentLength", fs::file_size(package)}}}}));
    EXPECT_EQ(events.back(), (Json{{"event", "Finished"}}));
    std::uint64_t received = 0;
    // Leaves out the first and last events: with five events, i runs from 1 to 3. Writing i + 1 on
    // the left avoids a subtraction from an unsigned size.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    // The chunk lengths are amounts for each step, not running totals, so their sum has to be the
    // size of the package.
    EXPECT_EQ(received, fs::file_size(package));

    auto installed = shell.post("plugin:updater|install", R"({"rid":1})");
    ASSERT_EQ(installed.status, 200) << text_of(installed.body);
    std::ifstream now(program);
    // The two lines of the new script take 19 characters, so the first 21 end with two signs of
    // the filler. That is enough to tell the new program from the old one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}).substr(0, 21),
              "#!/bin/sh\necho new\n##");
    EXPECT_EQ(shell.post("plugin:updater|install", R"({"rid":1})").status, 400)
        << "a package installs once";
    // No check has given out the number 7. The row below it shows that a number sent as a string
    // is refused too.
    EXPECT_EQ(shell.post("plugin:updater|download", R"({"rid":7})").status, 400);
    EXPECT_EQ(shell.post("plugin:updater|download", R"({"rid":"1"})").status, 400);

    // The offered version equals the current one, so there is nothing to install, and the empty
    // list of platforms does not turn the check into an error.
    server.put("/latest.json", Json{{"version", "0.5.5"}, {"platforms", Json::object()}}.dump());
    EXPECT_EQ(text_of(shell.post("plugin:updater|check", "{}").body), "null");
    // An unreadable manifest has to be reported as a failure. If it answered null, the page could
    // not tell it from being up to date.
    server.put("/latest.json", "no manifest");
    auto failed = shell.post("plugin:updater|check", "{}");
    EXPECT_EQ(failed.status, 400);
    EXPECT_NE(text_of(failed.body).find("invalid update manifest"), std::string::npos);
}

} // namespace
