#pragma once
// The forward renderer: draws the loaded scenes into the current GL context's back buffer.
//
// Per frame: every camera that draws (Camera::allCameras, lower depth first) clears its
// viewport as its clearFlags say, then draws the sky (Skybox), the opaque renderers of the
// layers in its cullingMask, the blended ones back to front, the particles, and the canvases
// it shows (world-space ones on its layers, screen-space-camera ones that name it). Overlay
// canvases come last, over everything, by sortingOrder. Lighting: one directional light plus
// ambient, fog toward the far clip (light.h); per-pixel lambert and a small highlight.
//
//   Renderer::Create(error, fontFile) needs a current OpenGL 3.3 context (Window); the font
//                                     is the game's (assets/fonts/DejaVuSans.ttf from the
//                                     working directory unless told otherwise)
//   Draw(size)                        one frame at the drawable size (pixels); sets ScreenSize
//   ReadPixels(rgba, size)            what Draw drew, RGBA8 rows top to bottom
//   Screenshot(path, error)           the same as a PNG file
//   stats()                           counts of the last frame
//   SetResolutionScale(s)             the 3D view drawn at s (0.1..1) of the size in each
//                                     direction and scaled up; the interface stays at full
//                                     size. Full size while any canvas draws inside a
//                                     camera's view. The cameras always draw into an
//                                     off-screen target with its own depth buffer, which then
//                                     fills the window (the window has none).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/transform.h"
#include "platform/render/texture_cache.h"

namespace sb {

class Camera;
class Material;
class ShaderProgram;
class UiRenderer;
class ParticleDrawer;

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int instances = 0;  // renderer-material pairs drawn
  int triangles = 0;
  int culled = 0;  // outside a camera's view, or wholly hidden by its fog
  int particles = 0;
  int uiQuads = 0;
};

class Renderer {
 public:
  static std::unique_ptr<Renderer> Create(
      std::string& error, const std::filesystem::path& fontFile = "assets/fonts/DejaVuSans.ttf");
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void Draw(const glm::ivec2& size);
  bool ReadPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const;
  bool Screenshot(const std::string& path, std::string& error) const;

  const RenderStats& stats() const { return stats_; }
  void SetResolutionScale(float scale);
  // This frame's drawn-pose corrections (world space): each transform's subtree, and a camera
  // on one, is drawn moved by it; cleared by passing none.
  void SetDrawCorrections(std::vector<std::pair<const Transform*, Mat4>> corrections);
  float resolutionScale() const { return scale_; }
  bool drewScaled() const { return drewScaled_; }  // the last frame's 3D was scaled up
  // How many times the 3D view's off-screen target has been made (at the window's size).
  int offScreenTargetsMade() const;
  TextureCache& textures() { return *textures_; }
  // Some renderer exists: frames are drawn (a headless run has none), so what only shows on
  // screen is worth working out.
  static bool AnyAlive();

 private:
  struct Impl;
  Renderer();
  void DrawCamera(Camera& camera);
  bool SetViewport(const Camera& camera);
  void BeginPass(const Camera& camera);
  void ClearView(const Camera& camera);
  void CollectVisible(const Camera& camera);
  void UploadInstances();
  void DrawOpaque();
  void DrawBlended();
  void DrawRun(std::size_t first, std::size_t count, const Material* material, int object,
               int detail);
  void DrawSky(const Camera& camera, const Mat4& worldToCamera);
  const Mat4* CorrectionFor(const GameObject& object) const;

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<ParticleDrawer> particles_;
  RenderStats stats_;
  glm::ivec2 size_{0, 0};
  std::vector<std::pair<const Transform*, Mat4>> corrections_;
  float scale_ = 1.0f;
  float viewScale_ = 1.0f;  // this frame's: 1 when drawn at full size
  bool drewScaled_ = false;
  int frame_ = 0;
};

}  // namespace sb
