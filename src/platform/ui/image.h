#pragma once
// A sprite drawn in a rectangle, whole or partly filled (health bars, cooldown rings).
//
//   ImageType, FillMethod             Simple or Filled; Horizontal, Vertical, Radial360
//   sprite, color, type, fillMethod, fillOrigin, fillClockwise, preserveAspect (scene files
//                                     write type as "imageType": "type" names the component)
//   fillAmount, SetFillAmount         always 0..1: writes are clamped, a scene file's value too

#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

namespace sb {

template <class E>
struct EnumNames;
template <class T>
class TypeBuilder;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<ImageType> {
  static const std::vector<std::pair<std::string_view, ImageType>>& Values();
};
template <>
struct EnumNames<FillMethod> {
  static const std::vector<std::pair<std::string_view, FillMethod>>& Values();
};

class Image final : public ComponentOf<Image, Graphic> {
 public:
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial360 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const;
  void SetFillAmount(float amount);

  static void Describe(TypeBuilder<Image>& t);

 private:
  float fillAmount_ = 1.0f;  // as written; fillAmount() clamps
};

}  // namespace sb
