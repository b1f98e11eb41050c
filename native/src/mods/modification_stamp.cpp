#include "mods/modification_stamp.h"

#include <chrono>

namespace mods {

support::Result<std::uint32_t> modification_stamp(const std::filesystem::path& path) {
    std::error_code ec;
    auto written = std::filesystem::last_write_time(path, ec);
    if (ec) {
        return support::fail(ec.message());
    }
    // the clock's epoch lies a whole number of seconds from any other, so the
    // sub-second part does not depend on it
    auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    constexpr std::int64_t second = 1'000'000'000;
    auto sub_second = ((ns % second) + second) % second;
    return static_cast<std::uint32_t>(sub_second / 100 * 100);
}

} // namespace mods
