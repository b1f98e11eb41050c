/*
 * Sends commands through a Dispatcher built over a small table and compares the answers and
 * rejection texts word for word. The fixture's `call` turns the callback interface into a blocking
 * one: it waits on a future that the callback fulfils, whether the body runs at once or on a
 * worker. Bodies that run synchronously leave their name in `ran`, so a test can show that a
 * rejected call never reached one. The last two tests stand apart from the table: one looks at the
 * release string, the other starts the invoke tool as a separate process.
 */
#include "commands/app_commands.h"
#include "crash_report/capture.h"
#include "desktop/release.h"
#include "dispatch/dispatcher.h"
#include "testing/identity.h"
#include "testing/run_tool.h"
#include "testing/temp_home.h"

#include <fstream>
#include <future>
#include <gtest/gtest.h>

namespace {

using dispatch::ArgType;
using dispatch::Json;
using dispatch::Runs;

// A table shaped like the app's: text, bytes, async, so every rejection can be
// shown without depending on any command body.
std::vector<dispatch::CommandSpec> test_table(std::vector<std::string>& ran) {
    // An entry holds the command name, its parameters in the order they are checked, where the
    // body runs, and the body. Two of the bodies capture `ran` by reference, so the vector has to
    // outlive the table. The two OnWorkers bodies leave `ran` alone, which keeps the unlocked
    // vector away from the worker commands.
    return {
        {"get_folder_content",
         {{"dir", ArgType::Text}},
         Runs::Synchronously,
         [&ran](const app::AppHandle&, dispatch::Args& a) {
             ran.push_back("get_folder_content");
             return Json(a.take_text("dir"));
         }},
        {"unwrap_and_save_savegame",
         {{"data", ArgType::Bytes}, {"dir", ArgType::Text}},
         Runs::Synchronously,
         [&ran](const app::AppHandle&, dispatch::Args& a) {
             ran.push_back("unwrap_and_save_savegame");
             auto data = a.take_bytes("data");
             // The sum is 64 bits wide because the 64 MiB test adds up to about 8.5 billion, more
             // than 32 bits can hold. Size and sum together show that the bytes arrived without
             // sending them back.
             std::uint64_t sum = 0;
             for (auto b : data) {
                 sum += b;
             }
             return Json{{"size", data.size()}, {"sum", sum}, {"dir", a.take_text("dir")}};
         }},
        {"read_files_as_zip",
         {{"path", ArgType::Text}, {"filename", ArgType::Text}},
         Runs::OnWorkers,
         [&ran](const app::AppHandle&, dispatch::Args& a) {
             return Json(a.take_text("path") + "/" + a.take_text("filename"));
         }},
        {"watch_farming_simulator_25",
         {},
         Runs::OnWorkers,
         [](const app::AppHandle&, dispatch::Args&) -> Json {
             // Takes the path of a body that throws instead of answering;
             // AFailedExpectationInATaskEndsOnlyThatTask relies on this exact text.
             throw std::logic_error("expected a running game");
         }},
    };
}

class DispatcherTest : public ::testing::Test {
  protected:
    // The callback refers to the local promise, which is fine because this method does not return
    // before the callback has answered. For a name the dispatcher knows, a callback that never
    // comes would leave the test hanging in `future.get()`.
    support::Result<Json> call(const std::string& name, dispatch::CallArgs args) {
        std::promise<support::Result<Json>> answer;
        auto future = answer.get_future();
        bool found = dispatcher.dispatch({name, std::move(args), [&](support::Result<Json> r) {
                                              answer.set_value(std::move(r));
                                          }});
        // An unknown name has to leave here: no answer will arrive for it, so waiting on the
        // future would block forever.
        if (!found) {
            return support::fail(dispatch::Dispatcher::not_found_text(name));
        }
        return future.get();
    }
    support::Result<Json> call(const std::string& name, const std::string& json_text) {
        auto args = dispatch::CallArgs::from_json_text(json_text);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // method has to return one.
        EXPECT_TRUE(args) << json_text;
        return call(name, std::move(args).value());
    }

    // The order matters: the table refers to `ran` and the dispatcher is given `workers`, so both
    // are built before the dispatcher and destroyed after it.
    std::vector<std::string> ran;
    dispatch::WorkerPool workers{2};
    dispatch::Dispatcher dispatcher{app::AppHandle({}, nullptr), test_table(ran), workers};
};

// Names must match exactly, so a capital letter or a trailing space already means "not found". For
// a known command the text names the first parameter that fails in declared order: with
// `{"data":[1]}` the bytes pass and the missing `dir` is reported. For a byte element, an integer
// outside 0 to 255 is an invalid value, while a fraction, string or nested array is an invalid
// type.
TEST_F(DispatcherTest, RejectionTexts) {
    struct Case {
        const char* name;
        const char* args;
        const char* rejection;
    } cases[] = {
        {"Get_folder_content", "{}", "Command Get_folder_content not found"},
        {"get_folder_content ", "{}", "Command get_folder_content  not found"},
        {"get_folder_content", "{}",
         "invalid args `dir` for command `get_folder_content`: command get_folder_content missing "
         "required key dir"},
        {"get_folder_content", R"({"dir":5})",
         "invalid args `dir` for command `get_folder_content`: invalid type: integer `5`, expected "
         "a string"},
        {"get_folder_content", R"({"dir":null})",
         "invalid args `dir` for command `get_folder_content`: invalid type: null, expected a "
         "string"},
        {"get_folder_content", R"({"dir":[1]})",
         "invalid args `dir` for command `get_folder_content`: invalid type: sequence, expected a "
         "string"},
        {"get_folder_content", R"({"dir":{"a":1}})",
         "invalid args `dir` for command `get_folder_content`: invalid type: map, expected a "
         "string"},
        {"unwrap_and_save_savegame", R"({"data":[1,256],"dir":"x"})",
         "invalid args `data` for command `unwrap_and_save_savegame`: invalid value: integer "
         "`256`, expected u8"},
        {"unwrap_and_save_savegame", R"({"data":[-1],"dir":"x"})",
         "invalid args `data` for command `unwrap_and_save_savegame`: invalid value: integer `-1`, "
         "expected u8"},
        {"unwrap_and_save_savegame", R"({"data":[1.5],"dir":"x"})",
         "invalid args `data` for command `unwrap_and_save_savegame`: invalid type: floating point "
         "`1.5`, expected u8"},
        {"unwrap_and_save_savegame", R"({"data":["a"],"dir":"x"})",
         "invalid args `data` for command `unwrap_and_save_savegame`: invalid type: string \"a\", "
         "expected u8"},
        {"unwrap_and_save_savegame", R"({"data":[[1]],"dir":"x"})",
         "invalid args `data` for command `unwrap_and_save_savegame`: invalid type: sequence, "
         "expected u8"},
        {"unwrap_and_save_savegame", R"({"data":"abc","dir":"x"})",
         "invalid args `data` for command `unwrap_and_save_savegame`: invalid type: string "
         "\"abc\", expected a sequence"},
        {"unwrap_and_save_savegame", R"({"data":[1]})",
         "invalid args `dir` for command `unwrap_and_save_savegame`: command "
         "unwrap_and_save_savegame "
         "missing required key dir"},
        {"read_files_as_zip", R"({"path":"a"})",
         "invalid args `filename` for command `read_files_as_zip`: command read_files_as_zip "
         "missing "
         "required key filename"},
    };
    for (const auto& c : cases) {
        auto answer = call(c.name, c.args);
        // Stops the test before `error()` is read from an answer that succeeded.
        ASSERT_FALSE(answer) << c.name << " " << c.args;
        EXPECT_EQ(answer.error(), c.rejection);
    }
    EXPECT_TRUE(ran.empty()) << "no body may run after a rejection";
}

TEST_F(DispatcherTest, RawPayloadInsteadOfAnObjectIsRejectedForItsFirstKey) {
    // The three bytes carry no keys, so the lookup of the first declared parameter, `dir`, is what
    // fails.
    auto answer = call("get_folder_content", dispatch::CallArgs::raw_payload({1, 2, 3}));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "invalid args `dir` for command `get_folder_content`: command get_folder_content "
              "expected a value for key dir but the IPC call used a bytes payload");
}

TEST_F(DispatcherTest, UnknownKeysAreIgnoredAndDuplicatesTakeTheLast) {
    auto answer =
        call("get_folder_content", R"({"x":[1,2,"z"],"dir":"first","dir":"second","y":{}})");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json("second"));
}

TEST_F(DispatcherTest, BytesFromAJsonArrayAndFromARawPayloadAgree) {
    auto from_json = call("unwrap_and_save_savegame", R"({"data":[0,1,255,7],"dir":"slot"})");
    auto raw = dispatch::CallArgs::from_json_text(R"({"dir":"slot"})");
    // Puts the bytes beside the JSON keys, so `dir` still comes from the parsed text while `data`
    // skips the JSON array form.
    raw->put_bytes("data", {0, 1, 255, 7});
    auto from_raw = call("unwrap_and_save_savegame", std::move(raw).value());
    ASSERT_TRUE(from_json && from_raw);
    // 0 + 1 + 255 + 7 = 263 over 4 bytes. The extra parentheses keep the commas inside the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(*from_json, (Json{{"size", 4}, {"sum", 263}, {"dir", "slot"}}));
    EXPECT_EQ(*from_json, *from_raw);
    // An empty array counts as a present argument of size 0, not as a missing key.
    auto empty = call("unwrap_and_save_savegame", R"({"data":[],"dir":"slot"})");
    ASSERT_TRUE(empty);
    EXPECT_EQ((*empty)["size"], 0);
}

TEST_F(DispatcherTest, SixtyFourMebibyteJsonArrayArrivesWhole) {
    const std::size_t size = 64u << 20;
    std::string text = R"({"dir":"big","data":[)";
    // An element takes at most four characters, three digits and a separator; the 64 spare bytes
    // cover the 21-character opening. The text therefore grows to roughly 200 MB without being
    // reallocated.
    text.reserve(size * 4 + 64);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Runs 7, 38, 69 and so on, and wraps from 255 at i = 8 to 30 at i = 9. As 31 is odd, 256
        // consecutive elements hit every byte value once, so one-, two- and three-digit numbers
        // all occur.
        unsigned v = (i * 31 + 7) & 0xFF;
        sum += v;
        text += std::to_string(v);
        // The last element gets the closing brackets instead of a comma, as JSON allows no
        // trailing comma.
        text += i + 1 < size ? "," : "]}";
    }
    auto answer = call("unwrap_and_save_savegame", text);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["size"], size);
    EXPECT_EQ((*answer)["sum"], sum);
}

TEST_F(DispatcherTest, AsynchronousCommandsAnswerFromAWorker) {
    auto main_thread = std::this_thread::get_id();
    std::promise<std::thread::id> where;
    bool found = dispatcher.dispatch(
        {"read_files_as_zip", *dispatch::CallArgs::from_json_text(R"({"path":"a","filename":"b"})"),
         [&](support::Result<Json> r) {
             // Compared before the promise is set: once it is set, the test may go on and finish
             // while this callback is still on its worker.
             EXPECT_EQ(*r, Json("a/b"));
             where.set_value(std::this_thread::get_id());
         }});
    // Has to come before the wait below, which would never end if no callback had been queued.
    ASSERT_TRUE(found);
    EXPECT_NE(where.get_future().get(), main_thread);
}

TEST_F(DispatcherTest, AFailedExpectationInATaskEndsOnlyThatTask) {
    std::promise<crash_report::ExceptionInfo> reported;
    // The sink stays installed beyond this statement and refers to the local promise, so it is
    // taken out again before the test ends. A promise can be set only once, so this also expects a
    // single report.
    crash_report::set_exception_sink([&](const crash_report::ExceptionInfo& error,
                                           std::string_view, bool) { reported.set_value(error); });
    auto failed = call("watch_farming_simulator_25", "{}");
    // Waits for the report separately from the answer, so the test does not depend on which of the
    // two comes first.
    auto error = reported.get_future().get();
    crash_report::set_exception_sink(nullptr);

    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "command watch_farming_simulator_25 failed: expected a running game");
    EXPECT_EQ(error.type, "std::logic_error");
    EXPECT_EQ(error.value, "expected a running game");
    // Both workers still serve calls.
    for (int i = 0; i < 2; ++i) {
        auto answer = call("read_files_as_zip", R"({"path":"a","filename":"b"})");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, Json("a/b"));
    }
}

TEST(CrashReportRelease, IsPackageNameAtVersion) {
    EXPECT_EQ(desktop::crash_report_release(), test_identity::release());
    // Compares addresses: both calls must return a reference to the same string, not to one built
    // per call.
    EXPECT_EQ(&desktop::crash_report_release(), &desktop::crash_report_release());
}

// Compares the whole output for the version, so a single log line would fail it. The rejected name
// differs from `load_config` only in its capital letter; it must end with status 2, and only its
// last line is compared.
TEST(InvokeTool, VersionAnswersWithoutLogLinesAndUnknownNamesAreRejected) {
    TempHome home;
    auto version = run_tool(invoke_command_line(home.path(), "get_version_number", "{}"));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, test_identity::version_json() + "\n");

    auto unknown = run_tool(invoke_command_line(home.path(), "Load_config", "{}"));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.last_line(), "rejected: Command Load_config not found");
}

} // namespace
