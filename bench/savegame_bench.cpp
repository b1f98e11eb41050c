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

// Farms with a few players each and a year of daily finance records.
std::string synthetic_farms(int farms, int days) {
    const char* amounts[] = {
        "newVehiclesCost",     "soldVehicles",   "newHandtoolsCost",   "soldHandtools",
        "newAnimalsCost",      "soldAnimals",    "constructionCost",   "soldBuildings",
        "fieldPurchase",       "fieldSelling",   "vehicleRunningCost", "vehicleLeasingCost",
        "propertyMaintenance", "propertyIncome", "productionCosts",    "soldWood",
        "soldBales",           "soldWool",       "soldMilk",           "soldProducts",
        "purchaseFuel",        "purchaseSeeds",  "purchaseFertilizer", "purchaseSaplings",
        "purchaseWater",       "purchaseBales",  "purchasePallets",    "harvestIncome",
        "incomeBga",           "missionIncome",  "wagePayment",        "other",
        "loanInterest"};
    const char* doubles[] = {
        "traveledDistance", "fuelUsage",          "seedUsage",       "sprayUsage",
        "workedHectares",   "cultivatedHectares", "sownHectares",    "sprayedHectares",
        "threshedHectares", "plowedHectares",     "harvestedGrapes", "harvestedOlives",
        "workedTime",       "cultivatedTime",     "sownTime",        "sprayedTime",
        "threshedTime",     "plowedTime",         "revenue",         "expenses",
        "playTime",         "woodTonsSold",       "tractorDistance", "carDistance",
        "truckDistance",    "horseDistance"};
    const char* counts[] = {
        "baleCount",          "breedCowsCount",      "breedSheepCount", "breedPigsCount",
        "breedChickenCount",  "breedHorsesCount",    "breedGoatsCount", "breedWaterBuffaloCount",
        "missionCount",       "plantedTreeCount",    "cutTreeCount",    "petDogCount",
        "repairVehicleCount", "repaintVehicleCount", "horseJumpCount",  "soldCottonBales",
        "wrappedBales"};
    const char* flags[] = {
        "buyVehicle",      "sellVehicle",   "buyPlaceable",      "sellPlaceable",
        "manageContracts", "tradeAnimals",  "createFields",      "landscaping",
        "hireAssistant",   "resetVehicle",  "manageProductions", "cutTrees",
        "manageRights",    "transferMoney", "updateFarm",        "manageContracting"};
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<farms>\n";
    for (int f = 1; f <= farms; ++f) {
        xml += "    <farm farmId=\"" + std::to_string(f) + "\" name=\"Farm " + std::to_string(f) +
               "\" color=\"" + std::to_string(f) +
               "\" loan=\"0.000000\" money=\"1234567.890000\">\n";
        xml += "        <players>\n";
        for (int p = 0; p < 4; ++p) {
            xml += "            <player uniqueUserId=\"user-" + std::to_string(f * 10 + p) +
                   "\" farmManager=\"" + (p == 0 ? "true" : "false") + "\" lastNickname=\"Player " +
                   std::to_string(p) + "\" timeLastConnected=\"2025-01-02 10:00\"";
            for (const char* flag : flags) {
                xml += std::string(" ") + flag + "=\"" + (p % 2 ? "false" : "true") + "\"";
            }
            xml += "/>\n";
        }
        xml += "        </players>\n        <statistics>\n";
        for (const char* name : doubles) {
            xml += std::string("            <") + name + ">12345.678901</" + name + ">\n";
        }
        for (const char* name : counts) {
            xml += std::string("            <") + name + ">42</" + name + ">\n";
        }
        xml += "            <treeTypesCut>oak birch</treeTypesCut>\n        </statistics>\n";
        xml += "        <finances>\n";
        for (int day = 0; day < days; ++day) {
            xml += "            <stats day=\"" + std::to_string(day) + "\">\n";
            for (int a = 0; a < 33; ++a) {
                xml += std::string("                <") + amounts[a] + ">" +
                       std::to_string(day * 37 + a) + ".250000</" + amounts[a] + ">\n";
            }
            xml += "            </stats>\n";
        }
        xml += "        </finances>\n    </farm>\n";
    }
    return xml + "</farms>\n";
}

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
        void* buffer = XML_GetBuffer(parser, chunk);
        size_t got = std::fread(buffer, 1, chunk, file);
        last = got < static_cast<size_t>(chunk) && std::feof(file);
        ok = XML_ParseBuffer(parser, static_cast<int>(got), last) == XML_STATUS_OK;
    }
    XML_ParserFree(parser);
    std::fclose(file);
    return ok;
}

bool record_reader(const fs::path& path) {
    auto file = savegame_structs::open_for_reading(path);
    return file && savegame_structs::read_farms_xml(std::move(file).value()).ok();
}

template <typename Run> double best_ms(Run run, const fs::path& path, int rounds) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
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
    std::string xml = synthetic_farms(10, 365);
    std::ofstream(path, std::ios::binary) << xml;

    const int rounds = 7;
    double expat_ms = 0;
    double reader_ms = 0;
    // Alternate so that both see the same machine load.
    for (int i = 0; i < 3; ++i) {
        expat_ms = i == 0 ? best_ms(bare_expat, path, rounds)
                          : std::min(expat_ms, best_ms(bare_expat, path, rounds));
        reader_ms = i == 0 ? best_ms(record_reader, path, rounds)
                           : std::min(reader_ms, best_ms(record_reader, path, rounds));
    }
    fs::remove(path);

    std::printf("farms.xml: %.1f MB, 10 farms, 365 days of stats each\n", xml.size() / 1e6);
    std::printf("bare expat (empty handlers): %.2f ms\n", expat_ms);
    std::printf("record reader (read_farms_xml): %.2f ms\n", reader_ms);
    std::printf("ratio record reader / bare expat: %.2f (aim: at most 2)\n", reader_ms / expat_ms);
    return 0;
}
