/*
 * Describes an image's fields for scene files and keeps its fill amount in range. The enum tables
 * pair each value with its name as text. Loading reaches the private fill field directly, without
 * the setter, so the getter clamps as well.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/data/field_codecs.h"

namespace sb {

const std::vector<std::pair<std::string_view, ImageType>>& EnumNames<ImageType>::Values() {
  static const std::vector<std::pair<std::string_view, ImageType>> values = {
      {"Simple", ImageType::Simple},
      {"Filled", ImageType::Filled},
  };
  return values;
}

const std::vector<std::pair<std::string_view, FillMethod>>& EnumNames<FillMethod>::Values() {
  static const std::vector<std::pair<std::string_view, FillMethod>> values = {
      {"Horizontal", FillMethod::Horizontal},
      {"Vertical", FillMethod::Vertical},
      {"Radial360", FillMethod::Radial360},
  };
  return values;
}

namespace {
std::string DumpImage(const Image& i) {
  return std::string("enabled=") + (i.enabled() ? "1" : "0") +
         " fillAmount=" + FormatNumber(i.fillAmount()) + " color=" + FormatVector(&i.color[0], 4);
}
}  // namespace

SB_REGISTER(Image) {
  Image::Describe(t);
}

void Image::Describe(TypeBuilder<Image>& t) {
  // color and raycastTarget are declared in Graphic, so their member pointers have Graphic's type;
  // naming the value type explicitly lets them convert to Image's.
  t.Field("sprite", &Image::sprite)
      .Field<Vec4>("color", &Image::color)
      .Field<bool>("raycastTarget", &Image::raycastTarget)
      .Field("imageType", &Image::type)  // "type" names the component in scene files
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect)
      .DumpState(&DumpImage);
}

float Image::fillAmount() const {
  // A stored 1.7 reads as 1, while the field itself stays as written.
  return std::clamp(fillAmount_, 0.0f, 1.0f);
}

void Image::SetFillAmount(float amount) {
  // NaN becomes an empty fill, because std::clamp would return it unchanged.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace sb
