/*
 * Byte-exact building blocks of a minidump file. A Header opens the file and points to an array of
 * Directory entries, each giving a stream's type and, through a Location, its place in the file.
 * Stream records lead on to names, stacks and register contexts by further file offsets. Nothing
 * here checks those offsets, so code filling the records must keep them in step with what it
 * writes.
 */
#pragma once

#include <cstdint>

// The records of the minidump (MDMP) file format that our writer emits, laid
// out byte for byte as readers expect them (little-endian, no padding).
namespace crash_report::mdmp {

// Stored little-endian, the low byte 0x4d comes first, so the file opens with the bytes 4d 44 4d
// 50.
inline constexpr std::uint32_t signature = 0x504d444d; // "MDMP"
inline constexpr std::uint32_t version = 0xa793;

// The first five are the format's standard stream numbers; linux_maps is an extension. The list
// streams begin with a 32-bit count, which has no struct here.
enum StreamType : std::uint32_t {
    thread_list = 3,
    module_list = 4,
    memory_list = 5,
    exception = 6,
    system_info = 7,
    linux_maps = 0x47670009,
};

inline constexpr std::uint16_t arch_amd64 = 9;
inline constexpr std::uint32_t platform_linux = 0x8201;
// Code-view record of an ELF image: this signature, then its build id.
inline constexpr std::uint32_t cv_signature_elf = 0x4270454c; // "BpEL"
inline constexpr std::uint32_t context_amd64_full = 0x0010000b;

#pragma pack(push, 1)

// rva is an offset from the start of the file, not an address in the dumped process.
struct Location {
    std::uint32_t data_size;
    std::uint32_t rva;
};

struct Header {
    std::uint32_t signature;
    std::uint32_t version;
    std::uint32_t stream_count;
    std::uint32_t stream_directory_rva;
    std::uint32_t checksum;
    std::uint32_t time_date_stamp;
    std::uint64_t flags;
};

struct Directory {
    std::uint32_t stream_type;
    Location location;
};

// start is an address in the dumped process, while memory says where the copied bytes lie in the
// file.
struct MemoryDescriptor {
    std::uint64_t start;
    Location memory;
};

struct Thread {
    std::uint32_t thread_id;
    std::uint32_t suspend_count;
    std::uint32_t priority_class;
    std::uint32_t priority;
    std::uint64_t teb;
    MemoryDescriptor stack;
    Location context;
};

struct FixedFileInfo {
    std::uint32_t fields[13];
};

// Without the packing, reserved0 would move from offset 92 to 96 and the size would grow from 108
// to 112, shifting later entries of a module array.
struct Module {
    std::uint64_t base;
    std::uint32_t size;
    std::uint32_t checksum;
    std::uint32_t time_date_stamp;
    std::uint32_t name_rva;
    FixedFileInfo version_info;
    Location cv_record;
    Location misc_record;
    std::uint64_t reserved0;
    std::uint64_t reserved1;
};

// parameter_count tells how many of the 15 information slots hold a value.
struct ExceptionRecord {
    std::uint32_t code;
    std::uint32_t flags;
    std::uint64_t record;
    std::uint64_t address;
    std::uint32_t parameter_count;
    std::uint32_t unused_alignment;
    std::uint64_t information[15];
};

struct ExceptionStream {
    std::uint32_t thread_id;
    std::uint32_t alignment;
    ExceptionRecord record;
    Location context;
};

struct SystemInfo {
    std::uint16_t processor_architecture;
    std::uint16_t processor_level;
    std::uint16_t processor_revision;
    std::uint8_t processor_count;
    std::uint8_t product_type;
    std::uint32_t major_version;
    std::uint32_t minor_version;
    std::uint32_t build_number;
    std::uint32_t platform_id;
    std::uint32_t csd_version_rva;
    std::uint16_t suite_mask;
    std::uint16_t reserved;
    std::uint32_t vendor_id[3];
    std::uint32_t version_information;
    std::uint32_t feature_information;
    std::uint32_t amd_extended_features;
};

// context_flags tells a reader which register groups are filled in. rip ends at offset 256, where
// float_save begins; its 512 bytes have the size of the x86-64 FXSAVE area.
struct ContextAmd64 {
    std::uint64_t home[6];
    std::uint32_t context_flags;
    std::uint32_t mx_csr;
    std::uint16_t cs, ds, es, fs, gs, ss;
    std::uint32_t eflags;
    std::uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
    std::uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
    std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    std::uint64_t rip;
    std::uint8_t float_save[512];
    std::uint8_t vector_registers[26 * 16];
    std::uint64_t vector_control;
    std::uint64_t debug_control;
    std::uint64_t last_branch_to_rip;
    std::uint64_t last_branch_from_rip;
    std::uint64_t last_exception_to_rip;
    std::uint64_t last_exception_from_rip;
};

#pragma pack(pop)

static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(MemoryDescriptor) == 16);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(ContextAmd64) == 1232);

} // namespace crash_report::mdmp
