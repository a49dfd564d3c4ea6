/*
 * Turns its object each frame by rot times speed, scaled by game time, until stopped is set.
 */
#include "actors/rotate.h"

#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"

namespace sb {

void Rotate::Update() {
  if (stopped) return;
  // With rot (0, 90, 0), speed 2 and a 0.02 s frame, the turn is 3.6 degrees about y.
  transform().Rotate(rot * speed * Engine::Current().time().deltaTime());
}

SB_REGISTER(Rotate) {
  t.Field("rot", &Rotate::rot, "degrees per second about each own axis, times speed")
      .Field("speed", &Rotate::speed, "multiplies rot")
      .Field("stopped", &Rotate::stopped, "starts without spinning")
      .Handler("StopRotation", &Rotate::StopRotation);
}

}  // namespace sb
