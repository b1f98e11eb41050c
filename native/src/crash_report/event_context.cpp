/*
 * Gathers facts about the machine and this process as JSON for events. System data comes from
 * uname, sysconf and /proc/cpuinfo, while the module list is built by a callback that the dynamic
 * loader runs once per loaded image. The build ids in that list come from the notes already mapped
 * in memory, so no image file is opened.
 */
#include "crash_report/event_context.h"

#include "crash_report/elf_build_id.h"
#include "crash_report/event_ids.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace crash_report {
namespace {

std::string cpu_description() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // The file repeats this line for each processor; the first one is enough.
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            return colon == std::string::npos ? ""
                                              : line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return {};
}

int add_image(dl_phdr_info* info, size_t, void* images) {
    // Starting with low above high lets an image without loadable segments be recognised below.
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    std::vector<std::uint8_t> build_id;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD) {
            low = std::min<std::uintptr_t>(low, ph.p_vaddr);
            // Segments at 0x0 with size 0x1000 and at 0x2000 with size 0x500 give low 0 and high
            // 0x2500, gaps included.
            high = std::max<std::uintptr_t>(high, ph.p_vaddr + ph.p_memsz);
        } else if (ph.p_type == PT_NOTE && build_id.empty()) {
            build_id = build_id_from_notes(
                reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr), ph.p_memsz);
        }
    }
    if (low > high) {
        // Zero tells dl_iterate_phdr to go on with the next image; another value would end the
        // walk.
        return 0;
    }
    std::string name = info->dlpi_name ? info->dlpi_name : "";
    // The loader reports the main program with an empty name, so its path is read from /proc. If
    // that fails, the name stays empty and the image is skipped.
    if (name.empty()) {
        std::error_code ec;
        name = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    }
    // The vdso is provided by the kernel and has no file on disk.
    if (name.empty() || name.rfind("linux-vdso", 0) == 0) {
        return 0;
    }
    Json image = {{"type", "elf"},
                  {"code_file", name},
                  {"image_addr", hex_address(info->dlpi_addr + low)},
                  {"image_size", high - low}};
    if (!build_id.empty()) {
        image["code_id"] = hex_text(build_id);
        image["debug_id"] = debug_id(build_id);
    }
    static_cast<Json*>(images)->push_back(std::move(image));
    return 0;
}

} // namespace

Json os_context() {
    utsname u{};
    uname(&u);
    return {{"name", "Linux"},
            {"version", u.release},
            {"kernel_version", u.release},
            {"build", u.version}};
}

Json device_context() {
    utsname u{};
    uname(&u);
    // Both factors are widened before multiplying, so the byte count is computed in 64 bits.
    Json device = {{"arch", u.machine},
                   {"processor_count", std::thread::hardware_concurrency()},
                   {"memory_size", static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                                       static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE))}};
    if (auto cpu = cpu_description(); !cpu.empty()) {
        device["cpu_description"] = cpu;
    }
    return device;
}

Json loaded_modules() {
    Json images = Json::array();
    dl_iterate_phdr(add_image, &images);
    return images;
}

} // namespace crash_report
