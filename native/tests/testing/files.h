#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

// Small file helpers for tests that build folders and archives.
namespace test_files {

using Bytes = std::vector<std::uint8_t>;

// random_bytes
//
// `n` bytes that do not compress, the same for the same seed.
inline Bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(gen());
    }
    return out;
}

// map_like_bytes
//
// `n` bytes shaped like a savegame's map files: noise, then structure that
// compresses well; the same for the same seed.
inline Bytes map_like_bytes(std::size_t n, unsigned seed) {
    Bytes out = random_bytes(n / 2, seed);
    for (std::size_t i = out.size(); i < n; ++i) {
        out.push_back(static_cast<std::uint8_t>(i * 7 + (i >> 9)));
    }
    return out;
}

inline Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// write_file
//
// Writes `bytes` to `path`, creating the folders above it.
inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Tree
//
// Every regular file below a folder by its "/"-separated relative name, in
// UTF-8.
using Tree = std::map<std::string, Bytes>;

// The names are UTF-8, also where the narrow encoding of paths is another.
inline std::filesystem::path utf8_name(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline void write_tree(const std::filesystem::path& root, const Tree& tree) {
    for (const auto& [name, bytes] : tree) {
        write_file(root / utf8_name(name), bytes);
    }
}

inline Tree read_tree(const std::filesystem::path& root) {
    Tree tree;
    if (!std::filesystem::exists(root)) {
        return tree;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            auto name = entry.path().lexically_relative(root).generic_u8string();
            tree[std::string(name.begin(), name.end())] = read_file(entry.path());
        }
    }
    return tree;
}

// sample_savegame
//
// A small savegame-like tree: XML, a large compressible file, incompressible
// bytes under a non-ASCII name, an empty file two folders down.
inline Tree sample_savegame() {
    return {
        {"careerSavegame.xml", text_bytes("<careerSavegame revision=\"2\"/>")},
        {"farms.xml", text_bytes(std::string(200000, 'x'))},
        {"vehicles/\xC3\xA4.bin", random_bytes(70000, 9)},
        {"vehicles/deeper/empty.xml", {}},
    };
}

} // namespace test_files
