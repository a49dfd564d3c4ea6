#include "platform/render/renderer.h"

#include <malloc.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_drawer.h"
#include "platform/render/shader.h"
#include "platform/render/shaders.h"
#include "platform/render/ui_renderer.h"
#include "platform/ui/canvas.h"

namespace sb {
namespace {

// Per instance: the model matrix's four columns, then the normal matrix's three (padded).
struct InstanceData {
  // Seven vec4 of 16 bytes, 112 in all. DrawRun steps through them as seven vertex attributes, so
  // both must change together.
  glm::vec4 model[4];
  glm::vec4 normal[3];
};
constexpr GLuint kInstanceAttribute = 4;  // after position, normal, uv, colour

// Round shapes draw coarser as they show smaller (radius in pixels): software GL pays for
// every triangle on the CPU.
constexpr float kMediumDetailPixels = 96.0f;
constexpr float kLowDetailPixels = 24.0f;
// Smaller than a pixel across: left out, as the rasteriser would miss it or nearly.
constexpr float kCulledPixels = 0.5f;
// The software driver shades nothing until it is handed the frame's work, and its threads then
// wait while this one sets up the next draws: handed over in parts of about this many
// triangles, the shading of one part overlaps the setting up of the next.
constexpr int kFlushTriangles = 4000;

// Lit program variants: which parts of the shader a draw needs. No fog and linear fog share
// one (no fog is linear fog that never thickens), so that menus and levels use the same
// programs: each costs the software driver megabytes and a compile on first use.
enum LitFeature : int {
  kMainTexture = 1,
  kEmission = 2,
  kFogShift = 2,  // fog mode in bits 2-3
  kBoxUv = 16,
  kPixelHighlight = 32,
};
constexpr int kLitVariants = 64;
// From this smoothness up the highlight is small and bright enough that it needs working out
// per pixel (its power is 4 + 252 s^2: about 95 at 0.6).
constexpr float kPixelHighlightSmoothness = 0.6f;
constexpr int kPlainLit = 1 << kFogShift;  // no texture, no emission, no or linear fog

// Where one mesh sits in the shared buffers. Its indices count from its own first vertex, and
// baseVertex shifts them at draw time.
struct PrimitiveRange {
  GLint baseVertex = 0;
  std::size_t firstIndex = 0;
  GLsizei indexCount = 0;
  Vec3 boundsCenter{0.0f};
  float boundsRadius = 0.0f;
};

// One renderer as this frame sees it; computed once, used by every camera.
struct FrameObject {
  MeshRenderer* renderer;
  InstanceData instance;
  Vec3 center;
  float radius;
  int layer;
  bool mirrored;
  bool normalReady;  // the normal matrix is worked out only for objects some camera draws
};

// One renderer with one of its materials, as one camera sees it. object is an index into
// Impl::objects, good until the next GatherObjects; distance runs along the camera's forward axis;
// detail 0 is the finest mesh.
struct DrawItem {
  const Material* material;
  int object;
  float distance;
  int detail;
};

// Opaque draw items of one kind, drawn in one call.
struct Run {
  std::size_t first;
  std::size_t count;
  float nearest;
};

// The six clip planes of a view-projection matrix, facing inwards. GLM stores columns, so the
// transpose gives the rows, and row 3 plus or minus another row is one plane. Dividing by the
// normal's length turns plane values into world distances.
struct Frustum {
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const Mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  // False only when the sphere lies wholly outside one plane: with radius 2, a centre 1.5 outside
  // still passes and one 2.5 outside doesn't. Near a corner an unseen sphere may pass, which only
  // costs a draw.
  bool Sees(const Vec3& c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

Vec3 Rgb(const Vec4& c) {
  return Vec3(c);
}

// The number the shaders get as FOG_MODE, in two bits. The final 0 is reached only by a mode that
// matches none of the three cases.
int FogBits(const RenderSettings& s) {
  if (!s.fog) return 1;
  switch (s.fogMode) {
    case FogMode::Linear:
      return 1;
    case FogMode::Exponential:
      return 2;
    case FogMode::ExponentialSquared:
      return 3;
  }
  return 0;
}

// How far the fog lets nothing of a surface show through; infinite without fog.
float FogHiddenDistance(const RenderSettings& s, float fogEnd) {
  if (!s.fog) return std::numeric_limits<float>::infinity();
  constexpr float kLn255 = 5.5413f;  // exp(-x) < 1 / 255 past this
  switch (s.fogMode) {
    case FogMode::Linear:
      return fogEnd > s.fogStartDistance ? fogEnd : std::numeric_limits<float>::infinity();
    case FogMode::Exponential:
      return s.fogDensity > 0 ? kLn255 / s.fogDensity : std::numeric_limits<float>::infinity();
    case FogMode::ExponentialSquared:
      return s.fogDensity > 0 ? std::sqrt(kLn255) / s.fogDensity
                              : std::numeric_limits<float>::infinity();
  }
  return std::numeric_limits<float>::infinity();
}

}  // namespace

struct Renderer::Impl {
  std::array<std::unique_ptr<ShaderProgram>, kLitVariants> lit;
  std::array<bool, kLitVariants> litFailed{};
  std::array<int, kLitVariants> litPass{};  // the camera pass whose uniforms each one holds
  std::unique_ptr<ShaderProgram> sky;
  bool skyFailed = false;
  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
  GLuint skyVao = 0, skyBuffer = 0, skyIndices = 0;
  // The off-screen target of the 3D view. Its colour texture is made at the window's size and
  // remade only when that changes: a scaled view draws into its lower-left part, so the steps
  // of the scale leave no freed textures behind in the driver's heap. The depth buffer has the
  // view's size, which makes the target that size: the driver then clears and bins only the
  // view. edges is the whole texture, for the strips just past the view.
  GLuint target = 0, edges = 0, targetColor = 0, targetDepth = 0;  // the colour is a texture
  glm::ivec2 targetSize{0, 0}, depthSize{0, 0};
  int targetsMade = 0;
  bool targetFailed = false;
  // What stretches that target over the window.
  std::unique_ptr<ShaderProgram> upscale;
  bool upscaleFailed = false;
  GLuint upscaleVao = 0, upscaleBuffer = 0;
  GLsizei skyIndexCount = 0;
  std::array<std::array<PrimitiveRange, kPrimitiveCount>, kMeshDetailCount> primitives;
  std::vector<FrameObject> objects;
  // This frame's renderers that draw moved, with their correction: found from the corrected
  // transforms down, as walking up from every renderer costs a frame's main thread dearly.
  std::unordered_map<const MeshRenderer*, const Mat4*> corrected;
  std::unordered_map<const Transform*, const Mat4*> correctionOf;  // kept, so no frame allocates it
  std::vector<const GameObject*> walk;
  std::vector<DrawItem> opaque, blended, ordered;
  std::vector<Run> runs;
  std::vector<InstanceData> instances;
  std::size_t instanceCapacity = 0;
  int pass = 0;
  int flushedTriangles = 0;  // this frame's, when the driver was last handed its work

  // This frame's lighting, from the scenes' Light and RenderSettings.
  Vec3 lightDir{0.0f, 1.0f, 0.0f};
  Vec3 lightColor{0.0f};
  // Not owned. Draw points it at the scenes' settings or the defaults before any camera draws, so
  // the passes read it without a null check.
  const RenderSettings* settings = nullptr;

  // This pass's camera.
  GLsizei viewHeight = 0;  // pixels
  Mat4 worldToCamera{1.0f};
  Mat4 viewProj{1.0f};
  Vec3 eye{0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
  float fogEnd = 0.0f;
  float pixelScale = 1.0f;  // pixels per world unit at unit distance

  bool Build(std::string& error);
  bool BindTarget(const glm::ivec2& size, const glm::ivec2& view);
  void RepeatViewEdges(const glm::ivec2& view);
  void Upscale(const glm::ivec2& from, const glm::ivec2& to);
  void UploadMeshes();
  void UploadSkyDome();
  const Renderer* owner = nullptr;  // for its pose corrections
  void FindCorrected();
  void GatherObjects();
  std::tuple<const Material*, int, int, bool> Kind(const DrawItem& d) const;
  void OrderDrawItems();
  ShaderProgram* Lit(int variant, std::string& error);
  ShaderProgram& UseLit(const Material& material);
};

bool Renderer::Impl::Build(std::string& error) {
  // The plainest variant compiles now, so that a driver that can't shows at start; the others
  // when first used (each costs the software driver memory).
  if (!Lit(kPlainLit, error)) return false;
  UploadMeshes();
  UploadSkyDome();
  return true;
}

ShaderProgram* Renderer::Impl::Lit(int variant, std::string& error) {
  if (lit[variant]) return lit[variant].get();
  const std::string prelude =
      "#version 330 core\n#define MAIN_TEXTURE " + std::to_string(variant & kMainTexture ? 1 : 0) +
      "\n#define EMISSION " + std::to_string(variant & kEmission ? 1 : 0) + "\n#define FOG_MODE " +
      std::to_string((variant >> kFogShift) & 3) + "\n#define BOX_UV " +
      std::to_string(variant & kBoxUv ? 1 : 0) + "\n#define PIXEL_HIGHLIGHT " +
      std::to_string(variant & kPixelHighlight ? 1 : 0) + "\n";
  const std::string vertex = prelude + shaders::kLitVertex;
  const std::string fragment = prelude + shaders::kLitFragment;
  lit[variant] =
      ShaderProgram::Create("lit", vertex.c_str(), fragment.c_str(),
                            {"aPosition", "aNormal", "aUv", "aColor", "aModel0", "aModel1",
                             "aModel2", "aModel3", "aNormal0", "aNormal1", "aNormal2"},
                            error);
  if (!lit[variant]) return nullptr;
  lit[variant]->Use();
  lit[variant]->Set("uMainTex", 0);
  lit[variant]->Set("uEmissionMap", 1);
  return lit[variant].get();
}

// The variant the material needs, with this pass's camera and lighting set on it.
ShaderProgram& Renderer::Impl::UseLit(const Material& material) {
  int variant = FogBits(*settings) << kFogShift;
  if (material.mainTexture) variant |= kMainTexture;
  if (material.emissionMap && glm::length(Rgb(material.emissionColor)) > 0.0f) variant |= kEmission;
  if (material.boxMapped() && (variant & (kMainTexture | kEmission))) variant |= kBoxUv;
  if (material.smoothness >= kPixelHighlightSmoothness) variant |= kPixelHighlight;
  if (!lit[variant] && !litFailed[variant]) {
    std::string error;
    if (!Lit(variant, error)) {
      // They differ only in #defines, so this is not expected where the plain one compiled.
      Log::Error("A shader variant failed to compile; drawing without its features: " + error);
      litFailed[variant] = true;
    }
  }
  if (litFailed[variant]) variant = kPlainLit;
  ShaderProgram& p = *lit[variant];
  p.Use();
  if (litPass[variant] != pass) {
    litPass[variant] = pass;
    p.Set("uViewProj", viewProj);
    p.Set("uCameraPos", eye);
    p.Set("uLightDir", lightDir);
    p.Set("uLightColor", lightColor);
    p.Set("uAmbient", Rgb(settings->ambientLight));
    if (settings->fog)
      p.Set("uFog", Vec4(settings->fogStartDistance, fogEnd, settings->fogDensity,
                         1.0f / std::max(fogEnd - settings->fogStartDistance, 1e-4f)));
    else  // clear all the way: (end - distance) / (end - start) stays far above 1
      p.Set("uFog", Vec4(0.0f, 1e30f, 0.0f, 1.0f));
    p.Set("uFogColor", Rgb(settings->fogColor));
  }
  return p;
}

// Binds an off-screen colour and depth target of this size; false (and never again) if the
// driver can't make one, and the view then draws into the window.
bool Renderer::Impl::BindTarget(const glm::ivec2& size, const glm::ivec2& view) {
  if (targetFailed) return false;
  if (!target) {
    gl::GenFramebuffers(1, &target);
    gl::GenFramebuffers(1, &edges);
    gl::GenTextures(1, &targetColor);
    gl::GenRenderbuffers(1, &targetDepth);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, target);
  if (size != targetSize || view != depthSize) {
    if (size != targetSize) {
      gl::ActiveTexture(GL_TEXTURE0);
      gl::BindTexture(GL_TEXTURE_2D, targetColor);
      // Unsized, with BGRA pixels, so that the driver stores it in the window's own byte order:
      // only then does it stretch it on its fast path.
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      gl::BindTexture(GL_TEXTURE_2D, 0);
      gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetColor, 0);
      gl::BindFramebuffer(GL_FRAMEBUFFER, edges);
      gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetColor, 0);
      gl::BindFramebuffer(GL_FRAMEBUFFER, target);
      targetSize = size;
      ++targetsMade;
    }
    gl::BindRenderbuffer(GL_RENDERBUFFER, targetDepth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, view.x, view.y);
    gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetDepth);
    depthSize = view;
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning("The 3D view can't draw off screen; it draws into the window, without depth");
      gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
      targetFailed = true;
      return false;
    }
  }
  return true;
}

// Copies the view's last column and row of the target just past it, so that the upscale's
// filtering at the right and top edges reads the view's own pixels, as it would at the edge
// of a target of exactly the view's size. Each strip is one pixel thick and copied mirrored:
// the same pixels, but the driver then draws the copy instead of waiting for the frame to be
// rasterised and copying it by hand.
void Renderer::Impl::RepeatViewEdges(const glm::ivec2& view) {
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, target);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, edges);
  if (view.x < targetSize.x)
    gl::BlitFramebuffer(view.x - 1, 0, view.x, view.y, view.x + 1, 0, view.x, view.y,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (view.y < targetSize.y) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, edges);  // with the column just copied
    const GLint w = std::min(view.x + 1, targetSize.x);
    gl::BlitFramebuffer(0, view.y - 1, w, view.y, 0, view.y + 1, w, view.y, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, target);
}

// The view's part of the target, drawn over the whole window as one rectangle; a blit where
// the program is missing.
void Renderer::Impl::Upscale(const glm::ivec2& from, const glm::ivec2& to) {
  if (!upscale && !upscaleFailed) {
    std::string error;
    upscale = ShaderProgram::Create("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment,
                                    {"aCorner"}, error);
    if (!upscale) {
      Log::Warning("The scaled 3D view is stretched by a blit: " + error);
      upscaleFailed = true;
    } else {
      upscale->Use();
      upscale->Set("uView", 0);
      const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
      gl::GenVertexArrays(1, &upscaleVao);
      gl::BindVertexArray(upscaleVao);
      gl::GenBuffers(1, &upscaleBuffer);
      gl::BindBuffer(GL_ARRAY_BUFFER, upscaleBuffer);
      gl::BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
      gl::EnableVertexAttribArray(0);
      gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
      gl::BindVertexArray(0);
    }
  }
  if (!upscale) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, target);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, from.x, from.y, 0, 0, to.x, to.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, to.x, to.y);
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_FALSE);
  upscale->Use();
  upscale->Set("uPart", Vec2(from) / Vec2(targetSize));
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindSampler(0, 0);
  gl::BindTexture(GL_TEXTURE_2D, targetColor);
  gl::BindVertexArray(upscaleVao);
  gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  gl::BindVertexArray(0);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  gl::DepthMask(GL_TRUE);
}

void Renderer::Impl::UploadMeshes() {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  for (int d = 0; d < kMeshDetailCount; ++d) {
    for (int i = 0; i < kPrimitiveCount; ++i) {
      const MeshData& m = PrimitiveMesh(static_cast<PrimitiveType>(i), static_cast<MeshDetail>(d));
      // Recorded before the mesh is appended, so the sizes so far are its offsets. After a first
      // mesh of 24 vertices and 36 indices, the second gets baseVertex 24 and firstIndex 36.
      primitives[d][i] = {static_cast<GLint>(vertices.size()), indices.size(),
                          static_cast<GLsizei>(m.indices.size()), m.boundsCenter, m.boundsRadius};
      vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
      indices.insert(indices.end(), m.indices.begin(), m.indices.end());
    }
  }
  gl::GenVertexArrays(1, &vao);
  gl::BindVertexArray(vao);
  gl::GenBuffers(1, &vertexBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
  gl::GenBuffers(1, &indexBuffer);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, normal)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, uv)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(MeshVertex, color)));
  gl::GenBuffers(1, &instanceBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // A divisor of 1 moves these on once per instance, not per vertex. Their pointers are left to
  // DrawRun, which aims them at a new offset for each run.
  for (GLuint i = 0; i < 7; ++i) {
    gl::EnableVertexAttribArray(kInstanceAttribute + i);
    gl::VertexAttribDivisor(kInstanceAttribute + i, 1);
  }
  gl::BindVertexArray(0);
}

// Directions over the whole sphere, finer near the horizon where the colours change fastest.
void Renderer::Impl::UploadSkyDome() {
  constexpr int kAround = 32;
  const float heights[] = {-1.0f, -0.5f, -0.25f, -0.12f, -0.05f, 0.0f, 0.05f,
                           0.12f, 0.25f, 0.45f,  0.7f,   0.9f,   1.0f};
  std::vector<Vec3> directions;
  std::vector<uint32_t> indices;
  const int rows = static_cast<int>(std::size(heights));
  for (int r = 0; r < rows; ++r) {
    const float y = heights[r], ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
    // The last column repeats the first one's direction, so a row has 33 vertices and the circle
    // closes without wrapping an index.
    for (int a = 0; a <= kAround; ++a) {
      const float angle = 6.2831853f * a / kAround;
      directions.emplace_back(std::sin(angle) * ring, y, std::cos(angle) * ring);
    }
  }
  for (int r = 0; r + 1 < rows; ++r)
    for (int a = 0; a < kAround; ++a) {
      // j is the vertex above i in the next row: row 1, column 2 gives 35 and 68.
      const uint32_t i = r * (kAround + 1) + a, j = i + kAround + 1;
      indices.insert(indices.end(), {i, i + 1, j + 1, i, j + 1, j});
    }
  skyIndexCount = static_cast<GLsizei>(indices.size());
  gl::GenVertexArrays(1, &skyVao);
  gl::BindVertexArray(skyVao);
  gl::GenBuffers(1, &skyBuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, skyBuffer);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(directions.size() * sizeof(Vec3)),
                 directions.data(), GL_STATIC_DRAW);
  gl::GenBuffers(1, &skyIndices);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  gl::BindVertexArray(0);
}

// Each corrected transform's subtree, down to where another correction takes over (the
// nearest corrected ancestor wins).
void Renderer::Impl::FindCorrected() {
  corrected.clear();
  const auto& corrections = owner->corrections_;
  if (corrections.empty()) return;
  correctionOf.clear();
  for (const auto& [t, c] : corrections) correctionOf.emplace(t, &c);
  for (const auto& [t, c] : corrections) {
    if (correctionOf[t] != &c) continue;  // given twice: the first counts
    walk.assign(1, &t->gameObject());
    while (!walk.empty()) {
      const GameObject* o = walk.back();
      walk.pop_back();
      for (const MeshRenderer* r : o->GetComponents<MeshRenderer>()) corrected[r] = &c;
      for (const auto& child : o->children())
        if (!correctionOf.count(&child->transform())) walk.push_back(child.get());
    }
  }
}

void Renderer::Impl::GatherObjects() {
  objects.clear();
  FindCorrected();
  MeshRenderer::allRenderers([&](MeshRenderer& r) {
    const Mat4* correction = nullptr;
    if (!corrected.empty())
      if (auto found = corrected.find(&r); found != corrected.end()) correction = found->second;
    const Mat4 model = correction ? *correction * r.transform().localToWorldMatrix()
                                  : r.transform().localToWorldMatrix();
    const glm::mat3 linear(model);
    const float det = glm::determinant(linear);
    if (std::abs(det) < 1e-12f) return;  // scaled to nothing
    FrameObject o{&r, {}, {}, 0.0f, r.gameObject().layer(), det < 0, false};
    for (int c = 0; c < 4; ++c) o.instance.model[c] = model[c];
    const PrimitiveRange& p = primitives[0][static_cast<int>(r.mesh)];
    o.center = Vec3(model * glm::vec4(p.boundsCenter, 1.0f));
    const float scale =
        std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
    o.radius = p.boundsRadius * scale;
    objects.push_back(o);
  });
}

namespace {
int liveRenderers = 0;
}  // namespace

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  ++liveRenderers;
}

bool Renderer::AnyAlive() {
  return liveRenderers > 0;
}

Renderer::~Renderer() {
  --liveRenderers;
  ui_.reset();
  particles_.reset();
  textures_.reset();
  if (!gl::HaveContext()) return;
  const GLuint buffers[] = {impl_->vertexBuffer, impl_->indexBuffer, impl_->instanceBuffer,
                            impl_->skyBuffer, impl_->skyIndices};
  gl::DeleteBuffers(5, buffers);
  const GLuint arrays[] = {impl_->vao, impl_->skyVao};
  gl::DeleteVertexArrays(2, arrays);
  if (impl_->target) {
    gl::DeleteFramebuffers(1, &impl_->target);
    gl::DeleteFramebuffers(1, &impl_->edges);
    gl::DeleteTextures(1, &impl_->targetColor);
    gl::DeleteRenderbuffers(1, &impl_->targetDepth);
  }
  if (impl_->upscaleVao) {
    gl::DeleteBuffers(1, &impl_->upscaleBuffer);
    gl::DeleteVertexArrays(1, &impl_->upscaleVao);
  }
}

std::unique_ptr<Renderer> Renderer::Create(std::string& error,
                                           const std::filesystem::path& fontFile) {
  if (!gl::GetString) {
    error = "the renderer needs a window's OpenGL context first";
    return nullptr;
  }
  // Software GL allocates and frees large per-frame buffers; left alone, the C library hands
  // them back to the system and faults them in again every frame, which made frame times
  // swing by half. Keep them in the heap instead.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Both limits hold for the whole process: blocks under 32 MiB come from the heap, and free
  // memory at its top is returned only past 64 MiB.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  std::unique_ptr<Renderer> r(new Renderer());
  if (!r->impl_->Build(error)) return nullptr;
  r->textures_ = std::make_unique<TextureCache>();
  r->particles_ = ParticleDrawer::Create(error);
  if (!r->particles_) return nullptr;
  r->ui_ = UiRenderer::Create(*r->textures_, fontFile, error);
  if (!r->ui_) return nullptr;
  if (const std::string e = gl::TakeError(); !e.empty()) {
    error = "OpenGL error while setting up the renderer: " + e;
    return nullptr;
  }
  return r;
}

void Renderer::Draw(const glm::ivec2& size) {
  size_ = glm::max(size, glm::ivec2(1));
  SetScreenSize(Vec2(size_));
  stats_ = {};
  Impl& m = *impl_;
  m.flushedTriangles = 0;

  m.lightColor = Vec3(0.0f);
  if (Light* light = Light::current()) {
    m.lightDir = -glm::normalize(light->transform().forward());
    m.lightColor = Rgb(light->color) * std::max(light->intensity, 0.0f);
  }
  // Without settings in the scenes, their defaults with fog off.
  static const RenderSettings* defaults = new RenderSettings();
  const RenderSettings* settings = RenderSettings::current();
  m.settings = settings ? settings : defaults;
  m.owner = this;
  m.GatherObjects();
  ui_->BeginFrame(size_);
  particles_->BeginFrame();

  // The cameras draw off screen (the window has no depth buffer), scaled or not, and that
  // then fills the window; the overlays go over it at full size. A canvas inside a camera's
  // view would be scaled with it, so such a view keeps the window's size.
  const glm::ivec2 view =
      ui_->OnlyOverlays() ? glm::max(glm::ivec2(glm::round(Vec2(size_) * scale_)), glm::ivec2(1))
                          : size_;
  const bool offScreen = !Camera::allCameras().empty() && m.BindTarget(size_, view);
  drewScaled_ = offScreen && view != size_;
  viewScale_ = drewScaled_ ? static_cast<float>(view.y) / static_cast<float>(size_.y) : 1.0f;
  const glm::ivec2 drawn = offScreen ? view : size_;
  gl::Viewport(0, 0, drawn.x, drawn.y);
  gl::Disable(GL_SCISSOR_TEST);
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl::ClearDepth(1.0);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  for (Camera* camera : Camera::allCameras()) {
    DrawCamera(*camera);
    ++stats_.cameras;
  }
  gl::Disable(GL_SCISSOR_TEST);
  if (offScreen) {
    if (drewScaled_) m.RepeatViewEdges(view);
    m.Upscale(view, size_);
  }
  gl::Viewport(0, 0, size_.x, size_.y);
  ui_->DrawOverlays(stats_);

  if (++frame_ % 120 == 0) textures_->Sweep();
  if (const std::string e = gl::TakeError(); !e.empty())
    Log::Error("OpenGL error while drawing: " + e);
}

// One camera's pass, phase by phase: its part of the target, its view, the clear, what it sees
// in drawing order, that uploaded, then drawn (opaque, sky, blended), then particles and the
// canvases it shows.
void Renderer::DrawCamera(Camera& camera) {
  if (!SetViewport(camera)) return;
  BeginPass(camera);
  ClearView(camera);
  CollectVisible(camera);
  impl_->OrderDrawItems();
  UploadInstances();
  DrawOpaque();
  if (camera.clearFlags == CameraClearFlags::Skybox) DrawSky(camera, impl_->worldToCamera);
  DrawBlended();
  gl::FrontFace(GL_CW);
  gl::BindVertexArray(0);
  particles_->Draw(camera, impl_->viewProj, *textures_, stats_);
  ui_->DrawForCamera(camera, impl_->viewProj, stats_);
  gl::Disable(GL_SCISSOR_TEST);
}

// The camera's rectangle of the target, clipped to; false when it has no pixels.
bool Renderer::SetViewport(const Camera& camera) {
  const Vec4 px = camera.pixelRect() * viewScale_;
  const GLint x = static_cast<GLint>(std::lround(px.x)), y = static_cast<GLint>(std::lround(px.y));
  const GLsizei w = static_cast<GLsizei>(std::lround(px.z));
  const GLsizei h = static_cast<GLsizei>(std::lround(px.w));
  if (w <= 0 || h <= 0) return false;
  gl::Viewport(x, y, w, h);
  gl::Scissor(x, y, w, h);
  gl::Enable(GL_SCISSOR_TEST);
  impl_->viewHeight = h;
  return true;
}

// The camera's view as drawn this frame (its pose correction included), its fog's end, and
// how many pixels a world unit covers at unit distance.
void Renderer::BeginPass(const Camera& camera) {
  Impl& m = *impl_;
  ++m.pass;
  m.worldToCamera = camera.worldToCameraMatrix();
  m.eye = camera.transform().position();
  m.forward = camera.transform().forward();
  if (const Mat4* c = CorrectionFor(camera.gameObject())) {
    m.worldToCamera = m.worldToCamera * glm::inverse(*c);
    m.eye = Vec3(*c * glm::vec4(m.eye, 1.0f));
    m.forward = glm::mat3(*c) * m.forward;
  }
  m.viewProj = camera.projectionMatrix() * m.worldToCamera;
  m.fogEnd = m.settings->fogEndDistance > 0 ? m.settings->fogEndDistance : camera.farClipPlane;
  const float h = static_cast<float>(m.viewHeight);
  m.pixelScale =
      camera.orthographic
          ? h * 0.5f / std::max(camera.orthographicSize, 1e-4f)
          : h * 0.5f / std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) * 0.5f);
}

void Renderer::ClearView(const Camera& camera) {
  // The sky comes after the opaque objects, only where none of them is.
  gl::DepthMask(GL_TRUE);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor: {
      const Vec4& c = camera.backgroundColor;
      gl::ClearColor(c.r, c.g, c.b, c.a);
      gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
}

// What this camera sees, one draw item per renderer and material slot, with its detail level:
// opaque ones and blended ones apart.
void Renderer::CollectVisible(const Camera& camera) {
  Impl& m = *impl_;
  const Frustum frustum(m.viewProj);
  // Past this distance the fog hides a surface entirely (under 1/255 of it shows): an object
  // wholly beyond it would come out as a fog-coloured shape in front of a sky of nearly the
  // same colour, so it is not drawn.
  const float hidden = FogHiddenDistance(*m.settings, m.fogEnd);
  m.opaque.clear();
  m.blended.clear();
  for (std::size_t i = 0; i < m.objects.size(); ++i) {
    const FrameObject& o = m.objects[i];
    if (!camera.DrawsLayer(o.layer)) continue;
    if (!frustum.Sees(o.center, o.radius) ||
        glm::dot(o.center - m.eye, o.center - m.eye) > (hidden + o.radius) * (hidden + o.radius)) {
      ++stats_.culled;
      continue;
    }
    const float distance = glm::dot(o.center - m.eye, m.forward);
    const float shown = camera.orthographic ? o.radius * m.pixelScale
                                            : o.radius * m.pixelScale / std::max(distance, 1e-3f);
    if (shown < kCulledPixels) {
      ++stats_.culled;
      continue;
    }
    // Flat-sided shapes have one level of detail: keeping them at 0 lets them share runs.
    const PrimitiveType shape = o.renderer->mesh;
    const bool round = shape != PrimitiveType::Box && shape != PrimitiveType::Plane &&
                       shape != PrimitiveType::Quad;
    const int detail = !round                        ? 0
                       : shown < kLowDetailPixels    ? 2
                       : shown < kMediumDetailPixels ? 1
                                                     : 0;
    const auto& slots = o.renderer->sharedMaterials();
    const std::size_t n = std::max<std::size_t>(1, slots.size());
    for (std::size_t s = 0; s < n; ++s) {
      const Material* mat = s < slots.size() ? slots[s].Get() : nullptr;
      if (!mat) mat = &DefaultMaterial();
      const DrawItem item{mat, static_cast<int>(i), distance, detail};
      (mat->transparent() ? m.blended : m.opaque).push_back(item);
    }
  }
}

// Items drawn in one call share all of this.
std::tuple<const Material*, int, int, bool> Renderer::Impl::Kind(const DrawItem& d) const {
  const FrameObject& o = objects[d.object];
  return std::make_tuple(d.material, static_cast<int>(o.renderer->mesh), d.detail, o.mirrored);
}

// Opaque runs go nearest first, and each run's instances near to far, so that the depth test
// rejects hidden pixels before they are shaded: software GL spends most of a frame shading.
// A run's place is its nearest far side, which puts the ground and other wide shapes last.
// Blended items go back to front.
void Renderer::Impl::OrderDrawItems() {
  std::sort(opaque.begin(), opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
    const auto ka = Kind(a), kb = Kind(b);
    return ka != kb ? ka < kb : a.distance < b.distance;
  });
  runs.clear();
  for (std::size_t i = 0; i < opaque.size();) {
    std::size_t j = i;
    float nearest = std::numeric_limits<float>::max();
    for (; j < opaque.size() && Kind(opaque[j]) == Kind(opaque[i]); ++j)
      nearest = std::min(nearest, opaque[j].distance + objects[opaque[j].object].radius);
    runs.push_back({i, j - i, nearest});
    i = j;
  }
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
  ordered.clear();
  for (const Run& r : runs)
    ordered.insert(ordered.end(), opaque.begin() + static_cast<std::ptrdiff_t>(r.first),
                   opaque.begin() + static_cast<std::ptrdiff_t>(r.first + r.count));
  opaque.swap(ordered);
  std::stable_sort(blended.begin(), blended.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

// Every item's instance data in drawing order (opaque, then blended) into the instance buffer.
void Renderer::UploadInstances() {
  Impl& m = *impl_;
  m.instances.clear();
  auto instance = [&](const DrawItem& d) {
    FrameObject& o = m.objects[d.object];
    if (!o.normalReady) {
      const glm::mat3 normal = glm::inverseTranspose(glm::mat3(
          Vec3(o.instance.model[0]), Vec3(o.instance.model[1]), Vec3(o.instance.model[2])));
      for (int c = 0; c < 3; ++c) o.instance.normal[c] = glm::vec4(normal[c], 0.0f);
      o.normalReady = true;
    }
    m.instances.push_back(o.instance);
  };
  for (const DrawItem& d : m.opaque) instance(d);
  for (const DrawItem& d : m.blended) instance(d);
  stats_.instances += static_cast<int>(m.instances.size());
  if (m.instances.empty()) return;
  // Fresh storage each pass (orphaning), so the CPU never waits on draws still using the old.
  gl::BindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
  const std::size_t bytes = m.instances.size() * sizeof(InstanceData);
  m.instanceCapacity = std::max(bytes, m.instanceCapacity);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.instanceCapacity), nullptr,
                 GL_STREAM_DRAW);
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m.instances.data());
}

// One call per run of opaque items of one kind.
void Renderer::DrawOpaque() {
  Impl& m = *impl_;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::Disable(GL_BLEND);
  for (std::size_t i = 0; i < m.opaque.size();) {
    std::size_t j = i + 1;
    while (j < m.opaque.size() && m.Kind(m.opaque[j]) == m.Kind(m.opaque[i])) ++j;
    DrawRun(i, j - i, m.opaque[i].material, m.opaque[i].object, m.opaque[i].detail);
    i = j;
    if (stats_.triangles - m.flushedTriangles >= kFlushTriangles) {
      gl::Flush();
      m.flushedTriangles = stats_.triangles;
    }
  }
}

// The blended items in their order, over the opaque ones and the sky.
void Renderer::DrawBlended() {
  Impl& m = *impl_;
  if (m.blended.empty()) return;
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_CULL_FACE);
  // Neighbours in the back-to-front order that look alike (the shadows on a street) go in
  // one call: drawing them together keeps the order.
  for (std::size_t i = 0; i < m.blended.size();) {
    std::size_t j = i + 1;
    while (j < m.blended.size() && m.Kind(m.blended[j]) == m.Kind(m.blended[i])) ++j;
    DrawRun(m.opaque.size() + i, j - i, m.blended[i].material, m.blended[i].object,
            m.blended[i].detail);
    i = j;
  }
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
}

// count instances from position first of this pass's instance buffer, all of one kind.
void Renderer::DrawRun(std::size_t first, std::size_t count, const Material* material, int object,
                       int detail) {
  Impl& m = *impl_;
  const FrameObject& o = m.objects[object];
  ShaderProgram& lit = m.UseLit(*material);
  lit.Set("uColor", material->color);
  lit.Set("uEmission", Rgb(material->emissionColor));
  lit.Set("uUvTransform", Vec4(material->mainTextureScale, material->mainTextureOffset));
  if (material->boxMapped()) {
    lit.Set("uTile", material->mainTextureTile);
    lit.Set("uRows", static_cast<float>(material->mainTextureRows));
  }
  const float smooth = std::clamp(material->smoothness, 0.0f, 1.0f);
  lit.Set("uSurface", Vec3(0.05f + 0.45f * smooth * smooth, 4.0f + 252.0f * smooth * smooth,
                           std::clamp(material->metallic, 0.0f, 1.0f)));
  if (material->emissionMap) {
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, textures_->Get(material->emissionMap.Get()));
    gl::ActiveTexture(GL_TEXTURE0);
  }
  if (material->mainTexture)
    gl::BindTexture(GL_TEXTURE_2D, textures_->Get(material->mainTexture.Get()));

  gl::BindVertexArray(m.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
  gl::FrontFace(o.mirrored ? GL_CCW : GL_CW);  // mirrored objects wind the other way
  const std::size_t base = first * sizeof(InstanceData);
  for (GLuint c = 0; c < 7; ++c)
    gl::VertexAttribPointer(kInstanceAttribute + c, c < 4 ? 4 : 3, GL_FLOAT, GL_FALSE,
                            sizeof(InstanceData),
                            reinterpret_cast<const void*>(base + c * sizeof(glm::vec4)));
  const PrimitiveRange& p = m.primitives[detail][static_cast<int>(o.renderer->mesh)];
  gl::DrawElementsInstancedBaseVertex(GL_TRIANGLES, p.indexCount, GL_UNSIGNED_INT,
                                      reinterpret_cast<const void*>(p.firstIndex * 4),
                                      static_cast<GLsizei>(count), p.baseVertex);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(count) * p.indexCount / 3;
}

void Renderer::DrawSky(const Camera& camera, const Mat4& worldToCamera) {
  Impl& m = *impl_;
  // Compiled when a camera first clears with it, not at start (menus clear with a colour).
  if (!m.sky && !m.skyFailed) {
    std::string error;
    m.sky = ShaderProgram::Create("sky", shaders::kSkyVertex, shaders::kSkyFragment, {"aDirection"},
                                  error);
    if (!m.sky) {
      Log::Error("The sky is not drawn: " + error);
      m.skyFailed = true;
    }
  }
  if (!m.sky) return;
  // Rotation only: the dome stays around the eye. Depth clamping keeps it whole at the far
  // plane whatever the clip distances.
  Mat4 view = worldToCamera;
  view[3] = glm::vec4(0, 0, 0, 1);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_DEPTH_CLAMP);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  m.sky->Use();
  m.sky->Set("uViewProj", camera.projectionMatrix() * view);
  m.sky->Set("uSky", Rgb(m.settings->skyColor));
  m.sky->Set("uHorizon", Rgb(m.settings->horizonColor));
  m.sky->Set("uGround", Rgb(m.settings->groundColor));
  gl::BindVertexArray(m.skyVao);
  gl::DrawElementsBaseVertex(GL_TRIANGLES, m.skyIndexCount, GL_UNSIGNED_INT, nullptr, 0);
  gl::Disable(GL_DEPTH_CLAMP);
  gl::DepthMask(GL_TRUE);
  ++stats_.drawCalls;
}

void Renderer::SetDrawCorrections(std::vector<std::pair<const Transform*, Mat4>> corrections) {
  corrections_ = std::move(corrections);
}

// The correction of the object's nearest corrected ancestor (itself included), if any.
const Mat4* Renderer::CorrectionFor(const GameObject& object) const {
  if (corrections_.empty()) return nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    for (const auto& [t, c] : corrections_)
      if (t == &o->transform()) return &c;
  return nullptr;
}

int Renderer::offScreenTargetsMade() const {
  return impl_->targetsMade;
}

void Renderer::SetResolutionScale(float scale) {
  scale_ = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.0f) : 1.0f;
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const {
  // Draw stores at least 1 by 1, so this holds only before the first Draw.
  if (size_.x <= 0 || size_.y <= 0) return false;
  size = size_;
  std::vector<uint8_t> bottomUp(static_cast<std::size_t>(size_.x) * size_.y * 4);
  // Rows without padding. Under an alignment of 8, a row of 3 pixels would take 16 bytes instead
  // of 12, out of step with the copy below.
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadBuffer(GL_BACK);
  gl::ReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const std::size_t row = static_cast<std::size_t>(size_.x) * 4;
  rgba.resize(bottomUp.size());
  // GL's first row is the bottom of the picture: of 3 rows, row 0 goes to 2, row 1 stays and row 2
  // goes to 0.
  for (int yy = 0; yy < size_.y; ++yy)
    std::copy(bottomUp.begin() + row * yy, bottomUp.begin() + row * (yy + 1),
              rgba.begin() + row * (size_.y - 1 - yy));
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a picture, not a mask
  return gl::TakeError().empty();
}

bool Renderer::Screenshot(const std::string& path, std::string& error) const {
  std::vector<uint8_t> rgba;
  glm::ivec2 size;
  if (!ReadPixels(rgba, size)) {
    error = "nothing has been drawn to take a screenshot of";
    return false;
  }
  // The rows are already top to bottom and unpadded, so the stride is just the width times 4: 5120
  // bytes for 1280 pixels.
  if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
    error = path + ": the PNG file could not be written";
    return false;
  }
  return true;
}

}  // namespace sb
