#pragma once
// Hands the malloc heap's free pages back to the system after a scene change. A scene's objects,
// its load's temporaries and the first frames' shader builds free memory in the middle of the
// heap, where the allocator keeps the pages resident until something reuses them; the next
// scene rarely fits those holes, so without this the resident size climbs with every scene
// played. The walk costs a millisecond or two, so it runs in the frame that finished the load
// (already a long one) and once more when the new scene has drawn its first second of frames.

#include "platform/core/engine.h"

namespace sb {

struct HeapReturnDef {
  int settleFrames = 60;  // frames after a load before the second pass; 0: none
};

class HeapReturn final : public EngineSystem {
 public:
  explicit HeapReturn(HeapReturnDef def = {}) : def_(def) {}
  void SceneLoaded(Engine&, Scene&) override {
    due_ = 0;
    settlePass_ = def_.settleFrames > 0;
  }
  void EndOfFrame(Engine&) override;
  int passes() const { return passes_; }

 private:
  HeapReturnDef def_;
  int due_ = -1;             // frames until the next pass; -1 when none is due
  bool settlePass_ = false;  // the settled scene's pass is still to come
  int passes_ = 0;
};

// The free pages in the middle of the heap back to the system; what stays allocated is untouched.
void ReturnFreeHeapPages();

}  // namespace sb
