#include "platform/render/render_system.h"

#include <chrono>

#include "platform/physics/physics_world.h"
#include "platform/render/gl.h"

namespace sb {

RenderSystem* RenderSystem::Install(Engine& engine, Window& window, std::string& error,
                                    const std::filesystem::path& fontFile) {
  std::unique_ptr<Renderer> renderer = Renderer::Create(error, fontFile);
  if (!renderer) return nullptr;
  return &engine.AddSystem<RenderSystem>(window, std::move(renderer));
}

RenderSystem::RenderSystem(Window& window, std::unique_ptr<Renderer> renderer)
    : window_(window), renderer_(std::move(renderer)) {}

void RenderSystem::Render(Engine& engine) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Bodies moved by fixed steps are drawn between their last two steps' poses, so that they
  // move smoothly whatever the frame rate; the game's state stays as the steps left it.
  std::vector<std::pair<const Transform*, Mat4>> corrections;
  if (const PhysicsWorld* physics = engine.GetSystem<PhysicsWorld>()) {
    physics->DrawnMotions(engine.fixedStepFraction(), motions_);
    for (const PhysicsWorld::DrawnMotion& m : motions_)
      corrections.emplace_back(m.transform, m.correction);
  }
  renderer_->SetDrawCorrections(std::move(corrections));
  renderer_->SetResolutionScale(dynamic_.scale());
  renderer_->Draw(window_.drawableSize());
  // Measured to the end of the drawing, not of the swap, which may wait for the display.
  gl::Finish();
  if (presented_ >= 2)  // the first frames compile shaders
    dynamic_.AddFrame(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  window_.Swap();
  if (presented_ < 2) ++presented_;
}

bool RenderSystem::Screenshot(const std::string& path, std::string& error) {
  // The back buffer is undefined after a swap: draw what the scenes hold now.
  renderer_->Draw(window_.drawableSize());
  return renderer_->Screenshot(path, error);
}

}  // namespace sb
