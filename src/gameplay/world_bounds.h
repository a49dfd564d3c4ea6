#pragma once
// The space a level is played in, a box given by its centre and size in world units. Each
// physics step it looks at the player's current form:
//   - below the box (fallen through or off the ground): the level fails, the way a fail zone
//     fails it, by taking the player's whole remaining health; once per run;
//   - beyond its sides or above its top (a jet flying off the map): the form is put back inside,
//     `margin` in from the edge it crossed, turned to face the box's centre and stopped.
// So a form can't leave the world, and a level can always end.

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

class WorldBounds final : public ComponentOf<WorldBounds> {
 public:
  Vec3 center{0.0f};
  Vec3 size{200.0f, 100.0f, 200.0f};
  float margin = 2.0f;

  Vec3 min() const { return center - size * 0.5f; }
  Vec3 max() const { return center + size * 0.5f; }

  void FixedUpdate() override;

 private:
  bool failed_ = false;
};

}  // namespace sb
