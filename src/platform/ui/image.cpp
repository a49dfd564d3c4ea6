/*
 * Registers the image's designer fields with their enum names and guards the fill amount. Scene
 * data reaches fillAmount_ through the registered field without passing SetFillAmount, so the
 * range is enforced both when code writes the value and when it is read.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/data/field_codecs.h"

namespace sb {

const std::vector<std::pair<std::string_view, ImageType>>& EnumNames<ImageType>::Values() {
  // Built at the first call and kept from then on, so the returned reference stays valid between
  // calls.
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
  // FormatVector gets the address of the first component and a count of 4, so it relies on r, g, b
  // and a lying next to each other.
  return std::string("enabled=") + (i.enabled() ? "1" : "0") +
         " fillAmount=" + FormatNumber(i.fillAmount()) + " color=" + FormatVector(&i.color[0], 4);
}
}  // namespace

SB_REGISTER(Image) {
  Image::Describe(t);
}

void Image::Describe(TypeBuilder<Image>& t) {
  // color and raycastTarget are declared in Graphic, so &Image::color is a pointer to a member of
  // Graphic; those two calls therefore spell out the value type. Being a member, Describe can also
  // name the private fillAmount_.
  t.Field("sprite", &Image::sprite, "the picture drawn (assets/textures/); none: a plain rectangle")
      .Field<Vec4>("color", &Image::color, "tint, r g b a from 0 to 1")
      .Field<bool>("raycastTarget", &Image::raycastTarget, "catches pointer input")
      .Field("imageType", &Image::type,
             "Simple or Filled")  // "type" names the component in scene files
      .Field("fillMethod", &Image::fillMethod,
             "how a Filled image fills: horizontally, vertically or radially")
      .Field("fillAmount", &Image::fillAmount_, "share shown of a Filled image, 0 to 1")
      .Field("fillOrigin", &Image::fillOrigin, "the side or corner a Filled image fills from")
      .Field("fillClockwise", &Image::fillClockwise, "a radial fill turns clockwise")
      .Field("preserveAspect", &Image::preserveAspect,
             "keeps the sprite's proportions inside the rect")
      .DumpState(&DumpImage);
}

float Image::fillAmount() const {
  return std::clamp(fillAmount_, 0.0f, 1.0f);
}

void Image::SetFillAmount(float amount) {
  // NaN becomes 0, an empty fill, because std::clamp would return it unchanged; otherwise 1.3 is
  // stored as 1 and -0.2 as 0.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace sb
