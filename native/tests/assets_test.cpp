/*
 * Compares the embedded web files with the build folder they came from and checks how requests are
 * mapped to them. The tests go from stored data to behaviour: decoding and key order first, then
 * the choice of the file to serve, then media types and script hashes. Small made-up assets and
 * tables stand in where the real build could not show a case, such as damaged data or a missing
 * page. The helpers compute expected values independently, with brotli and libsodium.
 */
#include "appconfig/assets.h"
#include "appconfig/window_icon.h"

#include <brotli/encode.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sodium.h>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Binary mode keeps line endings unchanged, so the comparison is byte for byte on every platform.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string brotli(std::string_view data) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 1, '\0');
    // `size` goes in as the capacity of the buffer and comes back as the number of bytes written,
    // to which the buffer is then cut.
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                      BROTLI_MODE_GENERIC, data.size(),
                                      reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

std::string csp_sha256(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    // The length macro already counts the terminating zero that sodium_bin2base64 writes.
    char base64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64) + "'";
}

// Checks both directions: every file on disk must be found under its key with the same bytes, and
// the equal counts rule out embedded entries that have no file.
TEST(EmbeddedAssets, EveryFileOfTheWebBuildIsEmbeddedAndDecodesToItsBytes) {
    const fs::path root = CROPLINK_WEB_OUT;
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) {
            continue;
        }
        ++files;
        // A file "_app/version.json" below the root gets the key "/_app/version.json";
        // generic_string keeps the slashes forward on Windows too.
        const std::string key = "/" + fs::relative(item.path(), root).generic_string();
        const auto bytes = appconfig::asset_bytes(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(text(*bytes), read_file(item.path())) << key;
    }
    EXPECT_EQ(appconfig::assets().size(), files);
    for (const auto& asset : appconfig::assets()) {
        const auto bytes = appconfig::decode_asset(asset);
        ASSERT_TRUE(bytes) << asset.key;
        EXPECT_EQ(bytes->size(), asset.size) << asset.key;
    }
}

// The recorded size has to match exactly: one byte more or less is refused even though the
// compressed data is intact. The empty file is a valid case, since its compressed form is not
// empty but decodes to 0 bytes.
TEST(EmbeddedAssets, DecodesOnlyDataOfTheRecordedSize) {
    const std::string text_data = "{\"version\":\"1798680024419\"}";
    const std::string packed = brotli(text_data);
    struct Case {
        const char* name;
        std::string compressed;
        std::size_t size;
        bool decodes;
    };
    const Case cases[] = {
        {"exact", packed, text_data.size(), true},
        {"recorded size too small", packed, text_data.size() - 1, false},
        {"recorded size too large", packed, text_data.size() + 1, false},
        {"truncated data", packed.substr(0, packed.size() - 1), text_data.size(), false},
        {"not brotli", "\xff\xff\xff\xff garbage", text_data.size(), false},
        {"empty file", brotli(""), 0, true},
    };
    for (const auto& c : cases) {
        const appconfig::Asset asset{"/x", c.compressed, c.size, "application/json"};
        const auto bytes = appconfig::decode_asset(asset);
        EXPECT_EQ(bytes.has_value(), c.decodes) << c.name;
        if (bytes && c.decodes) {
            // Only the exact and the empty row should decode, so the recorded size is enough to
            // tell which text to expect.
            EXPECT_EQ(text(*bytes), c.size == 0 ? "" : text_data) << c.name;
        }
    }
}

TEST(EmbeddedAssets, KeysAreSortedAndUnknownKeysHaveNoBytes) {
    const auto table = appconfig::assets();
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Strictly less, so a duplicate key fails as well as a wrong order.
        EXPECT_LT(table[i - 1].key, table[i].key);
    }
    // asset_bytes matches keys exactly: a missing leading slash, other letter case or a trailing
    // slash finds nothing. Serving is more lenient and answers the empty request with the page.
    for (const char* key : {"/nope.js", "index.html", "/INDEX.HTML", "/index.html/", ""}) {
        EXPECT_FALSE(appconfig::asset_bytes(key)) << key;
    }
}

// Unknown requests get the page instead of a failure, even "/no/such/file.js", which is then
// served as text/html. That lets a route such as "/teams/abc" load the front end.
TEST(EmbeddedAssets, ServesTheRequestedFileOrThePage) {
    struct Case {
        const char* request;
        const char* served;
        const char* media_type;
    };
    const Case cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/index", "/index.html", "text/html"},
        {"/favicon.png", "/favicon.png", "image/png"},
        {"/logo.webp", "/logo.webp", "image/webp"},
        {"/kofi_symbol.png", "/kofi_symbol.png", "image/png"},
        {"/_app/version.json", "/_app/version.json", "application/json"},
        {"/_app/version.json/", "/_app/version.json", "application/json"},
        {"/no/such/file.js", "/index.html", "text/html"},
        {"/teams/abc", "/index.html", "text/html"},
    };
    for (const auto& c : cases) {
        const auto served = appconfig::serve_asset(c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->asset->key, c.served) << c.request;
        EXPECT_EQ(served->asset->media_type, c.media_type) << c.request;
        // Compares with the bytes stored under the expected key, so a right key with wrong content
        // also fails.
        EXPECT_EQ(served->bytes, appconfig::asset_bytes(c.served).value()) << c.request;
    }
}

TEST(EmbeddedAssets, ServingRuleTriesHtmlThenIndexThenThePage) {
    // A fixture table: the serving rule only looks at keys.
    const appconfig::Asset table[] = {
        {"/about.html", {}, 0, "text/html"},      {"/about/index.html", {}, 0, "text/html"},
        {"/docs/index.html", {}, 0, "text/html"}, {"/docs/intro", {}, 0, "text/plain"},
        {"/index.html", {}, 0, "text/html"},
    };
    struct Case {
        const char* request;
        const char* served;
    };
    const Case cases[] = {
        {"/about", "/about.html"},      {"/about/", "/about.html"},
        {"/docs", "/docs/index.html"},  {"/docs/", "/docs/index.html"},
        {"/docs/intro", "/docs/intro"}, {"/docs/intro/", "/docs/intro"},
        {"/docs/other", "/index.html"}, {"/", "/index.html"},
    };
    // The closing slash is dropped first. "/about/" then finds "/about.html" before
    // "/about/index.html" is tried; "/docs" has no ".html" entry and falls to "/docs/index.html";
    // "/docs/other" matches neither form and ends at "/index.html".
    for (const auto& c : cases) {
        const appconfig::Asset* asset = appconfig::pick_served_asset(table, c.request);
        ASSERT_NE(asset, nullptr) << c.request;
        EXPECT_EQ(asset->key, c.served) << c.request;
    }
    // The first two entries do not include "/index.html", so there is no page to fall back on and
    // the answer is null.
    EXPECT_EQ(appconfig::pick_served_asset(std::span(table, 2), "/missing"), nullptr);
}

TEST(EmbeddedAssets, PageFrameworkFilesAndMediaTypes) {
    const std::string page = text(appconfig::asset_bytes("/index.html").value());
    EXPECT_NE(page.find("<title>Croplink 25</title>"), std::string::npos);

    const std::string version = text(appconfig::asset_bytes("/_app/version.json").value());
    // Only the frame around the version is checked, so the test does not depend on the value of a
    // particular build.
    EXPECT_TRUE(version.starts_with("{\"version\":\"")) << version;
    EXPECT_TRUE(version.ends_with("\"}")) << version;

    for (const auto& asset : appconfig::assets()) {
        if (asset.key.ends_with(".js")) {
            EXPECT_EQ(asset.media_type, "text/javascript") << asset.key;
        } else if (asset.key.ends_with(".css")) {
            EXPECT_EQ(asset.media_type, "text/css") << asset.key;
        }
    }
}

TEST(EmbeddedAssets, ScriptHashesAreTheDigestsOfTheScriptsInKeyOrder) {
    // sodium_init answers 0 the first time and 1 when the library is already set up; only a
    // negative value is a failure.
    ASSERT_GE(sodium_init(), 0);
    std::vector<std::string> expected;
    for (const auto& asset : appconfig::assets()) {
        if (asset.key.ends_with(".js")) {
            // The digest is taken over the decoded script, because a browser hashes the text it
            // runs, not the compressed form.
            expected.push_back(csp_sha256(appconfig::decode_asset(asset).value()));
        }
    }
    // Without this, a build with no scripts would pass with two empty lists.
    ASSERT_FALSE(expected.empty());
    const auto hashes = appconfig::script_hashes();
    ASSERT_EQ(hashes.size(), expected.size());
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        EXPECT_EQ(hashes[i].kind, "script");
        EXPECT_EQ(hashes[i].value, expected[i]);
        // 32 digest bytes make 44 base64 characters; with the 8 of "'sha256-" and the closing
        // quote that is 53.
        EXPECT_EQ(hashes[i].value.size(), 53u);
    }
}

TEST(WindowIcon, Is32By32Rgba) {
    const auto icon = appconfig::window_icon();
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    // 32 * 32 pixels of 4 bytes each give 4096. Stopping here on a mismatch keeps the indexes
    // below in range.
    ASSERT_EQ(icon.rgba.size(), 4096u);
    EXPECT_EQ(icon.rgba[3], 0) << "the corner is transparent";
    // Alpha is the fourth byte of a pixel: row 16, column 16 is pixel 528, so its alpha is at
    // index 528 * 4 + 3 = 2115.
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255) << "the middle is opaque";
}

} // namespace
