/*
 * Builds one flat list of preference key names by copying the named constants and then adding the
 * numbered vehicle keys made by VehicleKey. The key tests walk the list to compare the texts of
 * the keys, and the preference tests use it to fill a store before a reset. A key left out of this
 * list escapes both checks.
 */
#pragma once
// Every key of the game's table, the five robot keys spelled out.

#include <string>
#include <vector>

#include "vocabulary/pref_keys.h"

namespace sb::testing {

inline std::vector<std::string> EveryPrefKey() {
  using namespace pref_keys;
  std::vector<std::string> keys;
  for (const std::string_view key : {kCoins,
                                     kWelcomeBonus,
                                     kSelectedLevel,
                                     kLevelShootingUnlocked,
                                     kLevelTransportUnlocked,
                                     kSelectedRat,
                                     kModeId,
                                     kPlayerId,
                                     kLevelId,
                                     kUnlockedLevels,
                                     kMusic,
                                     kSound,
                                     kConsentAccepted,
                                     kConsentValue,
                                     kDailyBonusDontShowAgain,
                                     kDailyBonusNumber,
                                     kDailyBonusLastTime,
                                     kLevel,
                                     kRateUs,
                                     kIsRate,
                                     kScore}) {
    keys.emplace_back(key);
  }
  // Vehicle numbers start at 1 and include kVehicleCount, so the first key added here is Vehicle1,
  // not Vehicle0.
  for (int robot = 1; robot <= kVehicleCount; ++robot) keys.push_back(VehicleKey(robot));
  return keys;
}

}  // namespace sb::testing
