#include "menus/selection_common.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "services/ads_utility.h"

namespace sb {

namespace {
constexpr int kSelectionNormalBannerPlacement = 0;
constexpr int kSelectionRectangleBannerPlacement = 1;
// The scene is read at 0.9 and only switched on the next frame; the bar is full by then.
constexpr float kLoadReadProgress = 0.9f;
}  // namespace

void ShowScreenBanner() {
  AdsUtility::showBanner(kSelectionNormalBannerPlacement, AdsUtility::BannerViewNormal);
  AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
}

void ShowLevelBanner() {
  AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
  AdsUtility::showBanner(kSelectionRectangleBannerPlacement, AdsUtility::BannerViewRectangle);
}

float LoadingBarValue(float progress) {
  return progress >= kLoadReadProgress ? 1.0f : progress;
}

void LoadingBar::BeginWait(float now, float seconds) {
  waitStart_ = now;
  wait_ = seconds;
}

float LoadingBar::Value(float now, const AsyncOperation* load) const {
  if (load) return kWaitShare + (1.0f - kWaitShare) * LoadingBarValue(load->progress());
  if (!running()) return 0.0f;
  const float waited = wait_ > 0.0f ? std::clamp((now - waitStart_) / wait_, 0.0f, 1.0f) : 1.0f;
  return kWaitShare * waited;
}

void SetActiveIfSet(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}

void StayOnScreen(std::shared_ptr<AsyncOperation>& async, LoadingBar& bar,
                  const Ref<GameObject>& loadScreen) {
  async.reset();
  bar.Reset();
  SetActiveIfSet(loadScreen, false);
}

Routine LoadOrStay(std::string scene, std::shared_ptr<AsyncOperation>& async, LoadingBar& bar,
                   Ref<GameObject> loadScreen) {
  async = Scenes().LoadSceneAsync(scene);
  const std::shared_ptr<AsyncOperation> op = async;
  // The predicate holds a plain pointer (op keeps it alive): a routine stopped mid-wait, as
  // happens when the new scene replaces this one, must not release shared state from it.
  const AsyncOperation* pending = op.get();
  auto done = [pending] { return pending->isDone(); };
  co_await WaitUntil{done};
  // A load that failed leaves this screen up: take the loading screen down so the player can
  // choose again instead of facing a bar that never fills.
  if (op->failed() && async == op) StayOnScreen(async, bar, loadScreen);
}

}  // namespace sb
