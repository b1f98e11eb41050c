#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <filesystem>

namespace mods {

// ModificationStamps
//
// The modification stamps of the files in one folder: the sub-second part of
// each file's last-write time, in nanoseconds counted in the 100-nanosecond
// steps the file system keeps (0 to 999,999,900); the whole seconds play no
// part. Where the system allows (POSIX) the folder is held open and each file
// looked up by its name in it, which spares walking the folder's whole path
// again for each of thousands of archives.
class ModificationStamps {
  public:
    explicit ModificationStamps(std::filesystem::path folder);
    ~ModificationStamps();
    ModificationStamps(const ModificationStamps&) = delete;
    ModificationStamps& operator=(const ModificationStamps&) = delete;

    // of
    //
    // The stamp of the file called `name` in the folder, links followed; the
    // system's error text when it cannot be read.
    support::Result<std::uint32_t> of(const std::filesystem::path& name) const;

  private:
    std::filesystem::path folder_;
    int descriptor_ = -1; // the open folder, or -1 to go by path
};

} // namespace mods
