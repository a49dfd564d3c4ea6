/*
 * Converts between easing values and their names through one table indexed by the enum's number,
 * so both lists must keep the same order.
 */
#include "platform/tween/ease.h"

#include <array>

namespace sb {
namespace {

// One line per family.
// clang-format off
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
};
// clang-format on

}  // namespace

std::string_view EaseName(Ease ease) {
  // A number outside the enum reads as Linear instead of indexing past the table.
  const auto i = static_cast<std::size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

// The match is exact, including case; on failure the caller's ease stays unchanged.
bool EaseFromName(std::string_view name, Ease& ease) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      ease = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

}  // namespace sb
