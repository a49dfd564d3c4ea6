#pragma once
// An explosion effect: each time its object becomes active both particle systems that are set
// start afresh (cleared, then played), and the object removes itself 4 game seconds later.

#include "platform/core/component.h"

namespace sb {

class ParticleSystem;

class AerialExplosion final : public ComponentOf<AerialExplosion> {
 public:
  Ref<ParticleSystem> ExplodeVideoParticles;
  Ref<ParticleSystem> SparkTrailsParticles;

  void OnEnable() override;
};

}  // namespace sb
