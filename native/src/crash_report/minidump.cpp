/*
 * Writes a minidump of another process from a snapshot of its threads, mappings and memory. The
 * whole file is built in one memory buffer, where records refer to each other by offset; the
 * header and stream directory are reserved first and filled in at the end. Data that a record
 * points to is appended before the record itself, so its offset is already known. Nothing reaches
 * the disk until every stream is complete, and the crashed thread's registers come from the crash
 * message instead of the snapshot.
 */
#include "crash_report/minidump.h"

#include "crash_report/elf_build_id.h"
#include "crash_report/minidump_format.h"
#include "crash_report/process_snapshot.h"

#include <algorithm>
#include <array>
#include <cpuid.h>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fstream>
#include <sys/utsname.h>
#include <thread>

namespace crash_report {
namespace {

// Stack bytes kept per thread, from just below its stack pointer upwards.
constexpr std::size_t stack_bytes = 128 * 1024;
// The area below the stack pointer that leaf functions may use.
constexpr std::uint64_t red_zone = 128;

// The file being laid out: records are appended and their places patched.
class DumpBuffer {
  public:
    // Pads to a multiple of 8 before writing and returns where the record starts: with 33 bytes in
    // the buffer, the record goes to offset 40. That offset is the value stored in other records.
    std::uint32_t append(const void* data, std::size_t size) {
        while (bytes_.size() % 8 != 0) {
            bytes_.push_back('\0');
        }
        auto at = static_cast<std::uint32_t>(bytes_.size());
        bytes_.append(static_cast<const char*>(data), size);
        return at;
    }
    template <typename T> std::uint32_t append(const T& record) {
        return append(&record, sizeof record);
    }
    // Overwrites bytes that were appended earlier; the record must lie wholly inside the buffer,
    // because nothing is extended here.
    template <typename T> void patch(std::uint32_t at, const T& record) {
        std::memcpy(bytes_.data() + at, &record, sizeof record);
    }
    // A string record: its length in bytes, then UTF-16 text.
    std::uint32_t append_string(const std::string& text) {
        std::u16string wide;
        for (unsigned char c : text) {
            wide.push_back(c); // paths and kernel names: one unit per byte is enough
        }
        // The length leaves out the terminating null, which is still written: "abc" stores 6,
        // followed by 8 bytes of text.
        std::uint32_t length = static_cast<std::uint32_t>(wide.size() * 2);
        std::uint32_t at = append(length);
        // Appended directly to the bytes, since append() would put padding between the length and
        // the text.
        bytes_.append(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2);
        return at;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

mdmp::ContextAmd64 context_of(const user_regs_struct& r, const user_fpregs_struct& fp) {
    mdmp::ContextAmd64 c{};
    c.context_flags = mdmp::context_amd64_full;
    c.mx_csr = fp.mxcsr;
    c.cs = static_cast<std::uint16_t>(r.cs);
    c.ds = static_cast<std::uint16_t>(r.ds);
    c.es = static_cast<std::uint16_t>(r.es);
    c.fs = static_cast<std::uint16_t>(r.fs);
    c.gs = static_cast<std::uint16_t>(r.gs);
    c.ss = static_cast<std::uint16_t>(r.ss);
    c.eflags = static_cast<std::uint32_t>(r.eflags);
    c.rax = r.rax;
    c.rcx = r.rcx;
    c.rdx = r.rdx;
    c.rbx = r.rbx;
    c.rsp = r.rsp;
    c.rbp = r.rbp;
    c.rsi = r.rsi;
    c.rdi = r.rdi;
    c.r8 = r.r8;
    c.r9 = r.r9;
    c.r10 = r.r10;
    c.r11 = r.r11;
    c.r12 = r.r12;
    c.r13 = r.r13;
    c.r14 = r.r14;
    c.r15 = r.r15;
    c.rip = r.rip;
    static_assert(sizeof fp == sizeof c.float_save);
    // The floating-point state is copied as one block, which the assertion above allows by tying
    // both sizes together.
    std::memcpy(c.float_save, &fp, sizeof fp);
    return c;
}

mdmp::SystemInfo system_info(DumpBuffer& out) {
    mdmp::SystemInfo info{};
    info.processor_architecture = mdmp::arch_amd64;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        // The vendor name is spread over ebx, edx and ecx in that order.
        info.vendor_id[0] = ebx;
        info.vendor_id[1] = edx;
        info.vendor_id[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        // Family and model each have an extension field. For eax 0x906EA, family is 6, model 0xE
        // is extended by 0x90 to 0x9E and the stepping is 0xA, giving level 6 and revision 0x9E0A.
        unsigned family = (eax >> 8) & 0xF;
        unsigned model = (eax >> 4) & 0xF;
        if (family == 0xF) {
            family += (eax >> 20) & 0xFF;
        }
        if (family >= 6) {
            model += ((eax >> 16) & 0xF) << 4;
        }
        info.processor_level = static_cast<std::uint16_t>(family);
        info.processor_revision = static_cast<std::uint16_t>((model << 8) | (eax & 0xF));
        info.version_information = eax;
        info.feature_information = edx;
    }
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) {
        info.amd_extended_features = edx;
    }
    info.processor_count =
        static_cast<std::uint8_t>(std::min(255u, std::thread::hardware_concurrency()));
    info.platform_id = mdmp::platform_linux;
    utsname u{};
    uname(&u);
    // Parsing stops at the first text that does not fit, so "6.8.0-45-generic" gives 6, 8 and 0.
    // Parts not found stay 0.
    std::sscanf(u.release, "%u.%u.%u", &info.major_version, &info.minor_version,
                &info.build_number);
    // This string enters the buffer before the caller appends the record that points to it.
    info.csd_version_rva = out.append_string(std::string(u.sysname) + " " + u.release + " " +
                                             u.version + " " + u.machine);
    return info;
}

// The build id of an ELF file on disk, read from its note segments.
std::vector<std::uint8_t> file_build_id(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        return {};
    }
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr ph{};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof ph));
        if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) {
            return {};
        }
        // Note segments above 64 KiB are passed over, which bounds the allocation for a damaged or
        // odd file.
        if (ph.p_type != PT_NOTE || ph.p_filesz > 1 << 16) {
            continue;
        }
        std::vector<std::uint8_t> notes(ph.p_filesz);
        in.seekg(static_cast<std::streamoff>(ph.p_offset));
        if (in.read(reinterpret_cast<char*>(notes.data()),
                    static_cast<std::streamsize>(notes.size()))) {
            if (auto id = build_id_from_notes(notes.data(), notes.size()); !id.empty()) {
                return id;
            }
        }
    }
    return {};
}

// One module per mapped file: from its mapping at offset 0 to the end of the
// last mapping of the same file.
std::vector<mdmp::Module> modules(const std::vector<Mapping>& mappings, DumpBuffer& out) {
    std::vector<mdmp::Module> list;
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        const auto& first = mappings[i];
        // Leaves out anonymous memory and named regions such as [stack], whose names do not start
        // with a slash.
        if (first.offset != 0 || first.path.empty() || first.path.front() != '/') {
            continue;
        }
        std::uint64_t end = first.end;
        // Relies on a file's mappings standing next to each other in the list. Mappings
        // 0x1000-0x2000 and 0x2000-0x5000 of one file give base 0x1000 and size 0x4000.
        for (std::size_t k = i + 1; k < mappings.size() && mappings[k].path == first.path; ++k) {
            end = mappings[k].end;
        }
        mdmp::Module module{};
        module.base = first.start;
        module.size = static_cast<std::uint32_t>(end - first.start);
        module.name_rva = out.append_string(first.path);
        auto id = file_build_id(first.path);
        // The record is a 4-byte signature followed by the raw build id; a file without an id
        // leaves only the signature.
        std::string cv(4, '\0');
        std::memcpy(cv.data(), &mdmp::cv_signature_elf, 4);
        cv.append(id.begin(), id.end());
        module.cv_record = {static_cast<std::uint32_t>(cv.size()),
                            out.append(cv.data(), cv.size())};
        list.push_back(module);
    }
    return list;
}

const Mapping* mapping_at(const std::vector<Mapping>& mappings, std::uint64_t address) {
    for (const auto& m : mappings) {
        // The end address is exclusive, as it already belongs to whatever is mapped next.
        if (address >= m.start && address < m.end) {
            return &m;
        }
    }
    return nullptr;
}

// Copies the records byte for byte, so T must be a plain struct in its file layout. An empty
// vector yields just a count of 0.
template <typename T> std::uint32_t append_list(DumpBuffer& out, const std::vector<T>& records) {
    // The count and the records back to back, with no padding between them.
    auto count = static_cast<std::uint32_t>(records.size());
    std::string list(reinterpret_cast<const char*>(&count), sizeof count);
    list.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
    return out.append(list.data(), list.size());
}

} // namespace

Result<void> write_minidump(pid_t pid, const CrashContext& crash,
                            const std::filesystem::path& file) {
    auto snapshot = ProcessSnapshot::take(pid);
    if (!snapshot) {
        return fail(snapshot.error());
    }

    DumpBuffer out;
    // Must equal the number of add_stream calls below, because the directory is reserved at this
    // size and later patched entry by entry.
    constexpr std::uint32_t stream_count = 6;
    // Being first in the empty buffer puts the header at offset 0, where the final patch expects
    // it.
    out.append(mdmp::Header{});
    std::uint32_t directory_at = out.append(std::array<mdmp::Directory, stream_count>{});
    std::vector<mdmp::Directory> directory;
    // The size is measured from the given offset to the current end of the buffer. Each call must
    // therefore follow directly after its stream's record is appended; anything appended in
    // between would be counted as part of the stream.
    auto add_stream = [&](std::uint32_t type, std::uint32_t at) {
        directory.push_back({type, {static_cast<std::uint32_t>(out.bytes().size()) - at, at}});
    };

    auto info = system_info(out);
    std::uint32_t at = out.append(info);
    add_stream(mdmp::system_info, at);

    std::vector<mdmp::Thread> threads;
    std::vector<mdmp::MemoryDescriptor> memory;
    mdmp::Location crash_context{};
    for (const auto& state : snapshot->threads()) {
        bool crashed = state.tid == crash.tid;
        const user_regs_struct& regs = crashed ? crash.regs : state.regs;
        // Falls back to the snapshot's floating-point state when the signal frame carried none.
        const user_fpregs_struct& fpregs =
            crashed && crash.has_fpregs ? crash.fpregs : state.fpregs;
        auto context = context_of(regs, fpregs);
        mdmp::Thread thread{};
        thread.thread_id = static_cast<std::uint32_t>(state.tid);
        thread.teb = regs.fs_base;
        thread.context = {sizeof context, out.append(context)};
        if (crashed) {
            // The exception stream reuses this location, so the context is stored once.
            crash_context = thread.context;
        }
        // Starts below the red zone and rounds down to 16 bytes: rsp 0x7ffc1238 gives 0x7ffc11b8,
        // then 0x7ffc11b0.
        std::uint64_t low = (regs.rsp - red_zone) & ~std::uint64_t{15};
        // A stack pointer outside every mapping leaves the thread listed with its registers but no
        // stack memory.
        if (const Mapping* stack = mapping_at(snapshot->mappings(), regs.rsp)) {
            // Keeps the range inside the mapping at both ends, as the red zone may reach below its
            // start.
            low = std::max(low, stack->start);
            auto bytes =
                snapshot->read(low, std::min<std::uint64_t>(stack_bytes, stack->end - low));
            thread.stack = {
                low,
                {static_cast<std::uint32_t>(bytes.size()), out.append(bytes.data(), bytes.size())}};
            // The memory list refers to the same bytes as the thread, so the stack is not stored
            // twice.
            memory.push_back(thread.stack);
        }
        threads.push_back(thread);
    }
    // Offset 0 belongs to the header, so a context can never be there and 0 means that no thread
    // matched.
    if (crash_context.rva == 0) {
        return fail("the crashed thread " + std::to_string(crash.tid) + " is not in process " +
                    std::to_string(pid));
    }
    at = append_list(out, threads);
    add_stream(mdmp::thread_list, at);

    // Names and build id records are appended during this call, ahead of the list that refers to
    // them.
    auto module_list = modules(snapshot->mappings(), out);
    at = append_list(out, module_list);
    add_stream(mdmp::module_list, at);

    at = append_list(out, memory);
    add_stream(mdmp::memory_list, at);

    mdmp::ExceptionStream exception{};
    exception.thread_id = static_cast<std::uint32_t>(crash.tid);
    // The signal number serves as the exception code and si_code as its flags.
    exception.record.code = static_cast<std::uint32_t>(crash.signal);
    exception.record.flags = static_cast<std::uint32_t>(crash.code);
    exception.record.address = crash.address;
    exception.context = crash_context;
    at = out.append(exception);
    add_stream(mdmp::exception, at);

    const auto& maps = snapshot->maps_text();
    at = out.append(maps.data(), maps.size());
    add_stream(mdmp::linux_maps, at);

    mdmp::Header header{mdmp::signature,
                        mdmp::version,
                        stream_count,
                        directory_at,
                        0,
                        static_cast<std::uint32_t>(std::time(nullptr)),
                        0};
    // The directory's place and all stream locations are known now, so the reserved areas can be
    // filled.
    out.patch(0, header);
    for (std::uint32_t i = 0; i < stream_count; ++i) {
        out.patch(directory_at + i * sizeof(mdmp::Directory), directory[i]);
    }

    std::error_code ec;
    // The error is ignored here because a missing folder makes the write below fail and be
    // reported.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream dump(file, std::ios::binary | std::ios::trunc);
    dump.write(out.bytes().data(), static_cast<std::streamsize>(out.bytes().size()));
    // Flushing pushes out buffered data, so a failed open, write or flush is all caught by this
    // one test before success is returned.
    if (!dump.flush()) {
        return fail("cannot write the minidump " + file.string());
    }
    return {};
}

} // namespace crash_report
