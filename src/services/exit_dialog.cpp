/*
 * Draws a house ad each time the exit dialog is enabled and opens its address on a click. The
 * drawn index, kept in random, links the two steps: OnEnable sets it and the click handler looks
 * the entry up again.
 */
#include "services/exit_dialog.h"

#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/services/services.h"

namespace sb {

void RecordFields<Ads>::Describe(RecordBuilder<Ads>& r) {
  r.Field("_image", &Ads::_image).Field("_url", &Ads::_url).Field("BundleId", &Ads::BundleId);
}

SB_REGISTER(ExitDialog) {
  t.Field("_adsImage", &ExitDialog::_adsImage, "shows the house ad's picture")
      .Field("adsArray", &ExitDialog::adsArray, "the house ads, one drawn at random each opening")
      .Field("random", &ExitDialog::random, "state: the ad on show, -1 with none")
      .Handler("OnAdsButtonClick", &ExitDialog::OnAdsButtonClick)
      .Handler("Close", &ExitDialog::Close);
}

void ExitDialog::OnEnable() {
  // An empty list has nothing to draw from; the dialog still works without its house ad.
  if (adsArray.empty()) {
    // Overwrites any index from an earlier opening, so a click finds no entry and does nothing.
    random = -1;
    return;
  }
  // The result indexes the array unchecked, so the upper bound must be exclusive: three entries
  // give 0, 1 or 2. Without an image the draw still stands and the click still works.
  random = Random::Global().Range(0, static_cast<int>(adsArray.size()));
  if (Image* image = _adsImage.Get()) image->sprite = adsArray[random]._image;
}

void ExitDialog::OnAdsButtonClick() {
  // adsArray and random are public fields that can change after the draw, so the index is checked
  // again.
  if (random < 0 || random >= static_cast<int>(adsArray.size())) return;
  Services::urls().Open(adsArray[random]._url);
}

// Deactivates the whole object; making it active again runs OnEnable and draws anew.
void ExitDialog::Close() {
  gameObject().SetActive(false);
}

}  // namespace sb
