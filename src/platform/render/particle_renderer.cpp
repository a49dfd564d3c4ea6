/*
 * Registers the component and describes its two fields, the material and the additive flag, by
 * name.
 */
#include "platform/render/particle_renderer.h"

#include "platform/data/field_codecs.h"

namespace sb {

SB_REGISTER(ParticleRenderer) {
  ParticleRenderer::Describe(t);
}

void ParticleRenderer::Describe(TypeBuilder<ParticleRenderer>& t) {
  t.Field("material", &ParticleRenderer::material).Field("additive", &ParticleRenderer::additive);
}

}  // namespace sb
