#pragma once
// A text label. Drawn with the game's font; here it is the text and how it sits in its rect.
//
//   TextAnchor                        where the text sits in its rectangle (nine places)
//   text, fontSize, alignment, color  designer fields (color from Graphic)

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/graphic.h"

namespace sb {

template <class E>
struct EnumNames;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
template <>
struct EnumNames<TextAnchor> {
  static const std::vector<std::pair<std::string_view, TextAnchor>>& Values();
};

class Text final : public ComponentOf<Text, Graphic> {
 public:
  Text() { color = Vec4(0.196f, 0.196f, 0.196f, 1.0f); }  // dark grey, readable on white

  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace sb
