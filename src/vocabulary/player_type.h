#pragma once
// The player's form. The names print as given (a log line uses them).

#include <cstdint>
#include <string_view>

#include "platform/data/field_codecs.h"

namespace sb {

enum class PlayerType : int32_t { Robot = 0, Car = 1, Flying = 2, Animal = 3 };

std::string_view ToString(PlayerType type);

template <>
struct EnumNames<PlayerType> {
  static const std::vector<std::pair<std::string_view, PlayerType>>& Values();
};

}  // namespace sb
