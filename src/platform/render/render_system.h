#pragma once
// The engine system that draws the loaded scenes each frame (the Render hook) and presents
// them. Only the windowed game installs it; a headless run never makes a window or a renderer.
//
//   RenderSystem::Install(engine, window, error[, fontFile])   makes the renderer for the
//                                     window's context and adds the system
//   Screenshot(path, error)           draws the current state now and writes it as a PNG
//   renderer(), window()
//   Render also draws bodies between their last two fixed steps (PhysicsWorld::DrawnMotions)
//   dynamicResolution()               picks each frame's 3D resolution from the time the
//                                     frames before took to draw (dynamic_resolution.h)

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/dynamic_resolution.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace sb {

class RenderSystem final : public EngineSystem {
 public:
  // The window must outlive the engine's systems. Null with a message when the renderer can't
  // start.
  static RenderSystem* Install(
      Engine& engine, Window& window, std::string& error,
      const std::filesystem::path& fontFile = "assets/fonts/DejaVuSans.ttf");
  RenderSystem(Window& window, std::unique_ptr<Renderer> renderer);

  void Render(Engine& engine) override;
  bool Screenshot(const std::string& path, std::string& error);

  Renderer& renderer() { return *renderer_; }
  Window& window() { return window_; }
  DynamicResolution& dynamicResolution() { return dynamic_; }

 private:
  Window& window_;
  std::unique_ptr<Renderer> renderer_;
  DynamicResolution dynamic_;
  std::vector<PhysicsWorld::DrawnMotion> motions_;  // scratch, kept for its memory
  int presented_ = 0;                               // frames presented, counted up to 2
};

}  // namespace sb
