// The ZIP reader over a downloaded savegame or mod archive: open, every name
// made a path, every entry decompressed (within a budget, as the reader may
// legitimately produce up to what the entries claim).
#include "support/zip/zip.h"

#include <cstdint>
#include <span>

namespace {

constexpr std::uint64_t budget = 32u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto archive = support::zip::Archive::open_memory(std::span(data, size));
    if (!archive) {
        return 0;
    }
    auto other = archive->another_reader();
    std::uint64_t produced = 0;
    auto sink = [&](std::span<const std::uint8_t> piece) -> support::zip::Result<void> {
        produced += piece.size();
        if (produced > budget) {
            return support::zip::Error{support::zip::ErrorKind::TooLarge, "over the budget"};
        }
        return {};
    };
    for (std::size_t i = 0; i < archive->entries().size() && produced <= budget; ++i) {
        (void)support::zip::enclosed_name(archive->entries()[i].name);
        (void)archive->check(i);
        (void)(i % 2 == 0 || !other ? *archive : *other).read_to(i, sink);
    }
    return 0;
}
