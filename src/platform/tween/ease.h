#pragma once
// Easing curves: Robert Penner's set, each mapping linear progress t in [0, 1] to eased progress
// (0 at t = 0 and 1 at t = 1; Back and Elastic overshoot in between).
//
//   enum class Ease                  Linear; In, Out, InOut of Sine, Quad, Cubic, Quart, Quint,
//                                    Expo, Circ, Elastic, Back, Bounce. Tweens default to OutQuad.
//   EaseValue(ease, t)               the curve at t (inline: the tween update calls it per tween)
//   EaseName(ease)                   "OutQuad", for logs and data files
//   EaseFromName(name, ease)         the reverse; false for an unknown name

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace sb {

// One line per family.
// clang-format off
enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
// clang-format on
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

std::string_view EaseName(Ease ease);
bool EaseFromName(std::string_view name, Ease& ease);

namespace ease_detail {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kBack = 1.70158f;  // Penner's overshoot, about 10 %
inline constexpr float kBackInOut = kBack * 1.525f;
inline constexpr float kElastic = 2.0f * kPi / 3.0f;       // period 0.3
inline constexpr float kElasticInOut = 2.0f * kPi / 4.5f;  // period 0.45 over the half

inline float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

inline float Pow(float base, int n) {
  float r = base;
  for (int i = 1; i < n; ++i) r *= base;
  return r;
}

inline float InPow(float t, int n) {
  return Pow(t, n);
}
inline float OutPow(float t, int n) {
  return 1.0f - Pow(1.0f - t, n);
}
inline float InOutPow(float t, int n) {
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) * 0.5f;
}

}  // namespace ease_detail

// Always inlined: the tween update calls it once per tween per frame, and an out-of-line call
// (through the shared library's PLT) costs more than the curve.
[[gnu::always_inline]] inline float EaseValue(Ease ease, float t) {
  using namespace ease_detail;
  if (ease == Ease::OutQuad) return t * (2.0f - t);  // the default: tested before the table jump
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return InOutPow(t, 2);
    case Ease::InCubic:
      return InPow(t, 3);
    case Ease::OutCubic:
      return OutPow(t, 3);
    case Ease::InOutCubic:
      return InOutPow(t, 3);
    case Ease::InQuart:
      return InPow(t, 4);
    case Ease::OutQuart:
      return OutPow(t, 4);
    case Ease::InOutQuart:
      return InOutPow(t, 4);
    case Ease::InQuint:
      return InPow(t, 5);
    case Ease::OutQuint:
      return OutPow(t, 5);
    case Ease::InOutQuint:
      return InOutPow(t, 5);
    case Ease::InExpo:
      return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
      return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f
                      : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Ease::OutCirc:
      return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t))) * 0.5f
                      : (std::sqrt(std::max(0.0f, 1.0f - Pow(-2.0f * t + 2.0f, 2))) + 1.0f) * 0.5f;
    case Ease::InElastic:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * kElastic);
    case Ease::OutElastic:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) *
                          std::sin((20.0f * t - 11.125f) * kElasticInOut)) *
                            0.5f
                      : std::exp2(-20.0f * t + 10.0f) *
                                std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f +
                            1.0f;
    case Ease::InBack:
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack:
      return t < 0.5f ? (4.0f * t * t * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) * 0.5f
                      : (Pow(2.0f * t - 2.0f, 2) *
                             ((kBackInOut + 1.0f) * (t * 2.0f - 2.0f) + kBackInOut) +
                         2.0f) *
                            0.5f;
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
  }
  return t;
}

}  // namespace sb
