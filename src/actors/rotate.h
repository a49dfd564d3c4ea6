#pragma once
// Spins its object about its own axes by rot x speed degrees per second of game time, until
// StopRotation() (bound in a scene); nothing starts it again.

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

class Rotate final : public ComponentOf<Rotate> {
 public:
  Vec3 rot{0.0f};
  float speed = 1.0f;
  bool stopped = false;

  void Update() override;
  void StopRotation() { stopped = true; }
};

}  // namespace sb
