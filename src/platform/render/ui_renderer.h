#pragma once
// Draws the canvases (platform/ui): images (colour, sprite, fills), texts in the game's font,
// and the tints of buttons and sliders, in hierarchy order, with the alpha of canvas groups and
// the clipping of masks (scroll views). Screen-space canvases are laid out at the reference
// size and scaled to the screen by the canvas's own scale factor.
//
//   BeginFrame(size)                  the screen in pixels
//   DrawForCamera(camera, viewProj)   world-space canvases on the camera's layers, and the
//                                     screen-space-camera canvases that name the camera
//   DrawOverlays()                    overlay canvases (and camera canvases without a camera),
//                                     over everything, by sortingOrder

#include <filesystem>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/transform.h"

namespace sb {

class Camera;
class TextureCache;
struct RenderStats;

class UiRenderer {
 public:
  // The font file is read when a text first draws; without it texts are skipped (and logged).
  static std::unique_ptr<UiRenderer> Create(TextureCache& textures,
                                            const std::filesystem::path& fontFile,
                                            std::string& error);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void BeginFrame(const glm::ivec2& size);
  void DrawForCamera(const Camera& camera, const Mat4& viewProj, RenderStats& stats);
  void DrawOverlays(RenderStats& stats);
  // Whether this frame's canvases all draw over the screen (none inside a camera's view).
  bool OnlyOverlays() const;

 private:
  struct Impl;
  explicit UiRenderer(TextureCache& textures);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sb
