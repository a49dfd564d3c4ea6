#pragma once
// The 3D view's resolution chosen from measured frame times: a software renderer's frame cost
// follows the pixels it shades, so when frames run over their budget the 3D scene draws at a
// fraction of the window's size and is scaled up; the interface always draws at full size.
//
//   DynamicResolutionDef, DefaultDynamicResolutionDef()   budget, range, step, how often
//   AddFrame(ms)      one frame's measured drawing time
//   scale()           the fraction of the window's width and height the 3D view draws at
//
// Every `frames` frames it looks at their median: over budget, the scale drops to what the
// pixel count says fits (at most one big step at a time); well under budget, it rises by a
// small step. The scale moves in steps of 1/20, so the off-screen target changes size seldom.

#include <array>

namespace sb {

struct DynamicResolutionDef {
  double budgetMs = 6.0;  // drawing only: the rest of the frame's 8 ms is the game's
  float minScale = 0.5f;
  float maxScale = 1.0f;
  int frames = 10;  // frames per decision (at most 32)
};
DynamicResolutionDef DefaultDynamicResolutionDef();

class DynamicResolution {
 public:
  DynamicResolution() : DynamicResolution(DefaultDynamicResolutionDef()) {}
  explicit DynamicResolution(const DynamicResolutionDef& def);

  void AddFrame(double ms);
  float scale() const { return scale_; }
  void Reset();  // back to the largest scale (a new scene)

 private:
  DynamicResolutionDef def_;
  std::array<double, 32> times_{};
  int count_ = 0;
  float scale_ = 1.0f;
};

}  // namespace sb
