/*
 * Turns the calling thread's return addresses into JSON frames, adding module and symbol details
 * where the dynamic linker knows them.
 */
#include "crash_report/stacktrace.h"

#include "crash_report/event_ids.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>

namespace crash_report {

Json current_stacktrace(int skip) {
    void* addresses[128];
    int count = backtrace(addresses, 128);
    Json frames = Json::array();
    // backtrace lists the innermost frame first, so counting down puts the oldest first. Entry 0
    // is this function, hence the extra 1: with count 5 and skip 1, entries 4, 3 and 2 are
    // emitted.
    for (int i = count - 1; i >= skip + 1; --i) {
        Json frame = {
            {"instruction_addr", hex_address(reinterpret_cast<std::uintptr_t>(addresses[i]))}};
        Dl_info info{};
        if (dladdr(addresses[i], &info) != 0) {
            if (info.dli_fname) {
                frame["package"] = info.dli_fname;
                frame["image_addr"] = hex_address(reinterpret_cast<std::uintptr_t>(info.dli_fbase));
            }
            // A module can be known without a matching symbol; the frame then keeps just its
            // addresses and package.
            if (info.dli_sname) {
                frame["function"] = demangle(info.dli_sname);
                frame["symbol_addr"] =
                    hex_address(reinterpret_cast<std::uintptr_t>(info.dli_saddr));
            }
        }
        frames.push_back(std::move(frame));
    }
    return {{"frames", std::move(frames)}};
}

} // namespace crash_report
