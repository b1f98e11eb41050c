// The savegame reader over careerSavegame.xml and farms.xml as a team mate's
// upload could hold them: both readers on the same bytes, then the JSON the
// front end would get.
#include "savegame_structs/career_savegame.h"
#include "savegame_structs/farms.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

savegame_structs::FileHandle memory_file(std::vector<char>& bytes) {
    return savegame_structs::FileHandle(fmemopen(bytes.data(), bytes.size(), "rb"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0; // fmemopen refuses an empty buffer
    }
    std::vector<char> bytes(data, data + size);
    if (auto file = memory_file(bytes)) {
        if (auto career = savegame_structs::read_career_savegame(std::move(file))) {
            (void)savegame_structs::career_savegame_to_json(std::move(*career)).dump();
        }
    }
    if (auto file = memory_file(bytes)) {
        if (auto farms = savegame_structs::read_farms_xml(std::move(file))) {
            (void)farms->farm.size();
        }
    }
    return 0;
}
