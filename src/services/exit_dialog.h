#pragma once
// The house ad of the main menu's exit dialog: each opening draws one entry of adsArray at
// random and shows its image; the ad button opens that entry's address.
//
//   Ads                               one house ad: image, address, BundleId (unused)
//   _adsImage, adsArray, random       fields; random is the entry shown, -1 with no entries
//   OnAdsButtonClick()                opens the shown entry's _url
//   Close()                           the cancel button: hides the dialog

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/field_codecs.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

namespace sb {

struct Ads {
  Ref<Sprite> _image;
  std::string _url;
  std::string BundleId;
};

template <>
struct RecordFields<Ads> {
  static void Describe(RecordBuilder<Ads>& r);
};

class ExitDialog final : public ComponentOf<ExitDialog> {
 public:
  Ref<Image> _adsImage;
  std::vector<Ads> adsArray;
  int random = 0;

  void OnEnable() override;
  void OnAdsButtonClick();
  void Close();
};

}  // namespace sb
