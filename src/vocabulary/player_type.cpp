/*
 * Keeps the form names in one table that ToString searches too, so both give the same spelling.
 */
#include "vocabulary/player_type.h"

namespace sb {

const std::vector<std::pair<std::string_view, PlayerType>>& EnumNames<PlayerType>::Values() {
  static const std::vector<std::pair<std::string_view, PlayerType>> values = {
      {"Robot", PlayerType::Robot},
      {"Car", PlayerType::Car},
      {"Flying", PlayerType::Flying},
      {"Animal", PlayerType::Animal}};
  return values;
}

std::string_view ToString(PlayerType type) {
  for (const auto& [name, value] : EnumNames<PlayerType>::Values())
    if (value == type) return name;
  // A value without an entry, such as 7 cast to PlayerType.
  return "Unknown";
}

}  // namespace sb
