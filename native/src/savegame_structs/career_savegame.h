#pragma once

#include "savegame_structs/farms.h"

#include <nlohmann/json.hpp>
#include <optional>

// The career records of careerSavegame.xml, their reader and their JSON form.
namespace savegame_structs {

// CareerSavegameSettings
//
// The `settings` element.
struct CareerSavegameSettings {
    std::string savegameName;
    std::string creationDate;
    std::string mapId;
    std::string mapTitle;
    std::string saveDateFormatted;
    std::string saveDate;
    std::uint32_t initialMoney;
    std::uint32_t initialLoan;
    std::string economicDifficulty;
    bool hasInitiallyOwnedFarmlands;
    bool loadDefaultFarm;
    bool startWithGuidedTour;
    bool trafficEnabled;
    bool stopAndGoBraking;
    bool trailerFillLimit;
    bool automaticMotorStartEnabled;
    std::uint8_t growthMode;
    std::uint8_t plannedDaysPerPeriod;
    bool fruitDestruction;
    bool plowingRequiredEnabled;
    bool stonesEnabled;
    bool weedsEnabled;
    bool limeRequired;
    bool isSnowEnabled;
    std::uint8_t fuelUsage;
    bool helperBuyFuel;
    bool helperBuySeeds;
    bool helperBuyFertilizer;
    std::uint8_t helperSlurrySource;
    std::uint8_t helperManureSource;
    std::uint8_t densityMapRevision;
    std::uint8_t terrainTextureRevision;
    std::uint8_t terrainLodTextureRevision;
    std::uint8_t splitShapesRevision;
    std::uint8_t tipCollisionRevision;
    std::uint8_t placementCollisionRevision;
    std::uint8_t navigationCollisionRevision;
    std::uint8_t mapDensityMapRevision;
    std::uint8_t mapTerrainTextureRevision;
    std::uint8_t mapTerrainLodTextureRevision;
    std::uint8_t mapSplitShapesRevision;
    std::uint8_t mapTipCollisionRevision;
    std::uint8_t mapPlacementCollisionRevision;
    std::uint8_t mapNavigationCollisionRevision;
    std::string disasterDestructionState;
    std::uint8_t dirtInterval;
    double timeScale;
    double autoSaveInterval;
};

// CareerSavegameMap
//
// The `map` element.
struct CareerSavegameMap {
    std::string foundHelpIcons;
};

// CareerSavegameIntroductionHelp
//
// The `introductionHelp` element.
struct CareerSavegameIntroductionHelp {
    bool active;
    std::optional<std::string> shownElements;
    std::optional<std::string> shownHints;
};

// CareerSavegameStatistics
//
// The `statistics` element.
struct CareerSavegameStatistics {
    std::uint32_t money;
    double playTime;
};

// CareerSavegameId
//
// One `id` element inside `mapsSplitShapeFileIds`.
struct CareerSavegameId {
    std::uint8_t id;
};

// CareerSavegameMapsSplitShapeFileIds
//
// The `mapsSplitShapeFileIds` element; `count` is not compared with the ids.
struct CareerSavegameMapsSplitShapeFileIds {
    std::uint8_t count;
    std::vector<CareerSavegameId> id;
};

// CareerSavegameSlotSystem
//
// The `slotSystem` element.
struct CareerSavegameSlotSystem {
    std::uint32_t slotUsage;
};

// CareerSavegameMod
//
// One `mod` element directly inside the root: a mod the savegame uses.
struct CareerSavegameMod {
    std::string modName;
    std::string title;
    std::string version;
    bool required;
    std::string fileHash;
};

// CareerSavegame
//
// The root element of careerSavegame.xml. `farms` is normally filled from
// farms.xml by the command that reads the savegame folder.
struct CareerSavegame {
    CareerSavegameSettings settings;
    CareerSavegameMap map;
    CareerSavegameIntroductionHelp introductionHelp;
    CareerSavegameStatistics statistics;
    CareerSavegameMapsSplitShapeFileIds mapsSplitShapeFileIds;
    CareerSavegameSlotSystem slotSystem;
    std::optional<std::vector<CareerSavegameMod>> mod;
    std::optional<Farms> farms;
};

// read_career_savegame
//
// Reads careerSavegame.xml from the open file, which it closes when it returns.
// Logs and reports nothing; a failure carries the reader's text.
support::Result<CareerSavegame> read_career_savegame(FileHandle file);

// career_savegame_to_json
//
// The record as an ordered JSON object, members in declared order. Cannot fail.
nlohmann::ordered_json career_savegame_to_json(CareerSavegame&& savegame);

} // namespace savegame_structs
