#include "platform/render/render_system.h"

namespace sb {

RenderSystem* RenderSystem::Install(Engine& engine, Window& window, std::string& error,
                                    const std::filesystem::path& fontFile) {
  std::unique_ptr<Renderer> renderer = Renderer::Create(error, fontFile);
  if (!renderer) return nullptr;
  return &engine.AddSystem<RenderSystem>(window, std::move(renderer));
}

RenderSystem::RenderSystem(Window& window, std::unique_ptr<Renderer> renderer)
    : window_(window), renderer_(std::move(renderer)) {}

void RenderSystem::Render(Engine&) {
  renderer_->Draw(window_.drawableSize());
  window_.Swap();
}

bool RenderSystem::Screenshot(const std::string& path, std::string& error) {
  // The back buffer is undefined after a swap: draw what the scenes hold now.
  renderer_->Draw(window_.drawableSize());
  return renderer_->Screenshot(path, error);
}

}  // namespace sb
