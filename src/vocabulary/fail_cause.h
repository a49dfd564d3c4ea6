#pragma once
// Why a level failed, as the fail window tells it: the robot destroyed (health run out), a fall
// into water or a pit (fail zones), or a fall out of the world (the level's WorldBounds).
// Scene files name it "destroyed", "water", "pit" or "world".

#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/field_codecs.h"

namespace sb {

enum class FailCause { Destroyed, Water, Pit, LeftWorld };

template <>
struct EnumNames<FailCause> {
  static const std::vector<std::pair<std::string_view, FailCause>>& Values();
};

// The fail window's message: "Your robot was destroyed." and the like.
std::string_view FailMessage(FailCause cause);

}  // namespace sb
