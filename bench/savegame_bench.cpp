// Reads a large synthetic farms.xml with the record reader and with bare expat
// (empty handlers) over the same bytes, and prints the ratio of the two.
#include "savegame_structs/farms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <expat.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using support::record::FieldType;
using support::record::RecordInfo;

std::string sample_value(FieldType type, long seed) {
    // The seed makes the values vary: 7 gives "text 7", "true", "7.250000" or, as a whole number,
    // "7". Whole numbers wrap at 200, so 365 gives "165" and they stay small however long the
    // document grows.
    switch (type) {
    case FieldType::String:
        return "text " + std::to_string(seed);
    case FieldType::Bool:
        return seed % 2 ? "true" : "false";
    case FieldType::Double:
        return std::to_string(seed) + ".250000";
    default:
        return std::to_string(seed % 200);
    }
}

// One element of `info` built from its own description, the way the game
// writes farms.xml: farm and player values as attributes, the rest as child
// elements, and `repeat` elements for each list field.
void write_element(std::string& xml, const RecordInfo& info, std::string_view name,
                   int (*repeat)(std::string_view), long& seed, int depth) {
    // The record's name picks the layout. These two carry all their plain fields as attributes;
    // other records do so only for `day`.
    bool attributes = info.name == "FarmsFarm" || info.name == "FarmsPlayer";
    std::string indent(static_cast<size_t>(depth) * 4, ' ');
    xml += indent + "<" + std::string(name);
    // Two passes over the fields are needed because attributes must be complete before the start
    // tag closes. The conditions of the passes complement each other, so a plain field is written
    // once, either here or as a child element below. `seed` is shared by reference through the
    // whole recursion, so values keep counting on across elements.
    for (const auto& field : info.fields) {
        if (field.record == nullptr && (attributes || field.name == "day")) {
            xml += " " + std::string(field.name) + "=\"" + sample_value(field.type, ++seed) + "\"";
        }
    }
    xml += ">\n";
    for (const auto& field : info.fields) {
        std::string child(field.name);
        if (field.type == FieldType::List) {
            // The list's field name decides how many elements it gets. Depth is bounded only by
            // the record descriptions: a record type that listed itself would recurse without end.
            for (int i = 0; i < repeat(child); ++i) {
                write_element(xml, *field.record, child, repeat, seed, depth + 1);
            }
        } else if (field.type == FieldType::Record) {
            write_element(xml, *field.record, child, repeat, seed, depth + 1);
        } else if (!attributes && child != "day") {
            xml += indent + "    <" + child + ">" + sample_value(field.type, ++seed) + "</" +
                   child + ">\n";
        }
    }
    xml += indent + "</" + std::string(name) + ">\n";
}

// Ten farms with four players each and a year of daily finance records.
std::string synthetic_farms() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    long seed = 0;
    // The callback captures nothing, which is what lets it convert to the plain function pointer.
    // A list that is neither "farm" nor "player" gets 365 elements, so one held directly by a farm
    // comes to 10 * 365 = 3650 in the document.
    write_element(
        xml, support::record::record_info<savegame_structs::Farms>(), "farms",
        [](std::string_view list) { return list == "farm"     ? 10
                                           : list == "player" ? 4
                                                              : 365; },
        seed, 0);
    return xml;
}

// Empty but still registered, so expat has to prepare names, attributes and text and make each
// call; only the work of a real handler is left out of the baseline.
void XMLCALL no_start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL no_end(void*, const XML_Char*) {}
void XMLCALL no_text(void*, const XML_Char*, int) {}

// expat over the file with empty handlers, fed the way the record reader is fed.
bool bare_expat(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, no_start, no_end);
    XML_SetCharacterDataHandler(parser, no_text);
    bool ok = true;
    for (bool last = false; ok && !last;) {
        constexpr int chunk = 64 * 1024;
        // The buffer belongs to expat and must be requested again before each XML_ParseBuffer.
        // Reading straight into it avoids a copy.
        void* buffer = XML_GetBuffer(parser, chunk);
        size_t got = std::fread(buffer, 1, chunk, file);
        // A file of exactly 128 KiB takes three rounds: two full chunks, then an empty read that
        // sets `last`. Passing that flag tells expat the document is complete, so an element left
        // open becomes an error.
        last = got < static_cast<size_t>(chunk) && std::feof(file);
        ok = XML_ParseBuffer(parser, static_cast<int>(got), last) == XML_STATUS_OK;
    }
    XML_ParserFree(parser);
    std::fclose(file);
    return ok;
}

bool record_reader(const fs::path& path) {
    // Opening is part of the timed work here, just as bare_expat opens the file itself. The reader
    // consumes the handle, so each run needs a new one.
    auto file = savegame_structs::open_for_reading(path);
    return file && savegame_structs::read_farms_xml(std::move(file).value()).ok();
}

template <typename Run> double best_ms(Run run, const fs::path& path, int rounds) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        // A failed read ends the program, since the time of a parse that broke off early would
        // distort the ratio.
        if (!run(path)) {
            std::fprintf(stderr, "the synthetic farms.xml was not read\n");
            std::exit(1);
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main() {
    fs::path path =
        fs::temp_directory_path() / ("croplink-bench-farms-" + std::to_string(::getpid()) + ".xml");
    std::string xml = synthetic_farms();
    // The temporary stream is flushed and closed at the end of this statement, before either
    // parser opens the file.
    std::ofstream(path, std::ios::binary) << xml;

    const int rounds = 7;
    double expat_ms = 0;
    double reader_ms = 0;
    // Alternate so that both see the same machine load.
    for (int i = 0; i < 3; ++i) {
        // The first pass assigns instead of taking the minimum, because the initial 0 would beat
        // any real time. Each figure is thus the best of 3 * 7 = 21 runs.
        expat_ms = i == 0 ? best_ms(bare_expat, path, rounds)
                          : std::min(expat_ms, best_ms(bare_expat, path, rounds));
        reader_ms = i == 0 ? best_ms(record_reader, path, rounds)
                           : std::min(reader_ms, best_ms(record_reader, path, rounds));
    }
    fs::remove(path);

    std::printf("farms.xml: %.1f MB, 10 farms, 365 days of stats each\n", xml.size() / 1e6);
    std::printf("bare expat (empty handlers): %.2f ms\n", expat_ms);
    std::printf("record reader (read_farms_xml): %.2f ms\n", reader_ms);
    // For example, 30 ms against 20 ms prints 1.50. The aim is only printed: the exit status stays
    // 0 whatever the ratio.
    std::printf("ratio record reader / bare expat: %.2f (aim: at most 2)\n", reader_ms / expat_ms);
    return 0;
}
