/*
 * Draws particles as instanced squares, with eight floats per particle and one draw call per batch
 * that has any. BeginFrame gathers the systems, Draw turns those the camera shows into world-space
 * batches, and DrawBatches sorts, uploads and draws them. BeginFrame must run before the frame's
 * Draw calls, as it replaces the plain pointers kept from the frame before. The lists in Impl are
 * reused to save allocations.
 */
#include "platform/render/particle_drawer.h"

#include <algorithm>

#include "platform/anim/particle_system.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/particle_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/shaders.h"
#include "platform/render/texture_cache.h"

namespace sb {

struct ParticleDrawer::Impl {
  std::unique_ptr<ShaderProgram> program;
  // Stops a failed compile from being tried, and logged, again at every draw.
  bool programFailed = false;
  GLuint vao = 0;
  GLuint buffer = 0;
  // Size of the GL buffer in bytes; 0 until the first upload.
  std::size_t capacity = 0;
  std::vector<const ParticleSystem*> systems;  // this frame's, with particles
  std::vector<ParticleBatch> batches;
  std::vector<float> data;  // centre and size, colour; per particle
};

// Nothing here can fail any more (the program compiles on first use); the error stays for callers.
std::unique_ptr<ParticleDrawer> ParticleDrawer::Create(std::string& /*error*/) {
  std::unique_ptr<ParticleDrawer> d(new ParticleDrawer());
  d->impl_ = std::make_unique<Impl>();
  Impl& m = *d->impl_;
  gl::GenVertexArrays(1, &m.vao);
  gl::BindVertexArray(m.vao);
  gl::GenBuffers(1, &m.buffer);
  // The buffer must be bound before the attribute pointers are set, as each pointer records the
  // buffer bound at that moment.
  gl::BindBuffer(GL_ARRAY_BUFFER, m.buffer);
  const GLsizei stride = 8 * sizeof(float);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
  // A divisor of 1 steps the attribute once per particle instead of once per vertex.
  gl::VertexAttribDivisor(0, 1);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
  gl::VertexAttribDivisor(1, 1);
  gl::BindVertexArray(0);
  return d;
}

ParticleDrawer::~ParticleDrawer() {
  // GL objects can only be deleted while a context exists; without one there is nothing left to
  // release them through.
  if (!impl_ || !gl::HaveContext()) return;
  gl::DeleteBuffers(1, &impl_->buffer);
  gl::DeleteVertexArrays(1, &impl_->vao);
}

void ParticleDrawer::BeginFrame() {
  impl_->systems.clear();
  ParticleSystem::ForEachEnabled([&](ParticleSystem& p) {
    if (p.particleCount() > 0) impl_->systems.push_back(&p);
  });
}

void ParticleDrawer::Draw(const Camera& camera, const Mat4& viewProj, TextureCache& textures,
                          RenderStats& stats) {
  Impl& m = *impl_;
  std::size_t used = 0;
  for (const ParticleSystem* system : m.systems) {
    if (!camera.DrawsLayer(system->gameObject().layer())) continue;
    // Batches from earlier calls are filled again, which keeps the memory of their particle lists.
    if (m.batches.size() <= used) m.batches.emplace_back();
    ParticleBatch& batch = m.batches[used++];
    const auto* look = system->gameObject().GetComponent<ParticleRenderer>();
    const Material* material = look ? look->material.Get() : nullptr;
    // White leaves the particle's own colour unchanged when there is no material.
    const Vec4 tint = material ? material->color : Vec4(1.0f);
    batch.texture = material ? material->mainTexture.Get() : nullptr;
    batch.additive = look && look->additive;
    batch.particles.clear();
    const Mat4 toWorld = system->SimulationToWorld();
    for (const Particle& p : system->particles())
      batch.particles.push_back(
          {Vec3(toWorld * glm::vec4(p.position, 1.0f)), p.size, p.color * tint});
  }
  // Drops batches left from a call that had more systems, which would otherwise be drawn again.
  m.batches.resize(used);
  DrawBatches(m.batches, camera, viewProj, textures, stats);
}

void ParticleDrawer::DrawBatches(const std::vector<ParticleBatch>& batches, const Camera& camera,
                                 const Mat4& viewProj, TextureCache& textures, RenderStats& stats) {
  Impl& m = *impl_;
  std::size_t total = 0;
  for (const ParticleBatch& b : batches) total += b.particles.size();
  if (total == 0) return;

  // Far particles first, so that near ones blend over them.
  const Vec3 eye = camera.transform().position();
  const Vec3 forward = camera.transform().forward();
  m.data.clear();
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // first particle, count
  std::vector<const BillboardParticle*> order;
  for (const ParticleBatch& b : batches) {
    order.clear();
    for (const BillboardParticle& p : b.particles) order.push_back(&p);
    // Sorts by depth along the view direction, not by distance from the eye. Only particles within
    // one batch are ordered; the batches themselves draw in the order given.
    std::sort(order.begin(), order.end(), [&](const auto* a, const auto* c) {
      return glm::dot(a->position - eye, forward) > glm::dot(c->position - eye, forward);
    });
    // Empty batches get a range too, so that ranges[i] belongs to batches[i]. Batches of 100 and
    // 50 particles give (0, 100) and (100, 50).
    ranges.emplace_back(m.data.size() / 8, order.size());
    for (const BillboardParticle* p : order)
      m.data.insert(m.data.end(), {p->position.x, p->position.y, p->position.z, p->size, p->color.r,
                                   p->color.g, p->color.b, p->color.a});
  }

  gl::BindVertexArray(m.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.buffer);
  const std::size_t bytes = m.data.size() * sizeof(float);
  // Grows to at least double, so slowly rising counts seldom reallocate: after 100 particles (3200
  // bytes), 120 need 3840 and get 6400.
  if (bytes > m.capacity) {
    m.capacity = std::max(bytes, m.capacity * 2);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.capacity), nullptr, GL_STREAM_DRAW);
  }
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m.data.data());

  // Compiled when particles first show, not at start: most screens (menus) have none.
  if (!m.program && !m.programFailed) {
    std::string error;
    m.program = ShaderProgram::Create("particle", shaders::kParticleVertex,
                                      shaders::kParticleFragment, {"aCentreSize", "aColor"}, error);
    if (m.program) {
      m.program->Use();
      m.program->Set("uTexture", 0);
    } else {
      Log::Error("Particles are not drawn: " + error);
      m.programFailed = true;
    }
  }
  if (!m.program) {
    gl::BindVertexArray(0);
    return;
  }
  m.program->Use();
  m.program->Set("uViewProj", viewProj);
  m.program->Set("uRight", camera.transform().right());
  m.program->Set("uUp", camera.transform().up());
  gl::Enable(GL_DEPTH_TEST);
  // Meshes in front still hide particles, but particles write no depth, so they don't cut holes in
  // one another where they overlap.
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::ActiveTexture(GL_TEXTURE0);
  const GLsizei stride = 8 * sizeof(float);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const auto [first, count] = ranges[i];
    if (count == 0) continue;
    const ParticleBatch& b = batches[i];
    // Additive batches add their colour, scaled by alpha, to what is there; the others cover it in
    // proportion to alpha.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                          GL_ONE_MINUS_SRC_ALPHA);
    m.program->Set("uTextured", b.texture ? 1 : 0);
    gl::BindTexture(GL_TEXTURE_2D, textures.Get(b.texture));
    // Byte offset of the batch's first particle. The pointers are moved for each batch because the
    // draw call itself starts at instance 0: particle 100 begins at 3200, its colour at 3216.
    const std::size_t base = first * stride;
    gl::VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base));
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + 4 * sizeof(float)));
    // Four vertices make the square as two triangles; both attributes hold still across them.
    gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.particles += static_cast<int>(count);
  }
  // Depth writes must come back on, or the next clear of the depth buffer would have no effect.
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
}

}  // namespace sb
