// Shows that the readers of outside input take time linear in their input:
// each reader runs on an input of n and of 4n units of the same shape, and
// the ratio of the two times is printed (about 4 when linear, 16 when
// quadratic). Hostile shapes: many attributes, many names, many keys, one
// huge token, many archive entries.
#include "config/config.h"
#include "dispatch/call_args.h"
#include "savegame_structs/career_savegame.h"
#include "support/xml/to_json.h"
#include "support/zip/zip.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The best of three runs, in seconds.
double seconds(const std::function<void()>& run) {
    // Starts above any expected run, so the first measurement replaces it. The smallest of the
    // three is kept because other load on the machine can only add time.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

struct Shape {
    const char* what;
    // The smaller size; main also runs 4 * n. The unit belongs to the shape: elements, keys or
    // entries for most, MiB for the huge attribute.
    std::size_t n;
    std::function<std::string(std::size_t)> make; // the input of n units
    std::function<void(const std::string&)> read; // reads it
};

std::string attributes(std::size_t n) {
    std::string xml = "<modDesc><title";
    // The number makes each name distinct, as XML forbids repeating an attribute within one
    // element. With n = 2 the element is <title a0="v" a1="v"/>.
    for (std::size_t i = 0; i < n; ++i) {
        xml += " a" + std::to_string(i) + "=\"v\"";
    }
    return xml + "/></modDesc>";
}

std::string child_names(std::size_t n) {
    std::string xml = "<modDesc>";
    for (std::size_t i = 0; i < n; ++i) {
        xml += "<c" + std::to_string(i) + "/>";
    }
    return xml + "</modDesc>";
}

std::string mapping(std::size_t n) {
    std::string json = R"({"gameDataDirectory":"d","savegameMapping":{)";
    for (std::size_t i = 0; i < n; ++i) {
        // The comma goes before every pair but the first, so n = 2 gives
        // "savegame0":"key0","savegame1":"key1". The std::string in the middle is needed because
        // two plain character pointers cannot be added.
        json += (i ? "," : "") + std::string("\"savegame") + std::to_string(i) + "\":\"key" +
                std::to_string(i) + "\"";
    }
    return json + "}}";
}

std::string call_keys(std::size_t n) {
    std::string json = "{";
    for (std::size_t i = 0; i < n; ++i) {
        json += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":\"v\"";
    }
    // The tail opens with a comma, so the text is valid JSON only for n of at least 1. "dir" comes
    // after all the numbered keys.
    return json + R"(,"dir":"x"})";
}

std::string huge_attribute(std::size_t megabytes) {
    // The shift turns MiB into bytes: 8 becomes 8388608 characters in a single attribute value,
    // and the large run has 32 MiB.
    return "<careerSavegame revision=\"" + std::string(megabytes << 20, 'x') + "\"/>";
}

std::string many_entries(std::size_t n) {
    // The process id keeps two benches running at once from sharing a file.
    std::string path = "/tmp/croplink-readers-bench-" + std::to_string(getpid()) + ".zip";
    auto writer = support::zip::Writer::create(path, {});
    // The entries carry no content, so the archive is almost wholly headers and directory records,
    // and its size grows with the number of entries.
    for (std::size_t i = 0; i < n && writer; ++i) {
        (void)writer->start_entry("f" + std::to_string(i));
        (void)writer->write_entry({});
    }
    (void)writer->finish();
    // A ZIP file's directory stands at its end, so the bytes are read back only after finish().
    // The file is then removed and the reader works from memory.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

void read_career(const std::string& xml) {
    std::string path = "/tmp/croplink-readers-bench-" + std::to_string(getpid()) + ".xml";
    // This reader takes an open file rather than text, so writing and removing the file fall
    // inside the timed run. The stream is a temporary that closes at the end of the statement, so
    // the data is complete before the file is opened again.
    std::ofstream(path, std::ios::binary) << xml;
    auto file = savegame_structs::open_for_reading(path);
    if (file) {
        (void)savegame_structs::read_career_savegame(std::move(*file));
    }
    std::filesystem::remove(path);
}

} // namespace

int main() {
    const std::vector<Shape> shapes = {
        {"XML to JSON, attributes of one element", 50000, attributes,
         [](const std::string& xml) { (void)support::xml::to_json(xml); }},
        {"XML to JSON, distinct child names", 50000, child_names,
         [](const std::string& xml) { (void)support::xml::to_json(xml); }},
        {"settings, savegameMapping entries", 20000, mapping,
         [](const std::string& json) { (void)config::read_config(json); }},
        {"command arguments, keys", 20000, call_keys,
         [](const std::string& json) { (void)dispatch::CallArgs::from_json_text(json); }},
        {"savegame XML, MiB of one attribute", 8, huge_attribute, read_career},
        {"ZIP directory, entries", 20000, many_entries,
         [](const std::string& bytes) {
             (void)support::zip::Archive::open_memory(
                 std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
         }},
    };
    for (const auto& shape : shapes) {
        // Both inputs are built before any clock starts, so the cost of making them does not enter
        // the ratio.
        std::string small = shape.make(shape.n);
        std::string large = shape.make(4 * shape.n);
        double t_small = seconds([&] { shape.read(small); });
        double t_large = seconds([&] { shape.read(large); });
        // Times of 0.010 s and 0.040 s print as 4.0, the linear case. The last column is the time
        // of the large input alone.
        std::printf("%-40s %8zu -> %8zu: %5.1f x the time (linear 4, quadratic 16); %.3f s\n",
                    shape.what, shape.n, 4 * shape.n, t_large / t_small, t_large);
    }
}
