#pragma once

#include "common/result/result.h"
#include "savegame_structs/file_handle.h"
#include "support/record/record.h"

#include <cstdint>
#include <string>
#include <vector>

// The farm records of farms.xml. Every field is required.
namespace savegame_structs {

// FarmsStats
//
// One `stats` element: the finance amounts recorded for one day.
struct FarmsStats {
    std::uint32_t day;
    double newVehiclesCost;
    double soldVehicles;
    double newHandtoolsCost;
    double soldHandtools;
    double newAnimalsCost;
    double soldAnimals;
    double constructionCost;
    double soldBuildings;
    double fieldPurchase;
    double fieldSelling;
    double vehicleRunningCost;
    double vehicleLeasingCost;
    double propertyMaintenance;
    double propertyIncome;
    double productionCosts;
    double soldWood;
    double soldBales;
    double soldWool;
    double soldMilk;
    double soldProducts;
    double purchaseFuel;
    double purchaseSeeds;
    double purchaseFertilizer;
    double purchaseSaplings;
    double purchaseWater;
    double purchaseBales;
    double purchasePallets;
    double harvestIncome;
    double incomeBga;
    double missionIncome;
    double wagePayment;
    double other;
    double loanInterest;
};

// FarmsFinances
//
// The `finances` element of a farm.
struct FarmsFinances {
    std::vector<FarmsStats> stats;
};

// FarmsStatistics
//
// The `statistics` element of a farm.
struct FarmsStatistics {
    double traveledDistance;
    double fuelUsage;
    double seedUsage;
    double sprayUsage;
    double workedHectares;
    double cultivatedHectares;
    double sownHectares;
    double sprayedHectares;
    double threshedHectares;
    double plowedHectares;
    double harvestedGrapes;
    double harvestedOlives;
    double workedTime;
    double cultivatedTime;
    double sownTime;
    double sprayedTime;
    double threshedTime;
    double plowedTime;
    std::uint32_t baleCount;
    std::uint32_t breedCowsCount;
    std::uint32_t breedSheepCount;
    std::uint32_t breedPigsCount;
    std::uint32_t breedChickenCount;
    std::uint32_t breedHorsesCount;
    std::uint32_t breedGoatsCount;
    std::uint32_t breedWaterBuffaloCount;
    std::uint32_t missionCount;
    double revenue;
    double expenses;
    double playTime;
    std::uint32_t plantedTreeCount;
    std::uint32_t cutTreeCount;
    double woodTonsSold;
    std::string treeTypesCut;
    std::uint32_t petDogCount;
    std::uint32_t repairVehicleCount;
    std::uint32_t repaintVehicleCount;
    std::uint32_t horseJumpCount;
    std::uint32_t soldCottonBales;
    std::uint32_t wrappedBales;
    double tractorDistance;
    double carDistance;
    double truckDistance;
    double horseDistance;
};

// FarmsPlayer
//
// One `player` element: the farm-manager flag and one flag per permitted action.
struct FarmsPlayer {
    std::string uniqueUserId;
    bool farmManager;
    std::string lastNickname;
    std::string timeLastConnected;
    bool buyVehicle;
    bool sellVehicle;
    bool buyPlaceable;
    bool sellPlaceable;
    bool manageContracts;
    bool tradeAnimals;
    bool createFields;
    bool landscaping;
    bool hireAssistant;
    bool resetVehicle;
    bool manageProductions;
    bool cutTrees;
    bool manageRights;
    bool transferMoney;
    bool updateFarm;
    bool manageContracting;
};

// FarmsPlayers
//
// The `players` element of a farm.
struct FarmsPlayers {
    std::vector<FarmsPlayer> player;
};

// FarmsFarm
//
// One `farm` element.
struct FarmsFarm {
    std::uint32_t farmId;
    std::string name;
    std::uint32_t color;
    double loan;
    double money;
    FarmsPlayers players;
    FarmsStatistics statistics;
    FarmsFinances finances;
};

// Farms
//
// The root element of farms.xml: its farms, in document order.
struct Farms {
    std::vector<FarmsFarm> farm;
};

// The farms record is also a field of the career record.
const support::record::RecordInfo& describe_record(std::type_identity<Farms>);

// read_farms_xml
//
// Reads farms.xml from the open file, which it closes when it returns. Logs and
// reports nothing; a failure carries the reader's text.
support::Result<Farms> read_farms_xml(FileHandle file);

} // namespace savegame_structs
