#pragma once
// What the simulated ad service shows, drawn in the window so that a player meets the ads the
// game asks for: a canvas of its own in the persistent scene, above every other, that follows
// the installed service (Services::ads()) each frame. Every view says plainly that it is a
// simulated ad. Headless runs don't install it; their "ad ..." lines are the same either way.
//
//   banners        a strip at the bottom centre (normal) or a box at the bottom left
//                  (rectangle) while the service shows one; a click on it is a banner click
//   interstitial   a full-screen card; its close button appears closeAfterSeconds (real time)
//                  after it opened; a click on the card is an ad click
//   rewarded video a full-screen card with the time left and the reward, which the service
//                  pays when the video ends; Skip closes it without one; then a short notice
//                  of the reward earned
//
//   AdOverlay::Install(engine, def)   the overlay object (once; again returns the same)
//   AdOverlay::Current()              the installed one, or null
//   covering()                        a full-screen ad is up: it takes the keys and the pointer
//   Dismiss()                         Escape or Enter (a gamepad's A, B, Start or Back): closes
//                                     the interstitial once it may close, skips a video
//   closable()                        the interstitial's close button is up
//   CloseAd, ClickAd, ClickBanner*    the views' button handlers

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/ad_service.h"
#include "platform/ui/sprite.h"

namespace sb {

class Image;
class Text;

// One made-up ad: a picture (a PNG file; none or unreadable: text only) and its words.
struct AdCreative {
  std::string image;
  std::string title;
  std::string line;
};

struct AdOverlayDef {
  float closeAfterSeconds = 3.0f;     // an interstitial can't be closed before this
  float rewardNoticeSeconds = 2.5f;   // how long the reward earned is shown
  std::vector<AdCreative> creatives;  // shown in turn; at least one stands in when empty
};
AdOverlayDef DefaultAdOverlayDef();

class AdOverlay final : public ComponentOf<AdOverlay> {
 public:
  static constexpr int kSortingOrder = 30000;  // above every canvas of the game

  static AdOverlay& Install(Engine& engine, const AdOverlayDef& def = DefaultAdOverlayDef());
  static AdOverlay* Current();

  bool covering() const;
  bool closable() const;
  void Dismiss();

  void CloseAd();
  void ClickAd();
  void ClickNormalBanner();
  void ClickRectangleBanner();

  void Update() override;
  void OnDestroy() override;

 private:
  struct Banner {
    GameObject* root = nullptr;
    Text* label = nullptr;
    Text* badge = nullptr;
    Image* picture = nullptr;
    int shownPlacement = -2;
  };
  void Build(const AdOverlayDef& def);
  void Listen();
  void OnOpened(AdFormat format, int placement);
  void SyncBanners(AdService& ads);
  void SyncFullScreen(AdService& ads, float now);
  void ShowCreative(Image* picture, Text* title, Text* line);

  AdOverlayDef def_;
  std::vector<Ref<Sprite>> pictures_;  // per creative; empty where it has none
  std::size_t nextCreative_ = 0;
  AdService* listening_ = nullptr;  // the service the handlers are on
  std::vector<AdService::HandlerId> handlers_;

  Banner normal_, rectangle_;
  GameObject* full_ = nullptr;
  Image* cardImage_ = nullptr;
  Image* picture_ = nullptr;
  Text* heading_ = nullptr;
  Text* title_ = nullptr;
  Text* body_ = nullptr;
  Text* countdown_ = nullptr;
  Text* hint_ = nullptr;
  GameObject* close_ = nullptr;
  Text* closeLabel_ = nullptr;
  GameObject* progress_ = nullptr;
  Image* progressFill_ = nullptr;
  GameObject* notice_ = nullptr;
  Text* noticeLabel_ = nullptr;

  bool open_ = false;
  AdFormat format_ = AdFormat::Interstitial;
  int placement_ = -1;
  float openedAt_ = 0.0f;
  float noticeUntil_ = -1.0f;
  bool clicked_ = false;
};

}  // namespace sb
