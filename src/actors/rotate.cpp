/*
 * Turns an object a little every frame until it is stopped.
 */
#include "actors/rotate.h"

#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"

namespace sb {

void Rotate::Update() {
  if (stopped) return;
  // With rot (0, 90, 0), speed 2 and a 0.02 s frame, this turns 3.6 degrees about y.
  transform().Rotate(rot * speed * Engine::Current().time().deltaTime());
}

SB_REGISTER(Rotate) {
  t.Field("rot", &Rotate::rot)
      .Field("speed", &Rotate::speed)
      .Field("stopped", &Rotate::stopped)
      .Handler("StopRotation", &Rotate::StopRotation);
}

}  // namespace sb
