#include "platform/render/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

constexpr float kStep = 0.05f;
constexpr float kBiggestDrop = 0.25f;
// Under this share of the budget at the current size, a step up is affordable: a step costs
// about a fifth more pixels, so a lower threshold would keep flipping between two sizes.
constexpr double kRiseBelow = 0.7;

float Quantized(float scale) {
  return std::round(scale / kStep) * kStep;
}

}  // namespace

DynamicResolutionDef DefaultDynamicResolutionDef() {
  return DynamicResolutionDef{};
}

DynamicResolution::DynamicResolution(const DynamicResolutionDef& def) : def_(def) {
  def_.frames = std::clamp(def_.frames, 1, static_cast<int>(times_.size()));
  def_.minScale = std::clamp(def_.minScale, 0.1f, 1.0f);
  def_.maxScale = std::clamp(def_.maxScale, def_.minScale, 1.0f);
  scale_ = def_.maxScale;
}

void DynamicResolution::Reset() {
  count_ = 0;
  scale_ = def_.maxScale;
}

void DynamicResolution::AddFrame(double ms) {
  if (!(ms >= 0.0)) return;
  times_[count_++] = ms;
  if (count_ < def_.frames) return;
  count_ = 0;
  auto middle = times_.begin() + def_.frames / 2;
  std::nth_element(times_.begin(), middle, times_.begin() + def_.frames);
  const double median = *middle;
  float next = scale_;
  if (median > def_.budgetMs) {
    // Cost goes with the pixel count, the square of the scale.
    const float fits = scale_ * static_cast<float>(std::sqrt(def_.budgetMs / median));
    next = std::max(fits, scale_ - kBiggestDrop);
    next = std::min(Quantized(next), scale_ - kStep);
  } else if (median < def_.budgetMs * kRiseBelow) {
    next = scale_ + kStep;
  }
  scale_ = std::clamp(Quantized(next), def_.minScale, def_.maxScale);
}

}  // namespace sb
