/*
 * Checks the platform layer by what can be observed from outside: processes it finds, programs it
 * starts, error text it returns and which start gets the lock. Two table-driven tests work on text
 * alone, one reading an id from task listing output and one building a command line. The others
 * use real Linux processes, /proc and files under a temporary home, and poll through eventually()
 * where the kernel or a started script needs time. Lookup tests run under names from
 * unique_image_name(), so that unrelated processes do not answer for them.
 */
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/tasklist_output.h"
#include "platform/windows_command_line.h"
#include "testing/eventually.h"
#include "testing/fake_game.h"
#include "testing/temp_home.h"

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Three lines come before the first task row: a blank one, the column names and the separator.
// Cases append their rows here, so the parser has to get past these lines without taking a word
// such as PID or a run of equals signs for an id.
const std::string header = "\r\n"
                           "Image Name                     PID Session Name        Session#    "
                           "Mem Usage\r\n"
                           "========================= ======== ================ =========== "
                           "============\r\n";

// Some literals are split right after a hex escape because the escape takes as many hex digits as
// follow. Joined up, \xA0 would swallow 31337, and \x80 would swallow the C of Console.
TEST(TasklistOutput, FindsTheFirstRowWithAnId) {
    struct Case {
        const char* what;
        std::string output;
        // Empty when no row has a readable second field. The id must fit 32 bits, so 4294967295 is
        // accepted and 4294967296 is not, while +007 reads as 7. A bad row is skipped without
        // ending the search: after -1, a row with one field and x7, the answer is 4242, and the
        // later 5353 is not reached.
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"no tasks message", "INFO: No tasks are running which match the specified criteria.\r\n",
         std::nullopt},
        {"no tasks message after a blank line",
         "\r\nINFO: No tasks are running which match the specified criteria.\r\n", std::nullopt},
        {"nothing at all", "", std::nullopt},
        {"header and separator only", header, std::nullopt},
        {"image name cut to 25 characters",
         header +
             "FarmingSimulator2025Game.    12345 Console                    1  2,345,678 K\r\n",
         12345},
        {"line feeds without carriage returns",
         "\nImage Name                     PID Session Name\n"
         "========================= ======== ================\n"
         "FarmingSimulator2025Game.    12345 Console\n",
         12345},
        {"minus sign", header + "FarmingSimulator2025Game.   -12345 Console     1  10 K\r\n",
         std::nullopt},
        {"letter after the digits",
         header + "FarmingSimulator2025Game.   12345a Console     1  10 K\r\n", std::nullopt},
        {"above 32 bits", header + "FarmingSimulator2025Game. 4294967296 Console     1  10 K\r\n",
         std::nullopt},
        {"largest 32-bit id",
         header + "FarmingSimulator2025Game. 4294967295 Console     1  10 K\r\n", 4294967295u},
        {"plus sign and leading zeros",
         header + "FarmingSimulator2025Game.     +007 Console     1  10 K\r\n", 7},
        {"lone plus sign", header + "FarmingSimulator2025Game.        + Console     1  10 K\r\n",
         std::nullopt},
        {"unreadable rows are passed over",
         header + "FarmingSimulator2025Game.      -1 Console     1  10 K\r\n"
                  "lonefield\r\n"
                  "FarmingSimulator2025Game.      x7 Console     1  10 K\r\n"
                  "FarmingSimulator2025Game.     4242 Console     1  10 K\r\n"
                  "FarmingSimulator2025Game.     5353 Console     1  10 K\r\n",
         4242},
        {"German header in the console code page",
         "\r\nAbbildname                     PID Sitzungsname       Sitz.-Nr. Speichernutzung\r\n"
         "========================= ======== ================ =========== ===============\r\n"
         "FarmingSimulator2025Game.     8812 Console                    1    1.204.556 K\r\n"
         "\x81\x94\x84 trailing bytes that are not UTF-8\r\n",
         8812},
        {"a non-ASCII blank separates fields",
         header + "FarmingSimulator2025Game.\xC2\xA0"
                  "31337\xE3\x80\x80"
                  "Console\r\n",
         31337},
        {"an invalid byte inside the id field",
         header + "FarmingSimulator2025Game.    12345\xFF Console     1  10 K\r\n", std::nullopt},
        {"separator line alone under the header", header + "==== ==== ====\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::find_task_in_tasklist_output(c.output), c.id) << c.what;
    }
}

TEST(WindowsCommandLine, QuotesSoTheRuntimeSplitsItBack) {
    struct Case {
        std::string program;
        // The views point at string literals, which outlive the table; a temporary string here
        // would leave them dangling.
        std::vector<std::string_view> arguments;
        std::string line;
    } cases[] = {
        {"tasklist",
         {"/FI", "IMAGENAME eq FarmingSimulator2025Game.exe"},
         R"("tasklist" /FI "IMAGENAME eq FarmingSimulator2025Game.exe")"},
        {R"(C:\Program Files (x86)\Farming Simulator 2025\FarmingSimulator2025.exe)",
         {},
         R"("C:\Program Files (x86)\Farming Simulator 2025\FarmingSimulator2025.exe")"},
        {"p", {""}, R"("p" "")"},
        {"p", {"a\tb"}, "\"p\" \"a\tb\""},
        {"p", {R"(say "hi")"}, R"("p" "say \"hi\"")"},
        {"p", {R"(a\\"b)"}, R"("p" a\\\\\"b)"},
        {"p", {R"(C:\dir\)"}, R"("p" C:\dir\)"},
        {"p", {R"(C:\my dir\)"}, R"("p" "C:\my dir\\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::windows_command_line(c.program, c.arguments), c.line) << c.line;
    }
}

TEST(ProcessLookup, FindsARealProcessByItsImageName) {
    TempHome home;
    const std::string image = unique_image_name();
    FakeGame copied(copy_under_image_name(home.path() / "bin", image));
    FakeGame under_layer("/bin/sleep", R"(C:\Program Files (x86)\Game\)" + image + "x");
    ASSERT_GT(copied.pid(), 0);
    ASSERT_GT(under_layer.pid(), 0);

    // The third entry swaps the first 25 characters for lower-case ones and still expects a match,
    // so letter case is ignored. The fourth drops the last four characters and expects none, so a
    // prefix of the name is not enough.
    struct Case {
        std::string image_name;
        std::optional<pid_t> pid;
    } cases[] = {
        {image, copied.pid()},
        {image + "x", under_layer.pid()}, // only its backslashed first argument names it
        {"farmingsimulator2025game-" + image.substr(25), copied.pid()},
        {image.substr(0, image.size() - 4), std::nullopt},
        {unique_image_name(), std::nullopt},
    };
    for (const auto& c : cases) {
        auto found = platform::is_process_running(c.image_name);
        // Both sides must agree on presence first; the assertion leaves the test otherwise, so
        // found is dereferenced only when it holds an id.
        ASSERT_EQ(found.has_value(), c.pid.has_value()) << c.image_name;
        if (c.pid) {
            EXPECT_EQ(*found, static_cast<platform::ProcessId>(*c.pid)) << c.image_name;
        }
    }
}

TEST(ProcessLookup, AnEndedProcessIsNotRunningEvenBeforeItIsReaped) {
    TempHome home;
    const std::string image = unique_image_name();
    FakeGame game(copy_under_image_name(home.path() / "bin", image));
    // Without this check the later negative answers would also pass if the name had never matched
    // at all.
    ASSERT_TRUE(platform::is_process_running(image));

    game.kill_only();
    const std::string stat = "/proc/" + std::to_string(game.pid()) + "/stat";
    // The kill takes effect asynchronously, so wait until the kernel reports state Z, a process
    // that has ended but was not yet waited for. The state is the third blank-separated field only
    // as long as the process name contains no blank.
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(stat);
        std::string pid, name, state;
        in >> pid >> name >> state;
        return state == "Z";
    }));
    EXPECT_FALSE(platform::is_process_running(image));

    game.stop();
    EXPECT_FALSE(platform::is_process_running(image));
}

TEST(StartDetached, StartsWithoutKeepingAChild) {
    TempHome home;
    const fs::path script = home.path() / "game.sh";
    // The temporary stream closes at the end of this statement, before the script is started;
    // Linux can refuse to execute a file that is still open for writing. $0 is the script's own
    // path, so the marker file lands beside it.
    std::ofstream(script) << "#!/bin/sh\necho started > \"$0.started\"\n";
    fs::permissions(script, fs::perms::owner_all);

    auto started = platform::start_detached(script);
    ASSERT_TRUE(started) << started.error();
    // With -1 the call covers all children of the test process, so it fails with ECHILD only if
    // none is left, including those of earlier tests. errno is read directly afterwards, before
    // another call can change it.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the started program must not be our child";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(eventually([&] { return fs::exists(home.path() / "game.sh.started"); }));
}

TEST(StartDetached, FailsWithTheSystemsErrorText) {
    TempHome home;
    const fs::path not_executable = home.path() / "plain.txt";
    std::ofstream(not_executable) << "text\n";
    fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
    // On Linux the backslashed path is just a relative file name that does not exist, hence the
    // same error as missing.exe. A file without the execute bit and a directory both exist but
    // cannot be executed, which gives error 13.
    struct Case {
        fs::path executable;
        std::string error;
    } cases[] = {
        {home.path() / "missing.exe", "No such file or directory (os error 2)"},
        {R"(C:\Program Files (x86)\Farming Simulator 2025\FarmingSimulator2025.exe)",
         "No such file or directory (os error 2)"},
        {not_executable, "Permission denied (os error 13)"},
        {home.path(), "Permission denied (os error 13)"},
    };
    for (const auto& c : cases) {
        auto started = platform::start_detached(c.executable);
        ASSERT_FALSE(started) << c.executable;
        EXPECT_EQ(started.error(), c.error) << c.executable;
    }
}

// The owner of this process as the kernel reports it, not as the code asks.
TEST(CurrentUser, IsTheOwnerOfThisProcess) {
    // The struct keyword is needed because the function stat hides the type of the same name.
    struct stat self {};
    ASSERT_EQ(stat("/proc/self", &self), 0);
    EXPECT_EQ(platform::current_user(), std::to_string(self.st_uid));
}

TEST(SingleInstance, ASecondStartHandsItsArgumentsToTheFirstAndTheLockPassesOn) {
    TempHome home;
    auto first = platform::SingleInstance::acquire(home.path(), "croplink-test");
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE((*first)->is_first());

    // Guards starts, which the listener fills, possibly on another thread, while the test waits
    // for it.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<platform::SecondStart> starts;
    (*first)->listen([&](platform::SecondStart start) {
        std::lock_guard lock(mutex);
        starts.push_back(std::move(start));
        arrived.notify_all();
    });

    auto second = platform::SingleInstance::acquire(home.path(), "croplink-test");
    ASSERT_TRUE(second) << second.error();
    EXPECT_FALSE((*second)->is_first());
    ASSERT_TRUE((*second)->hand_over({{"croplink-25", "--flag", "ü"}, "/work dir"}));
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before the first wait, so a message that arrived before this
        // point is not missed.
        ASSERT_TRUE(
            arrived.wait_for(lock, std::chrono::seconds(30), [&] { return !starts.empty(); }));
        EXPECT_EQ(starts[0].args, (std::vector<std::string>{"croplink-25", "--flag", "ü"}));
        EXPECT_EQ(starts[0].cwd, "/work dir");
    }

    // Ends the first instance while second is still alive, so the next acquire also shows that a
    // start which was not first does not hold the lock.
    first->reset();
    auto next = platform::SingleInstance::acquire(home.path(), "croplink-test");
    ASSERT_TRUE(next);
    EXPECT_TRUE((*next)->is_first()) << "the lock is free once the first instance is gone";
}

} // namespace
