/*
 * Draws the installed ad service's simulated ads as canvas views that are built once, then shown,
 * hidden and filled in as the service's state changes. Install creates the object and Build its
 * views, all hidden at first. Each frame Update puts handlers on the current service if it has
 * changed, then matches the banners and the full-screen card to what the service reports. The
 * button handlers report to the service, and the views follow at the next sync. Banners and
 * full-screen ads draw their creatives in turn from one shared counter.
 */
#include "app/ad_overlay.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/asset.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace sb {
namespace {

// Set by Install and cleared in OnDestroy, so a destroyed overlay is not handed out and a later
// Install builds a new one.
AdOverlay* installed = nullptr;

// Colours: light text on dark fills, dark text on the yellow marks (all above 4.5:1).
const Vec4 kBackdrop{0.04f, 0.05f, 0.09f, 1.0f};
const Vec4 kCard{0.11f, 0.14f, 0.24f, 1.0f};
const Vec4 kBannerFill{0.10f, 0.13f, 0.22f, 1.0f};
const Vec4 kMark{1.0f, 0.82f, 0.16f, 1.0f};
const Vec4 kMarkText{0.08f, 0.07f, 0.02f, 1.0f};
const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kSoft{0.80f, 0.84f, 0.92f, 1.0f};
const Vec4 kClose{0.78f, 0.18f, 0.16f, 1.0f};
const Vec4 kTrack{0.22f, 0.26f, 0.38f, 1.0f};
const Vec4 kFill{0.30f, 0.85f, 0.45f, 1.0f};

// Layout of one node. Where the anchors span the parent, size is added to the parent's size, hence
// the negative sizes in Build.
struct Place {
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
};

GameObject& Node(GameObject& parent, const std::string& name, const Place& p) {
  GameObject& o = parent.scene()->CreateObject(name, &parent);
  auto& r = o.AddComponent<RectTransform>();
  r.anchorMin = p.anchorMin;
  r.anchorMax = p.anchorMax;
  r.pivot = p.pivot;
  r.anchoredPosition = p.position;
  r.sizeDelta = p.size;
  return o;
}

// Fills the parent less the inset on each side: an inset of (6, 0) gives a size of (-12, 0), which
// leaves 6 units free at the left and at the right.
Place Stretch(Vec2 inset = Vec2(0.0f)) {
  return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, -inset * 2.0f};
}

// Views that should catch the pointer pass hits as true; plain decoration leaves it off so that
// clicks reach what lies behind.
Image& Fill(GameObject& o, const Vec4& color, bool hits = false) {
  auto& image = o.AddComponent<Image>();
  image.color = color;
  image.raycastTarget = hits;
  return image;
}

// Labels take no pointer hits, so a click on a button's words lands on the button's own fill.
Text& Label(GameObject& o, const std::string& text, int size, TextAnchor anchor,
            const Vec4& color) {
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.alignment = anchor;
  t.color = color;
  t.raycastTarget = false;
  return t;
}

// The binding is by name: target must carry the AdOverlay, and method must be one of the handlers
// registered for it below.
Button& Clicks(GameObject& o, GameObject& target, const std::string& method) {
  auto& b = o.AddComponent<Button>();
  b.onClick.push_back(HandlerBinding{Ref<GameObject>(&target), "AdOverlay", method, {}});
  return b;
}

// The mark every view carries, so nobody takes the simulation for a real ad.
void Badge(GameObject& parent, const Place& p, int size, const std::string& text) {
  GameObject& badge = Node(parent, "Simulated", p);
  Fill(badge, kMark);
  GameObject& label = Node(badge, "Label", Stretch({6, 0}));
  Label(label, text, size, TextAnchor::MiddleCenter, kMarkText);
}

std::string PlacementText(int placement) {
  return fmt::format("placement {}", placement);
}

}  // namespace

// Build passes these names to Clicks as strings, so a handler renamed here must be renamed there
// too.
SB_REGISTER(AdOverlay) {
  t.Handler("CloseAd", &AdOverlay::CloseAd)
      .Handler("ClickAd", &AdOverlay::ClickAd)
      .Handler("ClickNormalBanner", &AdOverlay::ClickNormalBanner)
      .Handler("ClickRectangleBanner", &AdOverlay::ClickRectangleBanner);
}

AdOverlayDef DefaultAdOverlayDef() {
  return AdOverlayDef{};
}

AdOverlay& AdOverlay::Install(Engine& engine, const AdOverlayDef& def) {
  // A second call ignores its def and returns the overlay built from the first.
  if (installed) return *installed;
  Scene& scene = engine.scenes().persistentScene();
  GameObject& root = scene.CreateObject("SimulatedAds");
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kSortingOrder;
  AdOverlay& overlay = root.AddComponent<AdOverlay>();
  overlay.Build(def);
  installed = &overlay;
  return overlay;
}

AdOverlay* AdOverlay::Current() {
  return installed;
}

void AdOverlay::OnDestroy() {
  if (installed == this) installed = nullptr;
  // listening_ is compared with the installed service before it is used, because a service that
  // has been swapped out may no longer exist. With no current engine the service is not asked for
  // at all.
  if (Engine::CurrentOrNull() && listening_ == &Services::ads())
    for (AdService::HandlerId id : handlers_) listening_->Off(id);
  listening_ = nullptr;
}

void AdOverlay::Build(const AdOverlayDef& def) {
  def_ = def;
  // At least one creative must exist: ShowCreative and SyncBanners take the counter modulo the
  // list's size, which would divide by zero on an empty list.
  if (def_.creatives.empty())
    def_.creatives.push_back({"", "Shiftbot", "A robot that turns into a car, a jet and a beast."});
  for (const AdCreative& c : def_.creatives) {
    Ref<Sprite> picture;
    if (!c.image.empty()) {
      std::string error;
      if (std::unique_ptr<Sprite> sprite = LoadSprite(c.image, c.image, error))
        picture = Ref<Sprite>(static_cast<Sprite*>(&Assets::Add(std::move(sprite))));
      else
        Log::Warning("Simulated ads: the picture " + c.image + " " + error + "; text only");
    }
    // Added even when there is no picture or it failed to load, so that pictures_ and
    // def_.creatives share one index.
    pictures_.push_back(picture);
  }
  GameObject& root = gameObject();

  // Banners: what an ad network's banner slots would hold, where they would be.
  auto banner = [&](Banner& b, const std::string& name, const Place& place, bool tall,
                    const std::string& method) {
    b.root = &Node(root, name, place);
    Fill(*b.root, kBannerFill, true);
    Clicks(*b.root, root, method);
    // Only the tall box has a picture and only the strip keeps a badge text to update; SyncBanners
    // relies on this. In the 300 by 250 box the picture is 284 by 174 and spans heights 44 to 218,
    // between the label's top at 40 and the badge's lower edge at 220.
    if (tall) {
      GameObject& pic =
          Node(*b.root, "Picture", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 6}, {-16, -76}});
      b.picture = &Fill(pic, kWhite);
      b.picture->preserveAspect = true;
      Badge(*b.root, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}}, 16, "SIMULATED AD");
      GameObject& label = Node(*b.root, "Label", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 4}, {-12, 36}});
      b.label = &Label(label, "", 16, TextAnchor::MiddleCenter, kSoft);
    } else {
      Badge(*b.root, {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {150, 0}}, 15, "");
      // Badge returns nothing, so its text is found by path; the path must match the node names
      // Badge uses.
      b.badge = b.root->transform().Find("Simulated/Label")->gameObject().GetComponent<Text>();
      GameObject& label = Node(*b.root, "Label", {{0, 0}, {1, 1}, {0, 0.5f}, {160, 0}, {-170, 0}});
      b.label = &Label(label, "", 18, TextAnchor::MiddleLeft, kWhite);
    }
    b.root->SetActive(false);
  };
  banner(normal_, "NormalBanner", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 4}, {560, 60}}, false,
         "ClickNormalBanner");
  banner(rectangle_, "RectangleBanner", {{0, 0}, {0, 0}, {0, 0}, {8, 8}, {300, 250}}, true,
         "ClickRectangleBanner");

  // The full-screen card of interstitials and rewarded videos; its backdrop takes every click.
  full_ = &Node(root, "FullScreen", Stretch());
  Fill(*full_, kBackdrop, true);
  Badge(*full_, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 44}}, 22, "");
  heading_ = full_->transform().Find("Simulated/Label")->gameObject().GetComponent<Text>();
  GameObject& card =
      Node(*full_, "Card", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -18}, {820, 500}});
  cardImage_ = &Fill(card, kCard, true);
  // The whole card is the button, for both formats; ClickAd itself ignores clicks during a
  // rewarded video.
  Clicks(card, root, "ClickAd");
  GameObject& pic = Node(card, "Picture", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {780, 290}});
  picture_ = &Fill(pic, kWhite);
  picture_->preserveAspect = true;
  GameObject& title = Node(card, "Title", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -318}, {-40, 50}});
  title_ = &Label(title, "", 36, TextAnchor::MiddleCenter, kWhite);
  GameObject& body = Node(card, "Line", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -368}, {-40, 40}});
  body_ = &Label(body, "", 22, TextAnchor::MiddleCenter, kSoft);
  GameObject& count = Node(card, "Countdown", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 48}, {-40, 36}});
  countdown_ = &Label(count, "", 22, TextAnchor::MiddleCenter, kWhite);
  progress_ = &Node(card, "Progress", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 22}, {-80, 14}});
  Fill(*progress_, kTrack);
  GameObject& fill = Node(*progress_, "Fill", Stretch());
  progressFill_ = &Fill(fill, kFill);
  // The filled type lets SyncFullScreen show the video's progress by setting a fill amount from 0
  // to 1, with no change to the node's size.
  progressFill_->type = ImageType::Filled;
  progressFill_->fillMethod = FillMethod::Horizontal;
  GameObject& hint = Node(*full_, "Hint", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 14}, {-40, 34}});
  hint_ = &Label(hint, "", 20, TextAnchor::MiddleCenter, kSoft);
  // A child of the full-screen root rather than of the card, so that closing is not also taken as
  // a click on the ad.
  close_ = &Node(*full_, "Close", {{1, 1}, {1, 1}, {1, 1}, {-16, -56}, {190, 56}});
  Fill(*close_, kClose, true);
  Clicks(*close_, root, "CloseAd");
  GameObject& closeLabel = Node(*close_, "Label", Stretch());
  closeLabel_ = &Label(closeLabel, "Close", 24, TextAnchor::MiddleCenter, kWhite);
  full_->SetActive(false);

  // The reward a finished video earned, for a moment after it closed.
  notice_ = &Node(root, "RewardNotice", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -90}, {620, 64}});
  // Takes no pointer hits, since the notice appears once the ad is gone and the game below is in
  // use again.
  Fill(*notice_, kCard);
  GameObject& noticeBar = Node(*notice_, "Bar", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {10, 0}});
  Fill(noticeBar, kFill);
  GameObject& noticeLabel = Node(*notice_, "Label", Stretch({16, 0}));
  noticeLabel_ = &Label(noticeLabel, "", 24, TextAnchor::MiddleCenter, kWhite);
  notice_->SetActive(false);
}

// The handlers go on whichever service is installed, again if a test swaps it.
void AdOverlay::Listen() {
  AdService& ads = Services::ads();
  // Makes the call from Update cheap: handlers are added only when the service's address differs
  // from the last one seen.
  if (listening_ == &ads) return;
  listening_ = &ads;
  // The old ids belong to the former service and mean nothing to the new one.
  handlers_.clear();
  const Ref<Object> owner(&gameObject());
  handlers_.push_back(ads.On(AdEvent::InterstitialShown, owner, [this](const AdEventInfo& e) {
    OnOpened(AdFormat::Interstitial, e.placement);
  }));
  handlers_.push_back(ads.On(AdEvent::RewardedVideoShown, owner, [this](const AdEventInfo& e) {
    OnOpened(AdFormat::RewardedVideo, e.placement);
  }));
  handlers_.push_back(ads.On(AdEvent::RewardedVideoRewarded, owner, [this] {
    const AdServiceDef& d = Services::ads().def();
    noticeLabel_->text =
        fmt::format("Reward earned: {} {} (simulated ad)", d.rewardAmount, d.rewardName);
    // Unscaled time lets the notice run out even while game time is stopped. If the ad is still
    // open at this point, SyncFullScreen holds the notice back until it has closed.
    noticeUntil_ = GameTime().unscaledTime() + def_.rewardNoticeSeconds;
  }));
}

// Records a newly opened ad and fills in its texts; SyncFullScreen is what makes the card visible.
// The format and placement stored here also tell SyncFullScreen that this ad is already handled,
// so it does not use up a second creative.
void AdOverlay::OnOpened(AdFormat format, int placement) {
  open_ = true;
  format_ = format;
  placement_ = placement;
  openedAt_ = GameTime().unscaledTime();
  clicked_ = false;
  ShowCreative(picture_, title_, body_);
  const bool video = format == AdFormat::RewardedVideo;
  heading_->text = video ? fmt::format(
                               "SIMULATED AD  \u00b7  rewarded video, {}  \u00b7  no real "
                               "ad network",
                               PlacementText(placement))
                         : fmt::format(
                               "SIMULATED AD  \u00b7  interstitial, {}  \u00b7  no real "
                               "ad network",
                               PlacementText(placement));
  closeLabel_->text = video ? "Skip" : "Close";
}

void AdOverlay::ShowCreative(Image* picture, Text* title, Text* line) {
  // The counter only grows and the modulo wraps it: with 3 creatives, a count of 4 picks index 1,
  // the second.
  const std::size_t i = nextCreative_++ % def_.creatives.size();
  const AdCreative& c = def_.creatives[i];
  if (picture) {
    picture->sprite = pictures_[i];
    // A creative without a live picture switches the image off, so the previous ad's picture does
    // not stay up beside the new words.
    picture->SetEnabled(pictures_[i].Alive());
  }
  if (title) title->text = c.title;
  if (line) line->text = c.line;
}

bool AdOverlay::covering() const {
  // full_ is null until Build has made the card.
  return full_ && full_->activeSelf();
}

bool AdOverlay::closable() const {
  if (!covering()) return false;
  // A video may be skipped at once. An interstitial opened at 10 s with the default 3 s wait can
  // be closed from 13 s on.
  return format_ == AdFormat::RewardedVideo ||
         GameTime().unscaledTime() - openedAt_ >= def_.closeAfterSeconds;
}

void AdOverlay::Dismiss() {
  if (closable()) CloseAd();
}

void AdOverlay::CloseAd() {
  // Checked here as well as in Dismiss, because the Close button calls this directly.
  if (!closable()) return;
  Services::ads().CloseAd();
  Update();  // gone in this frame's picture already
}

void AdOverlay::ClickAd() {
  if (!covering() || format_ != AdFormat::Interstitial) return;
  // Kept so that SyncFullScreen can change the hint; OnOpened clears it for the next ad.
  clicked_ = true;
  Services::ads().ClickAd();
}

void AdOverlay::ClickNormalBanner() {
  Services::ads().ClickBanner(BannerKind::Normal);
}

void AdOverlay::ClickRectangleBanner() {
  Services::ads().ClickBanner(BannerKind::Rectangle);
}

void AdOverlay::Update() {
  // Runs before the syncs so that the handlers and the state read below belong to the same
  // service.
  Listen();
  AdService& ads = Services::ads();
  SyncBanners(ads);
  SyncFullScreen(ads, GameTime().unscaledTime());
}

void AdOverlay::SyncBanners(AdService& ads) {
  // -1 stands for no visible banner of that kind, so placements count from 0. If the service lists
  // several of one kind, the last one wins.
  int normal = -1, rectangle = -1;
  for (const AdService::VisibleBanner& b : ads.VisibleBanners())
    (b.kind == BannerKind::Normal ? normal : rectangle) = b.placement;
  auto sync = [&](Banner& b, int placement, BannerKind kind) {
    const bool show = placement >= 0;
    if (b.root->activeSelf() != show) b.root->SetActive(show);
    // An unchanged banner returns early, so it keeps its creative instead of taking a new one each
    // frame. Hiding resets the placement to -2, which no shown banner has, so the same placement
    // gets a fresh creative when it comes back.
    if (!show || b.shownPlacement == placement) {
      if (!show) b.shownPlacement = -2;
      return;
    }
    b.shownPlacement = placement;
    const std::size_t i = nextCreative_++ % def_.creatives.size();
    const AdCreative& c = def_.creatives[i];
    if (b.picture) {
      b.picture->sprite = pictures_[i];
      b.picture->SetEnabled(pictures_[i].Alive());
    }
    if (kind == BannerKind::Normal) {
      b.badge->text = "SIMULATED AD\n" + PlacementText(placement);
      b.label->text = c.title + ": " + c.line;
    } else {
      b.label->text = c.title + "  \u00b7  " + PlacementText(placement);
    }
  };
  sync(normal_, normal, BannerKind::Normal);
  sync(rectangle_, rectangle, BannerKind::Rectangle);
}

void AdOverlay::SyncFullScreen(AdService& ads, float now) {
  const std::optional<AdService::OpenAd> open = ads.openAd();
  // The handlers only report openings; a close, whatever caused it, is noticed here when the
  // service has no open ad.
  if (!open) open_ = false;
  // An ad opened before the handlers were on (or on another service) still shows.
  if (open && (!open_ || open->format != format_ || open->placement != placement_))
    OnOpened(open->format, open->placement);
  if (full_->activeSelf() != open_) full_->SetActive(open_);
  const bool notice = now < noticeUntil_ && !open_;
  if (notice_->activeSelf() != notice) notice_->SetActive(notice);
  if (!open_) return;

  const float elapsed = now - openedAt_;
  if (format_ == AdFormat::Interstitial) {
    // Opened 1.2 s ago with a 3 s wait, 1.8 s are left and the text says 2. Rounding up keeps the
    // count from reading 0 while the button is still hidden.
    const float left = def_.closeAfterSeconds - elapsed;
    const bool canClose = left <= 0.0f;
    if (close_->activeSelf() != canClose) close_->SetActive(canClose);
    progress_->SetActive(false);
    countdown_->text =
        canClose ? ""
                 : fmt::format("You can close this ad in {}", static_cast<int>(std::ceil(left)));
    hint_->text = clicked_   ? "Ad clicked (simulated: no page opens).  Esc or Enter closes it."
                  : canClose ? "Esc or Enter closes the ad."
                             : "";
    return;
  }
  const AdServiceDef& d = ads.def();
  // The small floor keeps the division for the progress bar valid when the configured length is 0.
  const float duration = std::max(d.rewardedVideoSeconds, 0.001f);
  // The service decides when the video ends; the clamp holds the countdown at 0 if the card is
  // still up past its length.
  const float left = std::max(duration - elapsed, 0.0f);
  if (!close_->activeSelf()) close_->SetActive(true);
  progress_->SetActive(true);
  // 6 s into a 15 s video the bar is filled to 0.4 and the countdown says 9 s.
  progressFill_->SetFillAmount(std::clamp(elapsed / duration, 0.0f, 1.0f));
  countdown_->text = fmt::format("Reward: {} {} in {} s", d.rewardAmount, d.rewardName,
                                 static_cast<int>(std::ceil(left)));
  hint_->text = "Skip (Esc) closes the video without the reward.";
}

}  // namespace sb
