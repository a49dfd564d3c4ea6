#pragma once
// Camera-facing particles: each a square of its size around its position, in its colour
// (a soft round dot, or the texture of its ParticleRenderer's material), blended over the scene
// after the meshes.
//
//   BillboardParticle, ParticleBatch  one frame's particles of one system
//   ParticleDrawer                    the renderer's: BeginFrame takes the enabled particle
//                                     systems with particles (their own list, no scene walk),
//                                     Draw draws those on a camera's layers; DrawBatches draws
//                                     given batches

#include <memory>
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "platform/render/gl.h"

namespace sb {

class Camera;
class Texture;
class TextureCache;
struct RenderStats;

struct BillboardParticle {
  Vec3 position{0.0f};  // world
  float size = 1.0f;    // world units across
  Vec4 color{1.0f};
};

struct ParticleBatch {
  const Texture* texture = nullptr;  // null: a soft round dot
  bool additive = false;
  std::vector<BillboardParticle> particles;
};

class ParticleDrawer {
 public:
  static std::unique_ptr<ParticleDrawer> Create(std::string& error);
  ~ParticleDrawer();
  ParticleDrawer(const ParticleDrawer&) = delete;
  ParticleDrawer& operator=(const ParticleDrawer&) = delete;

  void BeginFrame();
  void Draw(const Camera& camera, const Mat4& viewProj, TextureCache& textures, RenderStats& stats);
  // Draws given batches (what Draw does with the collected ones).
  void DrawBatches(const std::vector<ParticleBatch>& batches, const Camera& camera,
                   const Mat4& viewProj, TextureCache& textures, RenderStats& stats);

 private:
  ParticleDrawer() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sb
