#include "crash_report/capture.h"
#include "game/game_process.h"
#include "testing/eventually.h"
#include "testing/fake_game.h"
#include "testing/run_tool.h"
#include "testing/temp_home.h"

#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string started = "process-started";
const std::string running = "process-running";
const std::string exited = "process-exited";
const std::string not_running = "process-not-running";

// Records the events an AppHandle sends, or refuses them all with `refusal`.
class EventLog {
  public:
    // The callback keeps `this`, so the log has to outlive any use of the handle. A name is
    // recorded before the refusal is returned, so `names` also lists events that could not be
    // sent.
    app::AppHandle handle(std::optional<std::string> refusal = std::nullopt) {
        return app::AppHandle({},
                              [this, refusal](std::string_view name,
                                              const app::Json& payload) -> support::Result<void> {
                                  std::lock_guard lock(mutex_);
                                  names_.emplace_back(name);
                                  // Stays false once a single payload was not null.
                                  payloads_null_ = payloads_null_ && payload.is_null();
                                  if (refusal) {
                                      return support::fail(*refusal);
                                  }
                                  return {};
                              });
    }
    // Returns a copy, so callers can go through it while watches keep adding names.
    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }
    std::size_t count(const std::string& name) {
        // Goes through `names` and takes no lock of its own; locking `mutex_` twice on one thread
        // is not allowed.
        auto all = names();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), name));
    }
    bool payloads_null() {
        std::lock_guard lock(mutex_);
        return payloads_null_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> names_;
    bool payloads_null_ = true;
};

// Collects what the failure convention sends to crash reporting.
class CrashMessages {
  public:
    // The sink is shared by the whole process and keeps `this`, so only one collector can be
    // active at a time and the destructor has to take the sink out again.
    CrashMessages() {
        crash_report::set_message_sink(
            [this](crash_report::MessageLevel level, std::string_view text) {
                std::lock_guard lock(mutex_);
                texts_.push_back(
                    (level == crash_report::MessageLevel::Error ? "error: " : "other: ") +
                    std::string(text));
            });
    }
    ~CrashMessages() { crash_report::set_message_sink(nullptr); }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Runs one watch on a thread of its own; a watch that never ends is left behind
// so the failing test can still finish.
class WatchRun {
  public:
    WatchRun(const app::AppHandle& app, std::chrono::milliseconds interval)
        : done_(std::make_shared<std::promise<void>>()), ended_(done_->get_future()) {
        // The thread holds its own copy of the handle and a share of the promise, so it can still
        // report its end after this object is gone. `done_` is declared before `ended_` because
        // the future is taken from it during construction.
        std::thread([app, interval, done = done_] {
            game::watch_farming_simulator_25(app, interval);
            done->set_value();
        }).detach();
    }
    // Without an argument this only polls; with one it waits up to that long for the watch to
    // return.
    bool ended(std::chrono::milliseconds wait = 0ms) {
        return ended_.wait_for(wait) == std::future_status::ready;
    }

  private:
    std::shared_ptr<std::promise<void>> done_;
    std::future<void> ended_;
};

// The runs of equal names in order, e.g. a,a,b -> (a,2),(b,1).
std::vector<std::pair<std::string, std::size_t>> runs_of(const std::vector<std::string>& names) {
    // A new run starts at 0 and is counted by the shared increment below. Tests compare runs
    // because the number of ticks in a state depends on timing, while the order of the states does
    // not.
    std::vector<std::pair<std::string, std::size_t>> runs;
    for (const auto& name : names) {
        if (runs.empty() || runs.back().first != name) {
            runs.emplace_back(name, 0);
        }
        ++runs.back().second;
    }
    return runs;
}

class GameProcess : public ::testing::Test {
  protected:
    GameProcess() : image_(unique_image_name()) {
        setenv("CROPLINK_GAME_IMAGE", image_.c_str(), 1);
        setenv("CROPLINK_GAME_EXE", (home_.path() / "missing.exe").c_str(), 1);
        game::forget_game_sightings();
    }
    ~GameProcess() override {
        unsetenv("CROPLINK_GAME_IMAGE");
        unsetenv("CROPLINK_GAME_EXE");
    }

    std::unique_ptr<FakeGame> run_game() {
        auto game = std::make_unique<FakeGame>(copy_under_image_name(home_.path() / "bin", image_));
        EXPECT_GT(game->pid(), 0);
        return game;
    }

    // A stand-in for the game's executable that leaves a mark when it runs.
    fs::path marking_executable() {
        const fs::path script = home_.path() / "FarmingSimulator2025.sh";
        // The shell expands `$0` to the script's own path, so the mark it leaves is the file that
        // `mark` returns.
        std::ofstream(script) << "#!/bin/sh\necho started > \"$0.started\"\n";
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    fs::path mark() const { return home_.path() / "FarmingSimulator2025.sh.started"; }

    TempHome home_;
    std::string image_;
    EventLog events_;
};

// Starting late, the events read not-running (3 or more), running (2 or more), exited once,
// not-running once: four runs. With the game already there, the first run is absent and three
// remain.
TEST_F(GameProcess, WatchReportsEachStateUntilTheGameHasRunAndEnded) {
    for (bool running_at_start : {false, true}) {
        SCOPED_TRACE(running_at_start ? "game running at start" : "game started later");
        EventLog events;
        std::unique_ptr<FakeGame> game;
        if (running_at_start) {
            game = run_game();
        }
        WatchRun watch(events.handle(), 20ms);
        if (!running_at_start) {
            // Several ticks without a game show that the watch does not end before it has seen the
            // game run.
            ASSERT_TRUE(eventually([&] { return events.count(not_running) >= 3; }));
            EXPECT_FALSE(watch.ended());
            game = run_game();
        }
        ASSERT_TRUE(eventually([&] { return events.count(running) >= 2; }));
        game->stop();
        ASSERT_TRUE(watch.ended(20s)) << "the watch must end after the game has gone";

        auto runs = runs_of(events.names());
        std::vector<std::pair<std::string, std::size_t>> tail = {{exited, 1}, {not_running, 1}};
        // Guards the iterator and index arithmetic below, which reaches back three runs from the
        // end.
        ASSERT_GE(runs.size(), 3u);
        EXPECT_EQ(std::vector(runs.end() - 2, runs.end()), tail)
            << "the exit pair comes once and ends the watch's ticks";
        EXPECT_EQ(runs[runs.size() - 3].first, running);
        EXPECT_GE(runs[runs.size() - 3].second, 2u);
        if (running_at_start) {
            EXPECT_EQ(runs.size(), 3u);
        } else {
            ASSERT_EQ(runs.size(), 4u);
            EXPECT_EQ(runs[0].first, not_running);
            EXPECT_GE(runs[0].second, 3u);
        }
        EXPECT_TRUE(events.payloads_null());
        // The ending watch must use up the exit it reports; otherwise the second round would start
        // with it still pending.
        EXPECT_FALSE(game::game_exit_pending());
        EXPECT_FALSE(game::game_was_running());
    }
}

// Two watches with different intervals tick over the same shared state. The exit must be reported
// by one of them only and must end only one of them; the other goes on until the next exit.
TEST_F(GameProcess, ConcurrentWatchesReportEachExitOnceAndOneEndsPerExit) {
    auto app = events_.handle();
    WatchRun first(app, 15ms);
    WatchRun second(app, 25ms);

    auto game = run_game();
    ASSERT_TRUE(eventually([&] { return events_.count(running) >= 4; }));
    game->stop();
    ASSERT_TRUE(eventually([&] { return first.ended() || second.ended(); }));
    // Either watch may pick up the exit, so the test has to ask which one is left.
    WatchRun& still_watching = first.ended() ? second : first;
    const auto not_running_at_end = events_.count(not_running);
    // Five further ticks give the remaining watch time to report the exit again or to end, if it
    // wrongly did so.
    ASSERT_TRUE(eventually([&] { return events_.count(not_running) >= not_running_at_end + 5; }));
    EXPECT_EQ(events_.count(exited), 1u);
    EXPECT_FALSE(still_watching.ended()) << "one exit ends one watch";

    game = run_game();
    ASSERT_TRUE(eventually([&] { return events_.count(running) >= 8; }));
    game->stop();
    ASSERT_TRUE(still_watching.ended(20s));
    EXPECT_EQ(events_.count(exited), 2u);
    EXPECT_FALSE(game::game_exit_pending());
}

// Calls single ticks directly, without a watch thread, so the events are exact. The first tick
// sees the game; the second finds it gone and sends the exit pair.
TEST_F(GameProcess, FailedSendsAreReportedAndTheTicksGoOn) {
    CrashMessages crash;
    auto app = events_.handle("the window is gone");
    auto game = run_game();
    game::check_game_process(app);
    EXPECT_TRUE(game::game_was_running());
    game->stop();
    game::check_game_process(app);
    // No watch is running to use up the exit, so it stays pending here; the fixture clears it for
    // the next test.
    EXPECT_TRUE(game::game_exit_pending()) << "the exit counts although it could not be sent";
    EXPECT_FALSE(game::game_was_running());
    EXPECT_EQ(events_.names(), (std::vector{running, exited, not_running}));
    // One message per refused event, in sending order: a failed exit event does not hold back the
    // not-running event after it.
    EXPECT_EQ(crash.texts(),
              (std::vector<std::string>{
                  "error: Error emitting process-running event: the window is gone",
                  "error: Error emitting process-exited event: the window is gone",
                  "error: Error emitting process-not-running event: the window is gone"}));
}

// A running game makes the start do nothing at all, without an event or an error. A missing
// executable is reported and sends no started event. A refused event is reported, yet the
// executable has been started all the same.
TEST_F(GameProcess, StartRunsTheExecutableOnlyWhenTheGameIsNotRunning) {
    struct Case {
        const char* what;
        bool game_running;
        bool executable_exists;
        std::optional<std::string> refusal;
        std::vector<std::string> events;
        std::vector<std::string> crash;
        bool starts;
    } cases[] = {
        {"not running", false, true, std::nullopt, {started}, {}, true},
        {"already running", true, true, std::nullopt, {}, {}, false},
        {"no executable",
         false,
         false,
         std::nullopt,
         {},
         {"error: Failed to start process: No such file or directory (os error 2)"},
         false},
        {"event refused",
         false,
         true,
         "no web view",
         {started},
         {"error: Error emitting process-started event: no web view"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the mark of an earlier case, which would otherwise pass for a start in this one.
        fs::remove(mark());
        // The temporary path lives until the end of this statement, and `setenv` copies the text,
        // so the pointer is not needed afterwards.
        setenv("CROPLINK_GAME_EXE",
               (c.executable_exists ? marking_executable() : home_.path() / "missing.exe").c_str(),
               1);
        std::unique_ptr<FakeGame> game;
        if (c.game_running) {
            game = run_game();
        }
        EventLog events;
        CrashMessages crash;
        game::start_farming_simulator_25(events.handle(c.refusal));
        EXPECT_EQ(events.names(), c.events);
        EXPECT_EQ(crash.texts(), c.crash);
        EXPECT_TRUE(events.payloads_null());
        if (c.starts) {
            // The script runs as a process of its own, so its mark can appear some time after the
            // start has returned.
            EXPECT_TRUE(eventually([&] { return fs::exists(mark()); }));
        }
        game.reset();
    }
    EXPECT_FALSE(game::game_was_running()) << "starting is no watcher tick";
}

// The real command table through croplink-invoke, with the production interval.
class GameCommands : public GameProcess {
  protected:
    std::string command_line(const std::string& command) {
        // `timeout` kills a watch that never ends after 60 seconds. `env` lets the rest of the
        // line begin with variable assignments, which `timeout` itself would take for the program
        // to run.
        return "CROPLINK_GAME_IMAGE=" + shell_quote(image_) +
               " CROPLINK_GAME_EXE=" + shell_quote((home_.path() / "missing.exe").string()) +
               " timeout 60 env " + invoke_command_line(home_.path(), command, "{}");
    }
};

TEST_F(GameCommands, StartReportsAMissingExecutableAndAnswersNull) {
    auto run = run_tool(command_line("start_farming_simulator_25"));
    EXPECT_EQ(run.status, 0);
    // The line break in the pattern makes sure the log line ends right after the command name.
    EXPECT_NE(run.output.find("[croplink_25_lib][INFO] start_farming_simulator_25\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[croplink_25_lib][ERROR] Failed to start process: No such file or "
                              "directory (os error 2)\n"),
              std::string::npos)
        << run.output;
    // The tool prints sent events as lines beginning with `event:`, so their absence shows that no
    // started event went out.
    EXPECT_EQ(run.output.find("event:"), std::string::npos) << run.output;
    EXPECT_EQ(run.last_line(), "null");
}

TEST_F(GameCommands, WatchAnswersNullOnceTheRunningGameHasEnded) {
    auto game = run_game();
    // Read through a pipe while the tool is still running, because the test has to stop the game
    // in reaction to its events.
    FILE* pipe = popen(command_line("watch_farming_simulator_25").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> events;
    std::string last_line;
    bool logged_entry = false;
    char buffer[1024];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        logged_entry =
            logged_entry ||
            line.find("[croplink_25_lib][INFO] watch_farming_simulator_25") != std::string::npos;
        if (line.rfind("event: ", 0) == 0) {
            // Drops the 7 characters of `event: `, leaving the bare name that `runs_of` compares.
            events.push_back(line.substr(7));
            // Waits for the second running event, so at least one full production interval passes
            // with the game still there.
            if (std::count(events.begin(), events.end(), running) == 2) {
                game->stop();
            }
        }
        last_line = line;
    }
    // The loop has read up to the end of the output, so the tool is no longer blocked on the pipe.
    // A run cut off by `timeout` would give a status other than 0 here.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_TRUE(logged_entry);
    auto runs = runs_of(events);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, running);
    EXPECT_EQ(runs[1], (std::pair<std::string, std::size_t>{exited, 1}));
    EXPECT_EQ(runs[2], (std::pair<std::string, std::size_t>{not_running, 1}));
    EXPECT_EQ(last_line, "null");
}

} // namespace
