#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <filesystem>

namespace mods {

// modification_stamp
//
// The sub-second part of the file's last-write time, in nanoseconds counted
// in the 100-nanosecond steps the file system keeps (0 to 999,999,900). The
// whole seconds play no part.
support::Result<std::uint32_t> modification_stamp(const std::filesystem::path& path);

} // namespace mods
