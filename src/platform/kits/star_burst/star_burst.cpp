/*
 * Plays a burst by resetting a pool of star images to the centre and starting delayed tweens on
 * each. Play tops up the pool through MakeStars, kills whatever tweens are still running, then
 * launches the first starCount stars and hides the rest. The stars outlive a play and are used
 * again by the next one, so every value a tween changes is set afresh first. Disabling the object
 * kills the tweens, and enabling it can start a new play.
 */
#include "platform/kits/star_burst/star_burst.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/data/field_codecs.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace sb {
namespace {

std::string DumpStarBurst(const StarBurst& s) {
  return "starCount=" + std::to_string(s.starCount) + " playing=" + (s.isPlaying() ? "1" : "0") +
         " plays=" + std::to_string(s.playCount());
}

// A star's tweens: its flight (on the rectangle), its fade (on the image) and its growth and
// spin (on the transform).
void KillStar(RectTransform& star) {
  tween::Kill(star);
  tween::Kill(star.transform());
  if (auto* image = star.gameObject().GetComponent<Image>()) tween::Kill(*image);
}

}  // namespace

SB_REGISTER(StarBurst) {
  StarBurst::Describe(t);
}

void StarBurst::Describe(TypeBuilder<StarBurst>& t) {
  t.Field("starSprite", &StarBurst::starSprite, "each star's picture")
      .Field("starTemplate", &StarBurst::starTemplate,
             "copied for each star; plain images when none")
      .Field("starCount", &StarBurst::starCount, "stars in a burst")
      .Field("starSize", &StarBurst::starSize, "canvas units wide and high")
      .Field("color", &StarBurst::color, "tint, r g b a from 0 to 1")
      .Field("radius", &StarBurst::radius, "canvas units the stars fly out")
      .Field("radiusJitter", &StarBurst::radiusJitter,
             "part of the radius taken off at random, 0 to 1")
      .Field("angleJitter", &StarBurst::angleJitter,
             "degrees each star's direction turns at random")
      .Field("duration", &StarBurst::duration, "seconds of a star's flight")
      .Field("fadeDuration", &StarBurst::fadeDuration, "seconds of fading at the end of the flight")
      .Field("startScale", &StarBurst::startScale, "size a star starts at; 1 as made")
      .Field("endScale", &StarBurst::endScale, "size a star ends at; 1 as made")
      .Field("spin", &StarBurst::spin, "degrees a star turns in its flight")
      .Field("stagger", &StarBurst::stagger, "seconds between one star's start and the next")
      .Field("playOnEnable", &StarBurst::playOnEnable, "bursts when the object becomes active")
      .Handler("Reset", &StarBurst::Reset)
      .DumpState(&DumpStarBurst);
}

// Leaves out destroyed stars, so the pointers are live when returned; don't keep them across
// frames.
std::vector<RectTransform*> StarBurst::stars() const {
  std::vector<RectTransform*> out;
  for (const Ref<RectTransform>& s : stars_.list)
    if (RectTransform* r = s.Get()) out.push_back(r);
  return out;
}

// The growth and spin tweens needn't be checked, as they share the flight's delay and duration.
bool StarBurst::isPlaying() const {
  for (RectTransform* s : stars()) {
    const auto* image = s->gameObject().GetComponent<Image>();
    if (tween::IsTweening(*s) || (image && tween::IsTweening(*image))) return true;
  }
  return false;
}

void StarBurst::OnEnable() {
  if (playOnEnable) Play();
}

void StarBurst::OnDisable() {
  Stop();
}

// Only ever adds stars. If starCount drops from 12 to 8 the pool stays at 12, and Play hides the
// last 4.
void StarBurst::MakeStars() {
  std::erase_if(stars_.list, [](const Ref<RectTransform>& s) { return !s.Alive(); });
  const int wanted = std::max(starCount, 0);
  GameObject& self = gameObject();
  while (static_cast<int>(stars_.list.size()) < wanted) {
    GameObject* star = nullptr;
    if (const GameObject* original = starTemplate.Get()) {
      star = &Engine::Current().Instantiate(*original, &self.transform());
    } else {
      star = &self.scene()->CreateObject("Star", &self);
      // Size, picture and tint are read when the star is made, so later changes reach only new
      // stars. Alpha is the exception, as Play sets it each time.
      star->AddComponent<RectTransform>().sizeDelta = starSize;
      Image& image = star->AddComponent<Image>();
      image.sprite = starSprite;
      image.color = color;
      image.raycastTarget = false;  // the burst must not swallow clicks meant for what's under it
    }
    star->SetName("Star " + std::to_string(stars_.list.size()));
    auto* rect = star->GetComponent<RectTransform>();
    if (!rect) rect = &star->AddComponent<RectTransform>();
    // Centred anchors make an anchored position of (0, 0) the middle of this object, where each
    // flight starts.
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
    stars_.list.emplace_back(rect);
  }
}

// Can't be read from the stars themselves, because an earlier fade has left them transparent. A
// template without an Image falls back to the colour field.
float StarBurst::StartAlpha() const {
  if (const GameObject* original = starTemplate.Get())
    if (const auto* image = original->GetComponent<Image>()) return image->color.a;
  return color.a;
}

void StarBurst::Stop() {
  // The stars hide with this object; deactivating them here, mid-deactivation, would skip
  // their own disable calls.
  for (RectTransform* s : stars()) KillStar(*s);
}

void StarBurst::Play() {
  // An inactive object neither makes stars nor counts the play.
  if (!gameObject().activeInHierarchy()) return;
  MakeStars();
  ++plays_;
  Random& random = Random::Global();
  const auto all = stars();
  const int count = static_cast<int>(all.size());
  const int shown = std::min(std::max(starCount, 0), count);
  const float startAlpha = StartAlpha();
  const float flight = std::max(duration, 0.0f);
  // Never longer than the flight, so a fade can't begin before its star's delay is over. The
  // flight is raised to 0 first because clamp needs its lower bound no higher than its upper.
  const float fade = std::clamp(fadeDuration, 0.0f, flight);
  for (int i = 0; i < count; ++i) {
    RectTransform& star = *all[static_cast<std::size_t>(i)];
    // Must come before the resets below, or tweens of the last play would go on moving the star.
    KillStar(star);
    star.gameObject().SetActive(i < shown);
    if (i >= shown) continue;

    // No jitter draws no number, so switching a jitter on or off shifts the random sequence for
    // whatever draws next.
    const float jitter = angleJitter > 0.0f ? random.Range(-angleJitter, angleJitter) : 0.0f;
    const float angle =
        glm::radians(360.0f * static_cast<float>(i) / static_cast<float>(shown) + jitter);
    // Capped at 1 so that a star never flies out on the opposite side.
    const float shrink =
        radiusJitter > 0.0f ? random.Range(0.0f, std::min(radiusJitter, 1.0f)) : 0.0f;
    // Sine on x and cosine on y put star 0 straight up and go clockwise: without jitter, star 3 of
    // 12 is at 90 degrees and flies right. With radius 220 and radiusJitter 0.3, it ends between
    // 154 and 220 units out.
    const Vec2 end = Vec2(std::sin(angle), std::cos(angle)) * radius * (1.0f - shrink);
    const float delay = std::max(stagger, 0.0f) * static_cast<float>(i);

    // Applied now, not after the delay, so staggered stars wait at the centre in their starting
    // look.
    star.anchoredPosition = Vec2(0.0f);
    Transform& t = star.transform();
    t.SetLocalScale(Vec3(startScale, startScale, 1.0f));
    t.SetLocalEulerAngles(Vec3(0.0f));
    auto* image = star.gameObject().GetComponent<Image>();
    if (image) image->color.a = startAlpha;

    tween::AnchorPos(star, end, flight)
        .SetEase(Ease::OutCubic)
        .SetDelay(delay)
        .SetIgnoreTimeScale();
    tween::Scale(t, Vec3(endScale, endScale, 1.0f), flight).SetDelay(delay).SetIgnoreTimeScale();
    // With no spin the angle reset above is enough.
    if (spin != 0.0f)
      tween::LocalRotate(t, Vec3(0.0f, 0.0f, spin), flight, RotateMode::FastBeyond360)
          .SetEase(Ease::Linear)
          .SetDelay(delay)
          .SetIgnoreTimeScale();
    // The fade ends together with the flight: with a delay of 0.2, a flight of 1.2 and a fade of
    // 0.5, it starts at 0.9 and ends at 1.4. A template copy may have no Image and then doesn't
    // fade.
    if (image)
      tween::Fade(*image, 0.0f, fade)
          .SetEase(Ease::Linear)
          .SetDelay(delay + flight - fade)
          .SetIgnoreTimeScale();
  }
}

}  // namespace sb
