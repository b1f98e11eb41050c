#include "crash_report/fatal.h"

#include "crash_report/stacktrace.h"

#include <atomic>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace crash_report {
namespace {

struct CrashSignal {
    int number;
    const char* name;
    const char* text;
};

constexpr CrashSignal crash_signals[] = {
    {SIGSEGV, "SIGSEGV", "Segmentation fault"},
    {SIGBUS, "SIGBUS", "Bus error"},
    {SIGFPE, "SIGFPE", "Arithmetic exception"},
    {SIGILL, "SIGILL", "Illegal instruction"},
    {SIGABRT, "SIGABRT", "Aborted"},
    {SIGTRAP, "SIGTRAP", "Trace trap"},
    {SIGSYS, "SIGSYS", "Bad system call"},
};

// How long a crashing process may spend reporting before its own alarm ends it.
constexpr unsigned report_budget_seconds = 10;

std::atomic<Client*> active_client{nullptr};
std::atomic<DumpRequest> dump_request{nullptr};
// The thread that is reporting the process's fatal error, 0 while none is.
std::atomic<long> reporting_thread{0};
std::terminate_handler previous_terminate = nullptr;
std::vector<char> alternate_stack;

long this_thread_id() {
    return syscall(SYS_gettid);
}

// True for the first fatal error of the process; a second one on another
// thread waits for the first report to finish (the process ends then).
bool claim_report() {
    long none = 0;
    long self = this_thread_id();
    if (reporting_thread.compare_exchange_strong(none, self)) {
        return true;
    }
    if (none != self) {
        for (unsigned i = 0; i < report_budget_seconds * 10; ++i) {
            usleep(100'000);
        }
    }
    return false;
}

[[noreturn]] void on_terminate() {
    if (claim_report()) {
        if (Client* client = active_client.load()) {
            alarm(report_budget_seconds);
            client->capture_fatal(describe_exception(std::current_exception()), "terminate",
                                  current_stacktrace(1), true);
        }
    }
    std::abort();
}

void on_crash_signal(int number, siginfo_t* info, void* context) {
    if (claim_report()) {
        alarm(report_budget_seconds);
        Client* client = active_client.load();
        DumpRequest request = dump_request.load();
        if (request != nullptr && request(number, info, context)) {
            if (client != nullptr) {
                client->end_session_crashed();
            }
        } else if (client != nullptr) {
            ExceptionInfo error{"signal", "unknown signal"};
            for (const auto& s : crash_signals) {
                if (s.number == number) {
                    error = {s.name, s.text};
                }
            }
            client->capture_fatal(error, "signalhandler", current_stacktrace(1), true);
        }
    }
    // Let the default action end the process: a fault repeats on return, a
    // raised signal is delivered once the handler is left.
    signal(number, SIG_DFL);
    raise(number);
}

void on_unexpected_failure(const ExceptionInfo& error, std::string_view mechanism,
                           bool ends_process) {
    if (ends_process && !claim_report()) {
        return;
    }
    if (Client* client = active_client.load()) {
        if (ends_process) {
            alarm(report_budget_seconds);
        }
        client->capture_fatal(error, mechanism, current_stacktrace(2), ends_process);
    }
}

void on_message(MessageLevel level, std::string_view text) {
    if (Client* client = active_client.load()) {
        client->capture_message(level, text);
    }
}

} // namespace

void install_fatal_capture(Client& client) {
    active_client = &client;
    set_message_sink(on_message);
    set_exception_sink(on_unexpected_failure);
    previous_terminate = std::set_terminate(on_terminate);

    // Stack overflows need a stack of their own to be reported from.
    alternate_stack.resize(std::max<std::size_t>(SIGSTKSZ, 64 * 1024));
    stack_t stack{};
    stack.ss_sp = alternate_stack.data();
    stack.ss_size = alternate_stack.size();
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = on_crash_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const auto& s : crash_signals) {
        sigaction(s.number, &action, nullptr);
    }
}

void remove_fatal_capture() {
    for (const auto& s : crash_signals) {
        signal(s.number, SIG_DFL);
    }
    std::set_terminate(previous_terminate);
    set_exception_sink(nullptr);
    set_message_sink(nullptr);
    active_client = nullptr;
}

void set_dump_request(DumpRequest request) {
    dump_request = request;
}

} // namespace crash_report
