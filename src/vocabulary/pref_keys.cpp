/*
 * Joins prefix and unpadded decimal number: 3 gives "Vehicle3".
 */
#include "vocabulary/pref_keys.h"

namespace sb::pref_keys {

std::string VehicleKey(int robotNumber) {
  return std::string(kVehiclePrefix) + std::to_string(robotNumber);
}

}  // namespace sb::pref_keys
