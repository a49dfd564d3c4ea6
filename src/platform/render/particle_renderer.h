#pragma once
// How the particles of the ParticleSystem on the same object look: the material's main texture
// on each particle (tinted by its colour), blended normally or added (fire, sparks). Without
// one, particles are soft round dots in their own colour.

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace sb {

template <class T>
class TypeBuilder;

class ParticleRenderer final : public ComponentOf<ParticleRenderer> {
 public:
  Ref<Material> material;
  bool additive = false;

  static void Describe(TypeBuilder<ParticleRenderer>& t);
};

}  // namespace sb
