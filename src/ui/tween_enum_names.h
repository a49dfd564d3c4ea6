#pragma once
// Scene-file names of the tween engine's settings, so that components can carry an ease, a loop
// type or a rotate mode as designer fields: "OutQuad", "Restart", "FastBeyond360".

#include <string_view>
#include <utility>
#include <vector>

#include "platform/tween/ease.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"

namespace sb {

template <class E>
struct EnumNames;

template <>
struct EnumNames<Ease> {
  static const std::vector<std::pair<std::string_view, Ease>>& Values();
};
template <>
struct EnumNames<LoopType> {
  static const std::vector<std::pair<std::string_view, LoopType>>& Values();
};
template <>
struct EnumNames<RotateMode> {
  static const std::vector<std::pair<std::string_view, RotateMode>>& Values();
};

}  // namespace sb
