/*
 * Registers the particle look's two designer fields, material and additive, through Describe, so
 * each data name is bound to its member.
 */
#include "platform/render/particle_renderer.h"

#include "platform/data/field_codecs.h"

namespace sb {

SB_REGISTER(ParticleRenderer) {
  ParticleRenderer::Describe(t);
}

void ParticleRenderer::Describe(TypeBuilder<ParticleRenderer>& t) {
  t.Field("material", &ParticleRenderer::material, "the material particles are drawn with")
      .Field("additive", &ParticleRenderer::additive,
             "adds light instead of covering what is behind");
}

}  // namespace sb
