// The update path must not allocate: every kind of tween advances, loops, completes, is killed
// or dropped, and its slot is freed, with the global allocator counting.

#include "testing/counting_allocator.h"
#include "tween_fixture.h"

namespace sb {
namespace {

using testing::Holder;
using testing::TweenTest;

// The 2000 float tweens and the per-holder groups are all created before counting starts, so
// building and growing storage is not measured.
TEST_F(TweenTest, AdvancingAllocatesNothing) {
  int callbacks = 0;
  std::vector<Holder*> holders;
  for (int i = 0; i < 50; ++i) holders.push_back(&MakeHolder());
  Holder& doomed = MakeHolder("Doomed");
  // Durations run from 0.5 s to about 2.5 s while the test covers about 2 s, so many single-loop
  // tweens finish and free their slots inside the counted frames, and others are still running at
  // the end.
  for (int i = 0; i < 2000; ++i) {
    Holder& h = *holders[i % holders.size()];
    FloatTo(h, 1.0f, 0.5f + 0.001f * i).SetLoops(i % 3 == 0 ? 3 : 1, static_cast<LoopType>(i % 3));
  }
  for (Holder* h : holders) {
    tween::To(
        *h, [](Holder& x) { return x.v3; }, [](Holder& x, const Vec3& v) { x.v3 = v; },
        Vec3(1, 2, 3), 0.3f)
        .SetLoops(-1, LoopType::Yoyo)
        .SetSnapping()
        .OnUpdate([&] { ++callbacks; });
    tween::Move(h->transform(), Vec3(1, 2, 3), 0.45f).SetLoops(-1, LoopType::Yoyo);
    tween::Rotate(h->transform(), Vec3(0, 720, 0), 0.7f, RotateMode::FastBeyond360);
    tween::Rotate(h->transform(), Vec3(0, 90, 0), 0.4f, RotateMode::LocalAxisAdd).SetLoops(-1);
    tween::ShakeRotation(h->transform(), 0.9f);
    tween::DelayedCall(*h, 0.6f, [&] { ++callbacks; });
    tween::NewSequence()
        .Append(FloatTo(*h, 2.0f, 0.2f))
        .AppendCallback([&] { ++callbacks; })
        .Join(FloatTo(*h, 3.0f, 0.1f).SetDelay(0.05f))
        .AppendInterval(0.1f)
        .Append(tween::NewSequence().Append(FloatTo(*h, 0.0f, 0.1f)).SetLoops(2))
        .SetLoops(-1, LoopType::Yoyo)
        .OnStart([&] { ++callbacks; });
  }
  FloatTo(doomed, 1.0f, 5.0f);
  Tween killed = FloatTo(*holders[0], 1.0f, 5.0f);
  engine.DestroyImmediate(doomed.gameObject());

  tweens.Advance(1.0f / 60, 1.0f / 60);  // the first frame sorts sequences and starts tweens
  // Only Advance and the two kinds of kill happen while this flag is set; it is cleared before the
  // checks.
  counting = true;
  for (int frame = 0; frame < 120; ++frame) {
    if (frame == 10) killed.Kill(true);
    if (frame == 20) tweens.Kill(holders[1]->transform());
    tweens.Advance(1.0f / 60, 1.0f / 60);
  }
  counting = false;
  EXPECT_EQ(allocations, 0);
  // Guards against a pass in which nothing ran. The endless OnUpdate tweens alone give about 50
  // calls a frame, near 6000 in 120 frames.
  EXPECT_GT(callbacks, 1000);
}

}  // namespace
}  // namespace sb
