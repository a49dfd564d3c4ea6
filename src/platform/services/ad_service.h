#pragma once
// The ad mediation service, simulated in-process. One is installed by the application
// (Services, services.h) and tests install their own. Main thread only.
//
//   Initialize(consent)                      readiness follows initDelaySeconds later (real time)
//   CreateBannerView(kind)                   a handle for one banner slot (normal or rectangle)
//   ShowBanner(placement, view), HideBanner  banners; shown once the service is ready
//   ShowInterstitial(placement)              a full-screen ad if one is loaded, else a failure
//   IsInterstitialAvailable, LoadInterstitial
//   IsRewardedVideoAvailable, LoadRewardedVideo, ShowRewardedVideo
//   On(event, owner, handler), Off(id)       event handlers; one whose owner died never runs
//   VisibleBanners, openAd                   what a window draws
//   CloseAd, ClickAd, ClickBanner            what the player does to it
//   SetOutput                                the "ad ..." lines for automation
//
// Timed steps (readiness, reloads, the end of a rewarded video, auto-close) are routines on the
// current engine's real-time clock, so they follow the virtual clock in headless runs and tests.
// The "ad ..." lines report every request that reaches the service, whether an ad shows or not.
// Events are raised at once, on the main thread; a handler must not destroy or replace the
// service it is called from.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/owned_callback.h"
#include "platform/services/service_output.h"

namespace sb {

enum class BannerKind { Normal, Rectangle };
std::string_view BannerKindName(BannerKind kind);  // "normal", "rectangle"

enum class AdFormat { Interstitial, RewardedVideo };

enum class AdEvent {
  InitializationSucceeded,
  InterstitialShown,
  InterstitialFailedToShow,
  InterstitialClosed,
  InterstitialClicked,
  BannerShown,
  BannerFailedToShow,
  BannerClicked,
  BannerRefreshed,
  NativeShown,  // the simulation offers no native format; these exist for registration
  NativeFailedToShow,
  NativeClicked,
  RewardedVideoShown,
  RewardedVideoFailedToShow,
  RewardedVideoRewarded,
  RewardedVideoClosed,
};
std::string_view AdEventName(AdEvent event);

struct AdEventInfo {
  AdEvent event = AdEvent::InitializationSucceeded;
  int placement = -1;
  BannerKind bannerKind = BannerKind::Normal;
  std::string reason;  // why a show failed
};

// A banner slot of one service instance; a default view is empty.
struct BannerView {
  uint32_t service = 0;
  uint32_t index = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(BannerView, BannerView) = default;
};

struct AdServiceDef {
  int placementCount = 6;             // placements 0 .. placementCount - 1
  float initDelaySeconds = 0.5f;      // Initialize to readiness
  float loadSeconds = 1.0f;           // an ad's load, and the reload after one was shown
  float rewardedVideoSeconds = 5.0f;  // play time before the reward
  float autoCloseSeconds = -1.0f;     // interstitials close by themselves; < 0: the player
  float bannerRefreshSeconds = 0.0f;  // refresh visible banners this often; 0: never
  std::string rewardName = "coins";   // what a watched rewarded video earns, as shown
  int rewardAmount = 10;
};
AdServiceDef DefaultAdServiceDef();

class AdService {
 public:
  struct VisibleBanner {
    BannerKind kind;
    int placement;
  };
  struct OpenAd {
    AdFormat format;
    int placement;
  };
  using HandlerId = uint64_t;

  explicit AdService(const AdServiceDef& def = DefaultAdServiceDef());
  ~AdService();
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  void Initialize(bool consent);
  bool initialized() const { return initialized_; }  // Initialize was called
  bool ready() const { return ready_; }              // and readiness followed
  bool consent() const { return consent_; }
  const AdServiceDef& def() const { return def_; }

  BannerView CreateBannerView(BannerKind kind);
  void ShowBanner(int placement, BannerView view);
  void HideBanner(BannerView view);

  void ShowInterstitial(int placement);
  bool IsInterstitialAvailable(int placement) const;
  void LoadInterstitial(int placement);

  bool IsRewardedVideoAvailable(int placement) const;
  void LoadRewardedVideo(int placement);
  void ShowRewardedVideo(int placement);

  // handler takes (const AdEventInfo&) or nothing. It runs only while owner is alive.
  template <class F>
  HandlerId On(AdEvent event, Ref<Object> owner, F&& handler);
  void Off(HandlerId id);
  std::size_t HandlerCount() const;  // live handlers

  std::vector<VisibleBanner> VisibleBanners() const;  // normal before rectangle
  std::optional<OpenAd> openAd() const { return open_; }
  void CloseAd();
  void ClickAd();
  void ClickBanner(BannerKind kind);

  void SetOutput(ServiceOutput* output) { output_ = output; }

 private:
  friend class Services;
  struct StandIn {};
  explicit AdService(StandIn);

  struct Handler {
    HandlerId id;
    AdEvent event;
    OwnedCallback<const AdEventInfo&> callback;
  };
  struct Slot {
    BannerKind kind;
    bool requested = false;
    bool visible = false;
    int placement = -1;
    uint32_t serial = 0;  // changes with each show and hide, so stale refreshes drop
  };
  struct Inventory {
    bool loaded = false;
    bool loading = false;
  };

  HandlerId Add(AdEvent event, Ref<Object> owner, std::function<void(const AdEventInfo&)> fn);
  void Raise(AdEventInfo info);
  void Raise(AdEvent event, int placement);
  void Emit(const std::string& line);
  void After(float seconds, std::function<void()> step);
  bool ValidPlacement(int placement) const;
  Slot* Find(BannerView view);
  void MakeReady();
  void Reveal(Slot& slot);
  void ScheduleRefresh(Slot& slot);
  void StartLoad(std::vector<Inventory>& inventory, int placement);
  void Open(AdFormat format, int placement);
  void Close(bool rewarded);

  AdServiceDef def_;
  bool standIn_ = false;
  uint32_t serial_;
  bool initialized_ = false;
  bool ready_ = false;
  bool consent_ = false;
  uint32_t initSerial_ = 0;
  std::vector<Slot> slots_;
  std::vector<Inventory> interstitials_;
  std::vector<Inventory> rewarded_;
  std::optional<OpenAd> open_;
  uint32_t openSerial_ = 0;
  std::vector<Handler> handlers_;
  HandlerId nextHandler_ = 1;
  ServiceOutput* output_ = nullptr;
  std::shared_ptr<int> lifetime_;  // routines hold a weak copy and drop their step once it dies
};

template <class F>
AdService::HandlerId AdService::On(AdEvent event, Ref<Object> owner, F&& handler) {
  if constexpr (std::is_invocable_v<F&, const AdEventInfo&>) {
    return Add(event, owner, std::function<void(const AdEventInfo&)>(std::forward<F>(handler)));
  } else {
    static_assert(std::is_invocable_v<F&>, "an ad event handler takes (const AdEventInfo&) or ()");
    return Add(event, owner, [fn = std::forward<F>(handler)](const AdEventInfo&) mutable { fn(); });
  }
}

}  // namespace sb
