/*
 * Lists names with their values for three enums of the tween engine, each list built on its first
 * call and then reused. The ease names come from the engine itself; the loop and rotate names are
 * spelled out here, so a new value in those enums needs a new entry.
 */
#include "ui/tween_enum_names.h"

namespace sb {

const std::vector<std::pair<std::string_view, Ease>>& EnumNames<Ease>::Values() {
  static const auto values = [] {
    std::vector<std::pair<std::string_view, Ease>> v;
    // Relies on the eases being numbered from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < kEaseCount; ++i)
      v.emplace_back(EaseName(static_cast<Ease>(i)), static_cast<Ease>(i));
    return v;
  }();
  return values;
}

const std::vector<std::pair<std::string_view, LoopType>>& EnumNames<LoopType>::Values() {
  static const std::vector<std::pair<std::string_view, LoopType>> values = {
      {"Restart", LoopType::Restart},
      {"Yoyo", LoopType::Yoyo},
      {"Incremental", LoopType::Incremental},
  };
  return values;
}

const std::vector<std::pair<std::string_view, RotateMode>>& EnumNames<RotateMode>::Values() {
  static const std::vector<std::pair<std::string_view, RotateMode>> values = {
      {"Fast", RotateMode::Fast},
      {"FastBeyond360", RotateMode::FastBeyond360},
      {"WorldAxisAdd", RotateMode::WorldAxisAdd},
      {"LocalAxisAdd", RotateMode::LocalAxisAdd},
  };
  return values;
}

}  // namespace sb
