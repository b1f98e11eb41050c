/*
 * Describes the farm records to the record layer and reads a whole farms document through those
 * descriptions. The tables run from the inside out: the finance and statistics records and the
 * players come first, then the farm that holds them, then the root that holds the farms. A single
 * read request for the root type therefore covers the full tree, with one table for each struct on
 * the way down. The tables are constants built on first use and the functions share no other
 * state. A change to a struct in the header needs the matching change in its table here.
 */
#include "savegame_structs/farms.h"

#include "savegame_structs/xml_reader.h"
#include "support/record/record.h"

namespace savegame_structs {

// `day` is the one integer and identifies the entry; the amounts are doubles, which can hold
// fractions and negative values such as -1200.5. Nothing here checks the sign of a cost or an
// income, so code that sums them has to settle that itself.
const RecordInfo& describe_record(std::type_identity<FarmsStats>) {
    // Constructed on the first call only, and the language guarantees a single construction even
    // if several threads arrive together, so no lock is needed. The names are plain text that the
    // compiler cannot compare with the members: `purchaseBales` and `soldBales` are both doubles,
    // and swapping their names would build and exchange a cost with an income.
    static const RecordInfo info("FarmsStats",
                                 {
                                     field<&FarmsStats::day>("day"),
                                     field<&FarmsStats::newVehiclesCost>("newVehiclesCost"),
                                     field<&FarmsStats::soldVehicles>("soldVehicles"),
                                     field<&FarmsStats::newHandtoolsCost>("newHandtoolsCost"),
                                     field<&FarmsStats::soldHandtools>("soldHandtools"),
                                     field<&FarmsStats::newAnimalsCost>("newAnimalsCost"),
                                     field<&FarmsStats::soldAnimals>("soldAnimals"),
                                     field<&FarmsStats::constructionCost>("constructionCost"),
                                     field<&FarmsStats::soldBuildings>("soldBuildings"),
                                     field<&FarmsStats::fieldPurchase>("fieldPurchase"),
                                     field<&FarmsStats::fieldSelling>("fieldSelling"),
                                     field<&FarmsStats::vehicleRunningCost>("vehicleRunningCost"),
                                     field<&FarmsStats::vehicleLeasingCost>("vehicleLeasingCost"),
                                     field<&FarmsStats::propertyMaintenance>("propertyMaintenance"),
                                     field<&FarmsStats::propertyIncome>("propertyIncome"),
                                     field<&FarmsStats::productionCosts>("productionCosts"),
                                     field<&FarmsStats::soldWood>("soldWood"),
                                     field<&FarmsStats::soldBales>("soldBales"),
                                     field<&FarmsStats::soldWool>("soldWool"),
                                     field<&FarmsStats::soldMilk>("soldMilk"),
                                     field<&FarmsStats::soldProducts>("soldProducts"),
                                     field<&FarmsStats::purchaseFuel>("purchaseFuel"),
                                     field<&FarmsStats::purchaseSeeds>("purchaseSeeds"),
                                     field<&FarmsStats::purchaseFertilizer>("purchaseFertilizer"),
                                     field<&FarmsStats::purchaseSaplings>("purchaseSaplings"),
                                     field<&FarmsStats::purchaseWater>("purchaseWater"),
                                     field<&FarmsStats::purchaseBales>("purchaseBales"),
                                     field<&FarmsStats::purchasePallets>("purchasePallets"),
                                     field<&FarmsStats::harvestIncome>("harvestIncome"),
                                     field<&FarmsStats::incomeBga>("incomeBga"),
                                     field<&FarmsStats::missionIncome>("missionIncome"),
                                     field<&FarmsStats::wagePayment>("wagePayment"),
                                     field<&FarmsStats::other>("other"),
                                     field<&FarmsStats::loanInterest>("loanInterest"),
                                 });
    // Returned by reference to the static object, so each call yields the same description and a
    // caller may keep its address.
    return info;
}

// `stats` is a vector because the element repeats, one entry for each recorded day. Nothing here
// sorts the entries or rejects two with the same `day`, so a lookup by day should compare that
// member and not use it as an index.
const RecordInfo& describe_record(std::type_identity<FarmsFinances>) {
    static const RecordInfo info("FarmsFinances", {
                                                      field<&FarmsFinances::stats>("stats"),
                                                  });
    return info;
}

// Counts are std::uint32_t and hold 0 to 4294967295, while distances, areas, times and money
// totals are doubles. A count written with a fraction, such as 2.5, has no exact place in its
// member. `treeTypesCut` is the exception among the numbers: it is carried as one string, and
// nothing here splits it.
const RecordInfo& describe_record(std::type_identity<FarmsStatistics>) {
    // Several names differ only in their last word, such as `sownHectares` and `sownTime`, and
    // both are doubles, so a mix-up between pointer and name passes the compiler. As farms.h makes
    // each field required, adding a line here also means that a file without that value no longer
    // reads; a value that may be missing needs a std::optional member instead.
    static const RecordInfo info(
        "FarmsStatistics",
        {
            field<&FarmsStatistics::traveledDistance>("traveledDistance"),
            field<&FarmsStatistics::fuelUsage>("fuelUsage"),
            field<&FarmsStatistics::seedUsage>("seedUsage"),
            field<&FarmsStatistics::sprayUsage>("sprayUsage"),
            field<&FarmsStatistics::workedHectares>("workedHectares"),
            field<&FarmsStatistics::cultivatedHectares>("cultivatedHectares"),
            field<&FarmsStatistics::sownHectares>("sownHectares"),
            field<&FarmsStatistics::sprayedHectares>("sprayedHectares"),
            field<&FarmsStatistics::threshedHectares>("threshedHectares"),
            field<&FarmsStatistics::plowedHectares>("plowedHectares"),
            field<&FarmsStatistics::harvestedGrapes>("harvestedGrapes"),
            field<&FarmsStatistics::harvestedOlives>("harvestedOlives"),
            field<&FarmsStatistics::workedTime>("workedTime"),
            field<&FarmsStatistics::cultivatedTime>("cultivatedTime"),
            field<&FarmsStatistics::sownTime>("sownTime"),
            field<&FarmsStatistics::sprayedTime>("sprayedTime"),
            field<&FarmsStatistics::threshedTime>("threshedTime"),
            field<&FarmsStatistics::plowedTime>("plowedTime"),
            field<&FarmsStatistics::baleCount>("baleCount"),
            field<&FarmsStatistics::breedCowsCount>("breedCowsCount"),
            field<&FarmsStatistics::breedSheepCount>("breedSheepCount"),
            field<&FarmsStatistics::breedPigsCount>("breedPigsCount"),
            field<&FarmsStatistics::breedChickenCount>("breedChickenCount"),
            field<&FarmsStatistics::breedHorsesCount>("breedHorsesCount"),
            field<&FarmsStatistics::breedGoatsCount>("breedGoatsCount"),
            field<&FarmsStatistics::breedWaterBuffaloCount>("breedWaterBuffaloCount"),
            field<&FarmsStatistics::missionCount>("missionCount"),
            field<&FarmsStatistics::revenue>("revenue"),
            field<&FarmsStatistics::expenses>("expenses"),
            field<&FarmsStatistics::playTime>("playTime"),
            field<&FarmsStatistics::plantedTreeCount>("plantedTreeCount"),
            field<&FarmsStatistics::cutTreeCount>("cutTreeCount"),
            field<&FarmsStatistics::woodTonsSold>("woodTonsSold"),
            field<&FarmsStatistics::treeTypesCut>("treeTypesCut"),
            field<&FarmsStatistics::petDogCount>("petDogCount"),
            field<&FarmsStatistics::repairVehicleCount>("repairVehicleCount"),
            field<&FarmsStatistics::repaintVehicleCount>("repaintVehicleCount"),
            field<&FarmsStatistics::horseJumpCount>("horseJumpCount"),
            field<&FarmsStatistics::soldCottonBales>("soldCottonBales"),
            field<&FarmsStatistics::wrappedBales>("wrappedBales"),
            field<&FarmsStatistics::tractorDistance>("tractorDistance"),
            field<&FarmsStatistics::carDistance>("carDistance"),
            field<&FarmsStatistics::truckDistance>("truckDistance"),
            field<&FarmsStatistics::horseDistance>("horseDistance"),
        });
    return info;
}

// `farmManager` is a separate flag and does not imply the others: a record can have it true while
// `buyVehicle` is false, and code that decides on permissions has to combine the two itself.
const RecordInfo& describe_record(std::type_identity<FarmsPlayer>) {
    // The permission flags are all bool, and `manageContracts` and `manageContracting` are two
    // different ones with nearly the same name. Exchanging them would compile and silently give a
    // player the wrong right.
    static const RecordInfo info("FarmsPlayer",
                                 {
                                     field<&FarmsPlayer::uniqueUserId>("uniqueUserId"),
                                     field<&FarmsPlayer::farmManager>("farmManager"),
                                     field<&FarmsPlayer::lastNickname>("lastNickname"),
                                     field<&FarmsPlayer::timeLastConnected>("timeLastConnected"),
                                     field<&FarmsPlayer::buyVehicle>("buyVehicle"),
                                     field<&FarmsPlayer::sellVehicle>("sellVehicle"),
                                     field<&FarmsPlayer::buyPlaceable>("buyPlaceable"),
                                     field<&FarmsPlayer::sellPlaceable>("sellPlaceable"),
                                     field<&FarmsPlayer::manageContracts>("manageContracts"),
                                     field<&FarmsPlayer::tradeAnimals>("tradeAnimals"),
                                     field<&FarmsPlayer::createFields>("createFields"),
                                     field<&FarmsPlayer::landscaping>("landscaping"),
                                     field<&FarmsPlayer::hireAssistant>("hireAssistant"),
                                     field<&FarmsPlayer::resetVehicle>("resetVehicle"),
                                     field<&FarmsPlayer::manageProductions>("manageProductions"),
                                     field<&FarmsPlayer::cutTrees>("cutTrees"),
                                     field<&FarmsPlayer::manageRights>("manageRights"),
                                     field<&FarmsPlayer::transferMoney>("transferMoney"),
                                     field<&FarmsPlayer::updateFarm>("updateFarm"),
                                     field<&FarmsPlayer::manageContracting>("manageContracting"),
                                 });
    return info;
}

// This wrapper mirrors the XML nesting, in which the `player` elements sit inside a `players`
// element. It adds a step to each access: the first player of a farm is `players.player[0]`, and
// only if the vector is not empty.
const RecordInfo& describe_record(std::type_identity<FarmsPlayers>) {
    static const RecordInfo info("FarmsPlayers", {
                                                     field<&FarmsPlayers::player>("player"),
                                                 });
    return info;
}

// Joins the three nested records to the farm's own values. `loan` and `money` are separate doubles
// and nothing here subtracts one from the other: with `money` 5000 and `loan` 2000, both figures
// are kept as they are.
const RecordInfo& describe_record(std::type_identity<FarmsFarm>) {
    // `farmId` is data and not a position. Farms with the ids 1 and 4 stand at indexes 0 and 1, so
    // a farm has to be found by comparing its id; nothing here rejects duplicates.
    static const RecordInfo info("FarmsFarm", {
                                                  field<&FarmsFarm::farmId>("farmId"),
                                                  field<&FarmsFarm::name>("name"),
                                                  field<&FarmsFarm::color>("color"),
                                                  field<&FarmsFarm::loan>("loan"),
                                                  field<&FarmsFarm::money>("money"),
                                                  field<&FarmsFarm::players>("players"),
                                                  field<&FarmsFarm::statistics>("statistics"),
                                                  field<&FarmsFarm::finances>("finances"),
                                              });
    return info;
}

// The only description here that is also declared in farms.h, because the career record has a
// member of this type and its table is built in another source file. The parameter type has to
// match that declaration: changed here alone, it would define a different overload and leave the
// declared one without a definition. Another farm record used directly in a table elsewhere would
// need a declaration of the same kind.
const RecordInfo& describe_record(std::type_identity<Farms>) {
    static const RecordInfo info("Farms", {
                                              field<&Farms::farm>("farm"),
                                          });
    return info;
}

// Takes the handle by value, so the caller gives it up with the call, whether the read succeeds or
// fails; a second attempt needs a newly opened file.
support::Result<Farms> read_farms_xml(FileHandle file) {
    // The template argument selects the root record, and the nested ones follow from the types of
    // its members. The reader's result is returned as it is, so the caller has to check for
    // failure before using the farms.
    return read_document<Farms>(std::move(file));
}

} // namespace savegame_structs
