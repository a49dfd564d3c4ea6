/*
 * Simulates an ad service: banners, interstitials and rewarded videos go through loading, showing
 * and closing on timers, with no ad network involved. Calls change the state of slots and
 * placements, and Raise passes the outcome to the registered handlers. Timed steps go through
 * After into the running engine's routines, and nothing can be shown until the one started by
 * Initialize has reached MakeReady. Timers are not cancelled: most carry a serial number and do
 * nothing if it has moved on. Handlers may call back into the service, so state is updated before
 * an event is raised.
 */
#include "platform/services/ad_service.h"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace sb {
namespace {

// Gives every service its own number, so that a BannerView made by one is refused by another.
std::atomic<uint32_t> nextServiceSerial{1};

// An engine-owned routine: the service may be gone by the time it fires.
Routine DelayedStep(float seconds, std::weak_ptr<int> lifetime, std::function<void()> step) {
  // The parameters are taken by value because they must live in the coroutine while it waits.
  co_await WaitForSecondsRealtime{seconds};
  if (!lifetime.expired()) step();
}

}  // namespace

std::string_view BannerKindName(BannerKind kind) {
  return kind == BannerKind::Normal ? "normal" : "rectangle";
}

std::string_view AdEventName(AdEvent event) {
  switch (event) {
    case AdEvent::InitializationSucceeded:
      return "InitializationSucceeded";
    case AdEvent::InterstitialShown:
      return "InterstitialShown";
    case AdEvent::InterstitialFailedToShow:
      return "InterstitialFailedToShow";
    case AdEvent::InterstitialClosed:
      return "InterstitialClosed";
    case AdEvent::InterstitialClicked:
      return "InterstitialClicked";
    case AdEvent::BannerShown:
      return "BannerShown";
    case AdEvent::BannerFailedToShow:
      return "BannerFailedToShow";
    case AdEvent::BannerClicked:
      return "BannerClicked";
    case AdEvent::BannerRefreshed:
      return "BannerRefreshed";
    case AdEvent::NativeShown:
      return "NativeShown";
    case AdEvent::NativeFailedToShow:
      return "NativeFailedToShow";
    case AdEvent::NativeClicked:
      return "NativeClicked";
    case AdEvent::RewardedVideoShown:
      return "RewardedVideoShown";
    case AdEvent::RewardedVideoFailedToShow:
      return "RewardedVideoFailedToShow";
    case AdEvent::RewardedVideoRewarded:
      return "RewardedVideoRewarded";
    case AdEvent::RewardedVideoClosed:
      return "RewardedVideoClosed";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new event is not handled above.
  return "Unknown";
}

AdServiceDef DefaultAdServiceDef() {
  return AdServiceDef{};
}

// A negative placementCount becomes 0, which makes every placement invalid. rewarded_ takes its
// size from interstitials_, so interstitials_ must stay declared first in the class: members are
// initialised in declaration order.
AdService::AdService(const AdServiceDef& def)
    : def_(def),
      serial_(nextServiceSerial++),
      interstitials_(static_cast<std::size_t>(std::max(def.placementCount, 0))),
      rewarded_(interstitials_.size()),
      lifetime_(std::make_shared<int>(0)) {}

AdService::AdService(StandIn) : AdService(DefaultAdServiceDef()) {
  standIn_ = true;
}

AdService::~AdService() = default;

void AdService::Initialize(bool consent) {
  if (standIn_) return;
  initialized_ = true;
  consent_ = consent;
  // Only the latest call counts. After two quick calls initSerial_ is 2, so the first timer,
  // holding 1, does nothing and the second makes the service ready.
  const uint32_t serial = ++initSerial_;
  After(def_.initDelaySeconds, [this, serial] {
    if (serial == initSerial_) MakeReady();
  });
}

// Interstitials are all loaded at once, while rewarded videos load only if they were asked for
// earlier. ready_ has to be set first, because StartLoad starts no timer without it.
void AdService::MakeReady() {
  ready_ = true;
  for (Inventory& ad : interstitials_) ad = {true, false};
  for (int p = 0; p < static_cast<int>(rewarded_.size()); ++p) {
    if (!rewarded_[p].loading) continue;
    // StartLoad skips an entry already marked as loading, so the mark is cleared to let the real
    // timer start.
    rewarded_[p].loading = false;
    StartLoad(rewarded_, p);
  }
  // By index: a BannerShown handler may create views.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].requested && !slots_[i].visible) Reveal(slots_[i]);
  Raise(AdEvent::InitializationSucceeded, -1);
}

BannerView AdService::CreateBannerView(BannerKind kind) {
  if (standIn_) return {};
  slots_.push_back(Slot{kind});
  // The index is the slot count after the push, so the first view gets 1 and 0 never names a slot.
  return BannerView{serial_, static_cast<uint32_t>(slots_.size())};
}

// Slots are never removed, so a view stays valid as long as its service. The pointer does not:
// CreateBannerView may move the slots.
AdService::Slot* AdService::Find(BannerView view) {
  if (view.service != serial_ || view.index == 0 || view.index > slots_.size()) return nullptr;
  return &slots_[view.index - 1];
}

void AdService::ShowBanner(int placement, BannerView view) {
  if (standIn_) return;
  Slot* slot = Find(view);
  if (!slot) {
    Log::Warning("Ad service: show banner: unknown banner view");
    return;
  }
  Emit(fmt::format("ad banner show {} {}", placement, BannerKindName(slot->kind)));
  if (!ValidPlacement(placement)) {
    Raise({AdEvent::BannerFailedToShow, placement, slot->kind, "no such placement"});
    return;
  }
  slot->requested = true;
  slot->placement = placement;
  // Showing again, like hiding, outdates the refresh timer of the previous show.
  ++slot->serial;
  // Before readiness the request waits; MakeReady shows it.
  if (ready_) Reveal(*slot);
}

void AdService::HideBanner(BannerView view) {
  if (standIn_) return;
  Slot* slot = Find(view);
  if (!slot) {
    Log::Warning("Ad service: hide banner: unknown banner view");
    return;
  }
  Emit(fmt::format("ad banner hide {}", BannerKindName(slot->kind)));
  slot->requested = false;
  slot->visible = false;
  ++slot->serial;
}

void AdService::Reveal(Slot& slot) {
  slot.visible = true;
  // The event data is copied out of the slot here, so it stays usable if a handler makes the slots
  // move.
  const AdEventInfo info{AdEvent::BannerShown, slot.placement, slot.kind, {}};
  ScheduleRefresh(slot);
  Raise(info);  // last: a handler may create views, which moves the slots
}

// Each refresh schedules the next one, until the banner is hidden or shown anew. A period of zero
// or less turns refreshing off.
void AdService::ScheduleRefresh(Slot& slot) {
  if (def_.bannerRefreshSeconds <= 0.0f) return;
  // The timer keeps an index because a reference to the slot could dangle by the time it fires.
  const std::size_t index = static_cast<std::size_t>(&slot - slots_.data());
  const uint32_t serial = slot.serial;
  After(def_.bannerRefreshSeconds, [this, index, serial] {
    Slot& s = slots_[index];
    // If a banner is shown (serial 1), hidden (2) and shown again (3), the first timer still holds
    // 1 and stops here, so only one refresh chain goes on.
    if (!s.visible || s.serial != serial) return;
    ScheduleRefresh(s);
    Raise({AdEvent::BannerRefreshed, s.placement, s.kind, {}});
  });
}

void AdService::ShowInterstitial(int placement) {
  if (standIn_) return;
  Emit(fmt::format("ad interstitial {}", placement));
  // The order matters: the placement is checked first so that the array access in the last test
  // stays in range. open_ covers both formats, so an open video also blocks an interstitial.
  const char* reason = !ValidPlacement(placement)          ? "no such placement"
                       : !ready_                           ? "the service is not ready"
                       : open_                             ? "another ad is open"
                       : !interstitials_[placement].loaded ? "no ad is loaded"
                                                           : nullptr;
  if (reason) {
    Raise({AdEvent::InterstitialFailedToShow, placement, BannerKind::Normal, reason});
    return;
  }
  Open(AdFormat::Interstitial, placement);
}

bool AdService::IsInterstitialAvailable(int placement) const {
  return ValidPlacement(placement) && ready_ && interstitials_[placement].loaded;
}

void AdService::LoadInterstitial(int placement) {
  if (standIn_ || !ValidPlacement(placement)) return;
  StartLoad(interstitials_, placement);
}

bool AdService::IsRewardedVideoAvailable(int placement) const {
  return ValidPlacement(placement) && ready_ && rewarded_[placement].loaded;
}

void AdService::LoadRewardedVideo(int placement) {
  if (standIn_) return;
  if (!ValidPlacement(placement)) {
    Log::Warning(fmt::format("Ad service: load rewarded video: no placement {}", placement));
    return;
  }
  StartLoad(rewarded_, placement);
}

void AdService::ShowRewardedVideo(int placement) {
  if (standIn_) return;
  const char* reason = !ValidPlacement(placement)     ? "no such placement"
                       : !ready_                      ? "the service is not ready"
                       : open_                        ? "another ad is open"
                       : !rewarded_[placement].loaded ? "no video is loaded"
                                                      : nullptr;
  if (reason) {
    Raise({AdEvent::RewardedVideoFailedToShow, placement, BannerKind::Normal, reason});
    return;
  }
  Open(AdFormat::RewardedVideo, placement);
}

// Does nothing if an ad is loaded or on its way, so repeated calls never stack timers. Before
// readiness it only leaves the loading mark.
void AdService::StartLoad(std::vector<Inventory>& inventory, int placement) {
  Inventory& ad = inventory[placement];
  if (ad.loaded || ad.loading) return;
  ad.loading = true;
  if (!ready_) return;  // MakeReady picks it up
  std::vector<Inventory>* which = &inventory;
  After(def_.loadSeconds, [which, placement] { (*which)[placement] = {true, false}; });
}

void AdService::Open(AdFormat format, int placement) {
  std::vector<Inventory>& inventory = format == AdFormat::Interstitial ? interstitials_ : rewarded_;
  // Showing uses up the loaded ad. An interstitial is reloaded at once below; a rewarded video
  // needs another LoadRewardedVideo.
  inventory[placement] = {false, false};
  open_ = OpenAd{format, placement};
  const uint32_t serial = ++openSerial_;
  if (format == AdFormat::Interstitial) {
    StartLoad(interstitials_, placement);  // the next one for this placement
    // A negative time means no automatic close: the ad stays open until CloseAd.
    if (def_.autoCloseSeconds >= 0.0f) {
      After(def_.autoCloseSeconds, [this, serial] {
        if (serial == openSerial_) Close(false);
      });
    }
    Raise(AdEvent::InterstitialShown, placement);
  } else {
    After(def_.rewardedVideoSeconds, [this, serial] {
      if (serial == openSerial_) Close(true);
    });
    Raise(AdEvent::RewardedVideoShown, placement);
  }
}

// The ad is copied and open_ cleared before any event, so a handler may open the next ad right
// away. Raising openSerial_ outdates the pending timer: an ad opened as 1 and closed by hand moves
// it to 2, and the timer holding 1 is ignored. The reward event precedes the closed event.
void AdService::Close(bool completed) {
  if (!open_) return;
  const OpenAd ad = *open_;
  open_.reset();
  ++openSerial_;
  if (ad.format == AdFormat::Interstitial) {
    Raise(AdEvent::InterstitialClosed, ad.placement);
    return;
  }
  if (completed) Raise(AdEvent::RewardedVideoRewarded, ad.placement);
  Raise(AdEvent::RewardedVideoClosed, ad.placement);
}

// Closing a rewarded video this way counts as not completed, so no reward event is raised.
void AdService::CloseAd() {
  Close(false);
}

void AdService::ClickAd() {
  if (open_ && open_->format == AdFormat::Interstitial)
    Raise(AdEvent::InterstitialClicked, open_->placement);
}

void AdService::ClickBanner(BannerKind kind) {
  for (const Slot& slot : slots_) {
    if (slot.visible && slot.kind == kind) {
      Raise({AdEvent::BannerClicked, slot.placement, kind, {}});
      // Leaving at once matters: the handler may have created a view, and the loop could not go on
      // over moved slots.
      return;
    }
  }
}

// Normal banners come first, then rectangles, each group in the order its views were created.
std::vector<AdService::VisibleBanner> AdService::VisibleBanners() const {
  std::vector<VisibleBanner> out;
  for (BannerKind kind : {BannerKind::Normal, BannerKind::Rectangle})
    for (const Slot& slot : slots_)
      if (slot.visible && slot.kind == kind) out.push_back({kind, slot.placement});
  return out;
}

AdService::HandlerId AdService::Add(AdEvent event, Ref<Object> owner,
                                    std::function<void(const AdEventInfo&)> fn) {
  // A result of 0 means that nothing was registered.
  if (standIn_) return 0;
  if (!owner.Alive() || !fn) {
    Log::Warning(
        fmt::format("Ad service: a handler for {} needs a live owner", AdEventName(event)));
    return 0;
  }
  // Handlers of owners that are gone would only pile up across scene loads.
  std::erase_if(handlers_, [](const Handler& h) { return !h.callback.alive(); });
  const HandlerId id = nextHandler_++;
  handlers_.push_back({id, event, OwnedCallback<const AdEventInfo&>(owner, std::move(fn))});
  return id;
}

void AdService::Off(HandlerId id) {
  std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

std::size_t AdService::HandlerCount() const {
  return static_cast<std::size_t>(std::count_if(
      handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.callback.alive(); }));
}

void AdService::Raise(AdEvent event, int placement) {
  Raise({event, placement, BannerKind::Normal, {}});
}

// The ids are collected up front, so a handler added during the event does not receive it, and one
// removed before its turn is skipped. Calls follow the order of registration.
void AdService::Raise(AdEventInfo info) {
  // Handlers may register, remove or destroy others while this runs: go by id, and check the
  // owner right before each call.
  std::vector<HandlerId> ids;
  for (const Handler& h : handlers_)
    if (h.event == info.event) ids.push_back(h.id);
  for (HandlerId id : ids) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(),
                           [id](const Handler& h) { return h.id == id; });
    if (it == handlers_.end()) continue;
    if (!it->callback.alive()) {
      handlers_.erase(it);
      continue;
    }
    const OwnedCallback<const AdEventInfo&> callback = it->callback;  // it may Off itself
    callback(info);
  }
}

void AdService::Emit(const std::string& line) {
  if (output_) output_->Line(line);
}

// Runs step later in real time, unless the service is destroyed first. Without an engine the step
// is lost, so an Initialize made then never leads to readiness. Negative delays become 0.
void AdService::After(float seconds, std::function<void()> step) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) {
    Log::Warning("Ad service: no engine is running, so a timed step is dropped");
    return;
  }
  engine->routines().Start(
      nullptr, DelayedStep(std::max(seconds, 0.0f), lifetime_, std::move(step)), engine->time());
}

// One check serves both formats, because the two inventories have the same size.
bool AdService::ValidPlacement(int placement) const {
  return placement >= 0 && placement < static_cast<int>(interstitials_.size());
}

}  // namespace sb
