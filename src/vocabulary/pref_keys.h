#pragma once
// Every key of the saved-state store, with its exact text: case and spaces count.
// Each line gives the value's kind and what a read of the missing key yields.

#include <string>
#include <string_view>

namespace sb::pref_keys {

inline constexpr std::string_view kCoins = "COINS";                   // int, 0: the coin balance
inline constexpr std::string_view kWelcomeBonus = "welcomeBonus";     // int, 0: 1 once paid
inline constexpr std::string_view kSelectedLevel = "Selected Level";  // int, 0: level index in mode
inline constexpr std::string_view kLevelShootingUnlocked = "LevelShootingUnlocked";    // int, 0
inline constexpr std::string_view kLevelTransportUnlocked = "LevelTransportUnlocked";  // int, 0
inline constexpr std::string_view kVehiclePrefix = "Vehicle";  // + n: int, 0; 1 when robot n owned
inline constexpr int kVehicleCount = 5;
inline constexpr std::string_view kSelectedRat = "selectedRat";  // int, 0: robot in play, 0 none
inline constexpr std::string_view kModeId = "MODE_ID";           // int, 0
inline constexpr std::string_view kPlayerId = "PLAYER_ID";  // int, 0: index of the robot in play
inline constexpr std::string_view kLevelId = "LEVEL_ID";    // int, written but never read
inline constexpr std::string_view kUnlockedLevels = "UNLOCKED_LEVELS";   // int, 1
inline constexpr std::string_view kMusic = "Music";                      // float, 0.0
inline constexpr std::string_view kSound = "Sound";                      // float, 0.0
inline constexpr std::string_view kConsentAccepted = "ConsentAccepted";  // int, 0
inline constexpr std::string_view kConsentValue = "ConsentValue";        // int, 0
inline constexpr std::string_view kDailyBonusDontShowAgain =
    "DAILY_BONUS_DONT_SHOW_AGAIN";                                                 // int, 1
inline constexpr std::string_view kDailyBonusNumber = "DAILY_BONUS_NUMBER_";       // int, 0
inline constexpr std::string_view kDailyBonusLastTime = "DAILY_BONUS_LAST_TIME_";  // string, ""
inline constexpr std::string_view kLevel = "level";    // int, 1: Preferences::_level
inline constexpr std::string_view kRateUs = "rateUs";  // int, 1: Preferences::_rateUs
inline constexpr std::string_view kIsRate = "israte";  // int, 0: Preferences::_isRate
inline constexpr std::string_view kScore = "score";    // int, 0: Preferences::_score

// "Vehicle" followed by the robot's 1-based number in decimal: "Vehicle1" .. "Vehicle5".
std::string VehicleKey(int robotNumber);

}  // namespace sb::pref_keys
