// crash_probe MODE: a small program linked with the crash-report client that
// fails on purpose, for the tests. The client's address comes from
// CROPLINK_PROBE_DSN so the tests can point it at a local endpoint.
//
//   uncaught   throws an exception nobody catches (client only)
//   segv       writes to an unmapped page (client only)
//   fatal      fails an expectation through desktop::fatal (client only)
//   dump-segv  starts native crash capture, then writes to an unmapped page
//   idle       starts native crash capture and waits to be killed
//
// Started with the dump-server argument, it is its own dump server.
#include "crash_report/fatal.h"
#include "crash_report/reporting.h"
#include "desktop/fatal.h"
#include "testing/identity.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

const std::string release = test_identity::release();

std::string probe_dsn() {
    const char* dsn = std::getenv("CROPLINK_PROBE_DSN");
    return dsn ? dsn : "";
}

} // namespace

// Outside the anonymous namespace so their names reach the stack traces.
[[gnu::noinline]] void throw_from_probe() {
    throw std::runtime_error("probe failure");
}

[[gnu::noinline]] void write_to_unmapped_page() {
    // The lowest page is never mapped; the address is opaque so the write stays.
    volatile std::uintptr_t unmapped = 16;
    *reinterpret_cast<volatile int*>(unmapped) = 1;
}

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "uncaught" || mode == "segv" || mode == "fatal") {
        crash_report::ClientOptions options{crash_report::parse_dsn(probe_dsn()).value(),
                                              release};
        static crash_report::Client client(options);
        crash_report::install_fatal_capture(client);
        if (mode == "uncaught") {
            throw_from_probe();
        }
        if (mode == "fatal") {
            desktop::fatal("Failed to setup app: no window");
        }
        write_to_unmapped_page();
        return 0;
    }

    auto reporting =
        crash_report::start_reporting(probe_dsn(), release, crash_report::process_arguments());
    if (reporting && reporting->link()) {
        std::printf("server %d\n", reporting->link()->server_pid());
        std::fflush(stdout);
    }
    if (mode == "dump-segv") {
        write_to_unmapped_page();
    } else if (mode == "idle") {
        for (;;) {
            pause();
        }
    }
    return 64;
}
