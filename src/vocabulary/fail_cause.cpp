/*
 * Gives each FailCause its scene-file name and its message; a new cause needs an entry in both
 * places.
 */
#include "vocabulary/fail_cause.h"

namespace sb {

const std::vector<std::pair<std::string_view, FailCause>>& EnumNames<FailCause>::Values() {
  static const std::vector<std::pair<std::string_view, FailCause>> values = {
      {"destroyed", FailCause::Destroyed},
      {"water", FailCause::Water},
      {"pit", FailCause::Pit},
      {"world", FailCause::LeftWorld}};
  return values;
}

std::string_view FailMessage(FailCause cause) {
  switch (cause) {
    case FailCause::Destroyed:
      return "Your robot was destroyed.";
    case FailCause::Water:
      return "You fell into the water.";
    case FailCause::Pit:
      return "You fell into a pit.";
    case FailCause::LeftWorld:
      return "You left the world.";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "Your robot was destroyed.";
}

}  // namespace sb
