/*
 * Describes the career records to the record layer field by field, then uses the descriptions to
 * read one XML document and to write it as JSON. Each describe_record overload ties a struct to a
 * table of member pointers and names, and the CareerSavegame table joins the others through the
 * types of its members. The reading function hands an open file to the generic reader, and the
 * JSON function turns a filled record into an ordered object. They share no mutable state, since
 * the tables are constants built on first use. A member added to a struct in the header takes part
 * only once it has a line in its table.
 */
#include "savegame_structs/career_savegame.h"

#include "savegame_structs/xml_reader.h"
#include "support/record/record.h"
#include "support/record/to_json.h"

namespace savegame_structs {

// The std::type_identity argument carries no data and only selects the overload, so a description
// can be fetched without an instance of the struct. The revision and mode members are std::uint8_t
// and hold 0 to 255; a value such as 300 would need a wider member in the header, while the line
// here names no type and could stay as it is.
const RecordInfo& describe_record(std::type_identity<CareerSavegameSettings>) {
    // In each line the compiler checks the member pointer but not the text. Many neighbours share
    // a type, so pairing the name "tipCollisionRevision" with the pointer to `splitShapesRevision`
    // would still build and would put the value in the wrong member.
    static const RecordInfo info(
        "CareerSavegameSettings",
        {
            field<&CareerSavegameSettings::savegameName>("savegameName"),
            field<&CareerSavegameSettings::creationDate>("creationDate"),
            field<&CareerSavegameSettings::mapId>("mapId"),
            field<&CareerSavegameSettings::mapTitle>("mapTitle"),
            field<&CareerSavegameSettings::saveDateFormatted>("saveDateFormatted"),
            field<&CareerSavegameSettings::saveDate>("saveDate"),
            field<&CareerSavegameSettings::initialMoney>("initialMoney"),
            field<&CareerSavegameSettings::initialLoan>("initialLoan"),
            field<&CareerSavegameSettings::economicDifficulty>("economicDifficulty"),
            field<&CareerSavegameSettings::hasInitiallyOwnedFarmlands>(
                "hasInitiallyOwnedFarmlands"),
            field<&CareerSavegameSettings::loadDefaultFarm>("loadDefaultFarm"),
            field<&CareerSavegameSettings::startWithGuidedTour>("startWithGuidedTour"),
            field<&CareerSavegameSettings::trafficEnabled>("trafficEnabled"),
            field<&CareerSavegameSettings::stopAndGoBraking>("stopAndGoBraking"),
            field<&CareerSavegameSettings::trailerFillLimit>("trailerFillLimit"),
            field<&CareerSavegameSettings::automaticMotorStartEnabled>(
                "automaticMotorStartEnabled"),
            field<&CareerSavegameSettings::growthMode>("growthMode"),
            field<&CareerSavegameSettings::plannedDaysPerPeriod>("plannedDaysPerPeriod"),
            field<&CareerSavegameSettings::fruitDestruction>("fruitDestruction"),
            field<&CareerSavegameSettings::plowingRequiredEnabled>("plowingRequiredEnabled"),
            field<&CareerSavegameSettings::stonesEnabled>("stonesEnabled"),
            field<&CareerSavegameSettings::weedsEnabled>("weedsEnabled"),
            field<&CareerSavegameSettings::limeRequired>("limeRequired"),
            field<&CareerSavegameSettings::isSnowEnabled>("isSnowEnabled"),
            field<&CareerSavegameSettings::fuelUsage>("fuelUsage"),
            field<&CareerSavegameSettings::helperBuyFuel>("helperBuyFuel"),
            field<&CareerSavegameSettings::helperBuySeeds>("helperBuySeeds"),
            field<&CareerSavegameSettings::helperBuyFertilizer>("helperBuyFertilizer"),
            field<&CareerSavegameSettings::helperSlurrySource>("helperSlurrySource"),
            field<&CareerSavegameSettings::helperManureSource>("helperManureSource"),
            field<&CareerSavegameSettings::densityMapRevision>("densityMapRevision"),
            field<&CareerSavegameSettings::terrainTextureRevision>("terrainTextureRevision"),
            field<&CareerSavegameSettings::terrainLodTextureRevision>("terrainLodTextureRevision"),
            field<&CareerSavegameSettings::splitShapesRevision>("splitShapesRevision"),
            field<&CareerSavegameSettings::tipCollisionRevision>("tipCollisionRevision"),
            field<&CareerSavegameSettings::placementCollisionRevision>(
                "placementCollisionRevision"),
            field<&CareerSavegameSettings::navigationCollisionRevision>(
                "navigationCollisionRevision"),
            field<&CareerSavegameSettings::mapDensityMapRevision>("mapDensityMapRevision"),
            field<&CareerSavegameSettings::mapTerrainTextureRevision>("mapTerrainTextureRevision"),
            field<&CareerSavegameSettings::mapTerrainLodTextureRevision>(
                "mapTerrainLodTextureRevision"),
            field<&CareerSavegameSettings::mapSplitShapesRevision>("mapSplitShapesRevision"),
            field<&CareerSavegameSettings::mapTipCollisionRevision>("mapTipCollisionRevision"),
            field<&CareerSavegameSettings::mapPlacementCollisionRevision>(
                "mapPlacementCollisionRevision"),
            field<&CareerSavegameSettings::mapNavigationCollisionRevision>(
                "mapNavigationCollisionRevision"),
            field<&CareerSavegameSettings::disasterDestructionState>("disasterDestructionState"),
            field<&CareerSavegameSettings::dirtInterval>("dirtInterval"),
            field<&CareerSavegameSettings::timeScale>("timeScale"),
            field<&CareerSavegameSettings::autoSaveInterval>("autoSaveInterval"),
        });
    // `info` is static, so the reference stays valid after the call; with an ordinary local it
    // would dangle.
    return info;
}

const RecordInfo& describe_record(std::type_identity<CareerSavegameMap>) {
    static const RecordInfo info("CareerSavegameMap",
                                 {
                                     field<&CareerSavegameMap::foundHelpIcons>("foundHelpIcons"),
                                 });
    return info;
}

// `active` is a plain bool, while the two lists are std::optional and can be absent. Code that
// uses them has to test for a value first.
const RecordInfo& describe_record(std::type_identity<CareerSavegameIntroductionHelp>) {
    static const RecordInfo info(
        "CareerSavegameIntroductionHelp",
        {
            field<&CareerSavegameIntroductionHelp::active>("active"),
            field<&CareerSavegameIntroductionHelp::shownElements>("shownElements"),
            field<&CareerSavegameIntroductionHelp::shownHints>("shownHints"),
        });
    return info;
}

// `money` is an unsigned whole number here, unlike the double of the same name in FarmsFarm:
// 1500.75 or a negative balance fits there but not in this member.
const RecordInfo& describe_record(std::type_identity<CareerSavegameStatistics>) {
    static const RecordInfo info("CareerSavegameStatistics",
                                 {
                                     field<&CareerSavegameStatistics::money>("money"),
                                     field<&CareerSavegameStatistics::playTime>("playTime"),
                                 });
    return info;
}

const RecordInfo& describe_record(std::type_identity<CareerSavegameId>) {
    static const RecordInfo info("CareerSavegameId", {
                                                         field<&CareerSavegameId::id>("id"),
                                                     });
    return info;
}

// The repeated member is named `id` after its element, and so is the number inside each entry, so
// the first number is reached as `mapsSplitShapeFileIds.id[0].id`. With `count` 3 and two entries,
// the size of the vector tells how many ids are really held.
const RecordInfo& describe_record(std::type_identity<CareerSavegameMapsSplitShapeFileIds>) {
    static const RecordInfo info("CareerSavegameMapsSplitShapeFileIds",
                                 {
                                     field<&CareerSavegameMapsSplitShapeFileIds::count>("count"),
                                     field<&CareerSavegameMapsSplitShapeFileIds::id>("id"),
                                 });
    return info;
}

const RecordInfo& describe_record(std::type_identity<CareerSavegameSlotSystem>) {
    static const RecordInfo info("CareerSavegameSlotSystem",
                                 {
                                     field<&CareerSavegameSlotSystem::slotUsage>("slotUsage"),
                                 });
    return info;
}

// `version` is text, so a dotted version with several parts keeps its form; comparing two of them
// as strings goes character by character and puts "10.0" before "9.0".
const RecordInfo& describe_record(std::type_identity<CareerSavegameMod>) {
    static const RecordInfo info("CareerSavegameMod",
                                 {
                                     field<&CareerSavegameMod::modName>("modName"),
                                     field<&CareerSavegameMod::title>("title"),
                                     field<&CareerSavegameMod::version>("version"),
                                     field<&CareerSavegameMod::required>("required"),
                                     field<&CareerSavegameMod::fileHash>("fileHash"),
                                 });
    return info;
}

// `mod` can be absent, present but empty, or filled, so it has to be tested before a loop over it.
// `farms` is optional because its data normally comes from a second file; once set, the first farm
// is `farms->farm[0]`.
const RecordInfo& describe_record(std::type_identity<CareerSavegame>) {
    static const RecordInfo info(
        "CareerSavegame",
        {
            field<&CareerSavegame::settings>("settings"),
            field<&CareerSavegame::map>("map"),
            field<&CareerSavegame::introductionHelp>("introductionHelp"),
            field<&CareerSavegame::statistics>("statistics"),
            field<&CareerSavegame::mapsSplitShapeFileIds>("mapsSplitShapeFileIds"),
            field<&CareerSavegame::slotSystem>("slotSystem"),
            field<&CareerSavegame::mod>("mod"),
            field<&CareerSavegame::farms>("farms"),
        });
    return info;
}

// Only the one file passed in is read here, so a caller that wants the farms from farms.xml has to
// read that file too and assign the result to `farms`.
support::Result<CareerSavegame> read_career_savegame(FileHandle file) {
    // `file` is a named parameter and so an lvalue; std::move is what lets the handle pass on to
    // the reader. A success or failure goes back to the caller unchanged.
    return read_document<CareerSavegame>(std::move(file));
}

// The record should be filled beforehand: its numbers and flags have no default initialisers, and
// reading one that was never set is undefined behaviour.
nlohmann::ordered_json career_savegame_to_json(CareerSavegame&& savegame) {
    // An rvalue reference moves nothing by itself. This line takes the strings and vectors out of
    // the caller's record, so they are freed when this function returns, and the caller must not
    // rely on their contents afterwards.
    CareerSavegame consumed = std::move(savegame);
    return support::record::to_json(consumed);
}

} // namespace savegame_structs
