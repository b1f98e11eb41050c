// croplink-embed-assets WEB_BUILD_DIR OUTPUT.cpp
//
// Walks the web build output and writes a C++ source with one entry per file:
// its key ("/" + relative path), its bytes brotli-compressed, its decoded size
// and media type, sorted by key; plus the CSP hashes of the scripts in key order.
// Each file's bytes become one string literal so the output compiles quickly.
#include <algorithm>
#include <array>
#include <brotli/encode.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sodium.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string key;
    std::string data;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The media type from the file name, or from the first bytes when the name says nothing.
std::string_view media_type(std::string_view key, std::string_view data) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> by_suffix{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".png", "image/png"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
    }};
    for (const auto& [suffix, type] : by_suffix) {
        if (ends_with(key, suffix)) {
            return type;
        }
    }
    if (starts_with(data, "\x89PNG\r\n\x1a\n")) {
        return "image/png";
    }
    if (starts_with(data, "RIFF") && data.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    if (starts_with(data, "<!doctype html") || starts_with(data, "<!DOCTYPE html")) {
        return "text/html";
    }
    return "application/octet-stream";
}

std::string compress(const std::string& data) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string csp_sha256(const std::string& data) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(data.data()),
                       data.size());
    std::array<char,
               sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)>
        base64{};
    sodium_bin2base64(base64.data(), base64.size(), digest.data(), digest.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64.data()) + "'";
}

// A C++ string literal of any bytes: every byte as a hex escape, wrapped every 32 bytes.
void write_literal(std::ostream& out, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    out << '"';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 32 == 0) {
            out << "\"\n    \"";
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out << "\\x" << hex[byte >> 4] << hex[byte & 15];
    }
    out << '"';
}

// The same text as a literal; keys and hashes are plain ASCII without quotes.
std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::vector<Entry> collect(const fs::path& root) {
    std::vector<Entry> entries;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) {
            continue;
        }
        const std::string key = "/" + fs::relative(item.path(), root).generic_string();
        if (key.find_first_of("\"\\") != std::string::npos) {
            throw std::runtime_error("asset name cannot be embedded: " + key);
        }
        entries.push_back({key, read_file(item.path())});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

void write_source(std::ostream& out, const std::vector<Entry>& entries) {
    out << "// Generated by croplink-embed-assets from the web build output. Do not edit.\n"
        << "#include \"asset_table.h\"\n\nnamespace appconfig::detail {\nnamespace {\n\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out << "// " << entries[i].key << "\nconstexpr char data_" << i << "[] = ";
        write_literal(out, compress(entries[i].data));
        out << ";\n\n";
    }
    out << "} // namespace\n\nconst Asset embedded_assets[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        out << "    {" << quoted(e.key) << ", {data_" << i << ", sizeof data_" << i << " - 1}, "
            << e.data.size() << ", " << quoted(media_type(e.key, e.data)) << "},\n";
    }
    out << "};\nconst std::size_t embedded_asset_count = " << entries.size() << ";\n\n";
    out << "const CspHash embedded_script_hashes[] = {\n";
    std::size_t scripts = 0;
    for (const auto& e : entries) {
        if (ends_with(e.key, ".js")) {
            out << "    {\"script\", " << quoted(csp_sha256(e.data)) << "},\n";
            ++scripts;
        }
    }
    if (scripts == 0) {
        out << "    {\"\", \"\"},\n"; // an array may not be empty; the count says none
    }
    out << "};\nconst std::size_t embedded_script_hash_count = " << scripts << ";\n\n"
        << "} // namespace appconfig::detail\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: croplink-embed-assets WEB_BUILD_DIR OUTPUT.cpp\n";
        return 2;
    }
    try {
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not start");
        }
        const fs::path root = argv[1];
        const auto entries = collect(root);
        if (std::none_of(entries.begin(), entries.end(),
                         [](const Entry& e) { return e.key == "/index.html"; })) {
            throw std::runtime_error("no index.html in " + root.string());
        }
        std::ostringstream source;
        write_source(source, entries);
        // Written to a temporary name first so a failed run leaves no half file behind.
        const fs::path output = argv[2];
        const fs::path partial = output.string() + ".partial";
        std::ofstream(partial, std::ios::binary) << source.str();
        fs::rename(partial, output);
    } catch (const std::exception& error) {
        std::cerr << "croplink-embed-assets: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
