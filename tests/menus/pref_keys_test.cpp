/*
 * Checks how vehicle keys are put together and that the listed keys stay distinct when case is
 * ignored.
 */
#include "vocabulary/pref_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "menus/every_pref_key.h"

namespace sb {
namespace {

TEST(PrefKeys, VehicleKeyIsThePrefixAndTheRobotsNumber) {
  EXPECT_EQ(pref_keys::VehicleKey(1), "Vehicle1");
  EXPECT_EQ(pref_keys::VehicleKey(5), "Vehicle5");
  EXPECT_EQ(pref_keys::VehicleKey(12), "Vehicle12");
}

TEST(PrefKeys, NoTwoKeysShareATextOrDifferOnlyInCase) {
  const std::vector<std::string> keys = testing::EveryPrefKey();
  std::set<std::string> folded;
  for (std::string key : keys) {
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(key).second) << "two keys fold to " << key;
  }
}

}  // namespace
}  // namespace sb
