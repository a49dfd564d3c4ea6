#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/shaders.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace sb {
namespace {

struct UiVertex {
  float x, y, z;
  float u, v;
  uint32_t color;
};

uint32_t Pack(const Vec4& c) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// A root canvas and where it sits among the others.
struct CanvasEntry {
  Canvas* canvas;
  std::vector<int> order;  // scene, then sibling indices from the root
};

// What an object hands its children, as the pointer's hit test lays them out: the rectangle
// they lay out in, the map from layout to drawn points (p -> offset + scale * p), the clip.
struct Frame {
  Rect layout;
  Rect canvas;
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  std::optional<Rect> clip;
};

Vec2 Drawn(const Frame& f, const Vec2& p) {
  return f.offset + f.scale * p;
}

// Where the radial fill starts: bottom, right, top, left.
Vec2 RadialStart(int origin) {
  switch (origin & 3) {
    case 1:
      return {1, 0};
    case 2:
      return {0, 1};
    case 3:
      return {-1, 0};
    default:
      return {0, -1};
  }
}

}  // namespace

struct UiRenderer::Impl {
  explicit Impl(TextureCache& t) : textures(t) {}

  TextureCache& textures;
  std::unique_ptr<ShaderProgram> program;
  std::unique_ptr<Font> font;
  bool fontMissing = false;
  std::filesystem::path fontFile;
  GLuint vao = 0, buffer = 0;
  std::size_t capacity = 0;
  glm::ivec2 size{1, 1};
  std::vector<CanvasEntry> canvases;  // this frame's root canvases, in draw order

  // The canvas being drawn.
  std::vector<UiVertex> vertices;
  GLuint texture = 0;
  const FontFace* atlas = nullptr;     // when the batch's texture is a glyph atlas
  std::optional<glm::ivec4> scissor;   // screen pixels, current batch
  std::optional<glm::ivec4> viewport;  // the camera's pixels, for camera canvases
  bool screenSpace = true;             // canvas units map to screen pixels by scale
  float scale = 1.0f;                  // screen pixels per canvas unit
  float textPixels = 1.0f;             // atlas pixels per canvas unit of font size
  float depth = 0.0f;                  // clip-space z of the canvas plane
  std::unordered_map<const Graphic*, Vec4> tints;
  RenderStats* stats = nullptr;
  // Glyph atlases are baked at the size texts show on screen (to the pixel), so a screen canvas
  // samples them texel for pixel: the nearest texel is the same picture at a fraction of
  // software GL's cost, and one sampler for all screen texts is one shader for the driver.
  GLuint pixelSampler = 0;
  bool batchExact = false;  // the batch's texts sit texel for pixel (screen canvases)
  // White for plain shapes, in the atlases' format and sampled as exact texts are, so that the
  // software driver compiles one shader for both rather than one each on the first frame.
  GLuint solid = 0;
  std::optional<Rect> cull;  // screen canvases: the mask over what is being drawn
  // Texts laid out in earlier frames, by component, while their text, size and width hold.
  struct TextLayout {
    std::string text;
    int pixels = 0;
    float width = 0.0f;
    std::vector<std::vector<Glyph>> lines;
    std::vector<float> advances;  // per line, atlas pixels
    int frame = 0;
  };
  std::unordered_map<uint64_t, TextLayout> layouts;
  int frame = 0;

  void Gather();
  void DrawCanvas(Canvas& canvas, const Mat4& transform);
  void CollectTints(const GameObject& o);
  void Visit(const GameObject& o, const Frame& parent, bool root);
  void DrawImage(const Image& image, const Rect& r, const std::optional<Rect>& clip);
  void ImageShape(const Image& image, const Rect& r, uint32_t packed);
  void DrawText(const Text& text, const Rect& r, const std::optional<Rect>& clip);
  void Quad(Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, uint32_t color);
  void Use(GLuint tex, const FontFace* face, const std::optional<Rect>& clip,
           std::optional<bool> exact = std::nullopt);
  const TextLayout& Layout(const Text& text, const FontFace& face, float width);
  void Flush();
  Vec4 Tint(const Graphic& g) const {
    const auto it = tints.find(&g);
    return it == tints.end() ? Vec4(1.0f) : it->second;
  }
};

UiRenderer::UiRenderer(TextureCache& textures) : impl_(std::make_unique<Impl>(textures)) {}

UiRenderer::~UiRenderer() {
  if (!impl_) return;
  impl_->font.reset();
  if (!gl::HaveContext()) return;
  gl::DeleteSamplers(1, &impl_->pixelSampler);
  gl::DeleteTextures(1, &impl_->solid);
  gl::DeleteBuffers(1, &impl_->buffer);
  gl::DeleteVertexArrays(1, &impl_->vao);
}

std::unique_ptr<UiRenderer> UiRenderer::Create(TextureCache& textures,
                                               const std::filesystem::path& fontFile,
                                               std::string& error) {
  std::unique_ptr<UiRenderer> r(new UiRenderer(textures));
  Impl& m = *r->impl_;
  m.program = ShaderProgram::Create("ui", shaders::kUiVertex, shaders::kUiFragment,
                                    {"aPosition", "aUv", "aColor"}, error);
  if (!m.program) return nullptr;
  m.program->Use();
  m.program->Set("uTexture", 0);
  m.fontFile = fontFile;
  gl::GenSamplers(1, &m.pixelSampler);
  gl::SamplerParameteri(m.pixelSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::SamplerParameteri(m.pixelSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl::SamplerParameteri(m.pixelSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::SamplerParameteri(m.pixelSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const uint8_t full = 255;
  m.solid = UploadCoverageTexture(1, 1, &full, GL_NEAREST);
  gl::GenVertexArrays(1, &m.vao);
  gl::BindVertexArray(m.vao);
  gl::GenBuffers(1, &m.buffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, m.buffer);
  const GLsizei stride = sizeof(UiVertex);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  gl::BindVertexArray(0);
  return r;
}

void UiRenderer::BeginFrame(const glm::ivec2& size) {
  impl_->size = glm::max(size, glm::ivec2(1));
  impl_->Gather();
  // Layouts of texts that stopped drawing go after a while.
  if (++impl_->frame % 120 == 0)
    std::erase_if(impl_->layouts,
                  [&](const auto& entry) { return impl_->frame - entry.second.frame > 120; });
}

void UiRenderer::Impl::Gather() {
  canvases.clear();
  for (Canvas* c : Canvas::Enabled())
    if (c->isRootCanvas()) canvases.push_back({c, CanvasOrder(c->gameObject())});
  std::sort(canvases.begin(), canvases.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.order < b.order;
  });
}

void UiRenderer::DrawOverlays(RenderStats& stats) {
  Impl& m = *impl_;
  m.stats = &stats;
  m.viewport.reset();
  for (const CanvasEntry& e : m.canvases) {
    Canvas& c = *e.canvas;
    if (!c.drawsOverScreen()) continue;
    m.screenSpace = true;
    m.scale = c.scaleFactor();
    m.depth = 0.0f;
    m.textPixels = m.scale;
    const Mat4 toClip =
        glm::translate(Mat4(1.0f), Vec3(-1.0f, -1.0f, 0.0f)) *
        glm::scale(Mat4(1.0f), Vec3(2.0f * m.scale / m.size.x, 2.0f * m.scale / m.size.y, 1.0f));
    gl::Disable(GL_DEPTH_TEST);
    m.DrawCanvas(c, toClip);
  }
}

bool UiRenderer::OnlyOverlays() const {
  for (const CanvasEntry& e : impl_->canvases)
    if (!e.canvas->drawsOverScreen()) return false;
  return true;
}

void UiRenderer::DrawForCamera(const Camera& camera, const Mat4& viewProj, RenderStats& stats) {
  Impl& m = *impl_;
  m.stats = &stats;
  const Vec4 px = camera.pixelRect();
  const glm::ivec4 cameraPixels(std::lround(px.x), std::lround(px.y), std::lround(px.z),
                                std::lround(px.w));
  for (const CanvasEntry& e : m.canvases) {
    Canvas& c = *e.canvas;
    if (c.renderMode == RenderMode::ScreenSpaceCamera) {
      const GameObject* owner = c.worldCamera.Get();
      if (!owner || owner->GetComponent<Camera>() != &camera) continue;
      // Laid out over the screen like an overlay, at the plane's depth in this camera's view.
      m.screenSpace = true;
      m.viewport = cameraPixels;
      m.scale = c.scaleFactor();
      m.textPixels = m.scale;
      const glm::vec4 plane =
          camera.projectionMatrix() * glm::vec4(0.0f, 0.0f, -std::max(c.planeDistance, 0.0f), 1.0f);
      m.depth = std::clamp(plane.z / plane.w, -1.0f, 1.0f);
      Mat4 toClip =
          glm::translate(Mat4(1.0f), Vec3(-1.0f, -1.0f, m.depth)) *
          glm::scale(Mat4(1.0f), Vec3(2.0f * m.scale / m.size.x, 2.0f * m.scale / m.size.y, 0.0f));
      gl::Viewport(0, 0, m.size.x, m.size.y);
      gl::Enable(GL_DEPTH_TEST);
      gl::DepthFunc(GL_LEQUAL);
      m.DrawCanvas(c, toClip);
      gl::Viewport(cameraPixels.x, cameraPixels.y, cameraPixels.z, cameraPixels.w);
    } else if (c.renderMode == RenderMode::WorldSpace) {
      if (!camera.DrawsLayer(c.gameObject().layer())) continue;
      // Canvas units are the canvas object's local units, its rectangle around its pivot.
      m.screenSpace = false;
      m.viewport = cameraPixels;
      m.scale = 1.0f;
      m.textPixels = 2.0f;
      const Rect r = c.rect();
      const auto* rt = c.gameObject().GetComponent<RectTransform>();
      const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
      const Mat4 toClip = viewProj * c.gameObject().transform().localToWorldMatrix() *
                          glm::translate(Mat4(1.0f), Vec3(-r.size * pivot, 0.0f));
      gl::Enable(GL_DEPTH_TEST);
      gl::DepthFunc(GL_LEQUAL);
      m.DrawCanvas(c, toClip);
    }
  }
  m.viewport.reset();
}

void UiRenderer::Impl::DrawCanvas(Canvas& canvas, const Mat4& transform) {
  tints.clear();
  CollectTints(canvas.gameObject());
  program->Use();
  program->Set("uTransform", transform);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::ActiveTexture(GL_TEXTURE0);
  vertices.clear();
  texture = solid;
  atlas = nullptr;
  scissor.reset();
  Frame top;
  top.layout = top.canvas = canvas.rect();
  Visit(canvas.gameObject(), top, true);
  Flush();
  gl::BindSampler(0, 0);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  if (viewport) {
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(viewport->x, viewport->y, viewport->z, viewport->w);
  } else {
    gl::Disable(GL_SCISSOR_TEST);
  }
}

// Buttons and sliders tint their target graphics by their state.
void UiRenderer::Impl::CollectTints(const GameObject& o) {
  if (!o.activeSelf()) return;
  for (const auto& c : o.components()) {
    const auto* s = dynamic_cast<const Selectable*>(c.get());
    if (!s || !s->enabled()) continue;
    // Without a target graphic a button tints the graphic on its own object, as designers expect.
    const Graphic* g = s->targetGraphic.Get();
    if (!g) g = o.GetComponent<Graphic>();
    if (g) tints[g] = s->tint();
  }
  for (const auto& child : o.children()) CollectTints(*child);
}

void UiRenderer::Impl::Visit(const GameObject& o, const Frame& parent, bool root) {
  const RectTransform* rect = nullptr;
  const Canvas* nested = nullptr;
  bool mask = false;
  for (const auto& c : o.components()) {
    if (!rect) rect = dynamic_cast<const RectTransform*>(c.get());
    if (!nested) nested = dynamic_cast<const Canvas*>(c.get());
    if (c->enabled() && dynamic_cast<const RectMask2D*>(c.get())) mask = true;
  }
  if (!root && nested && !nested->enabled()) return;  // a switched-off canvas hides its part

  Frame frame = parent;
  Rect drawn = parent.layout;
  if (rect && !root) {
    const Rect r = rect->LayoutIn(parent.layout);
    const Vec2 pivot = r.min + r.size * rect->pivot;
    const Vec2 s(o.transform().localScale());
    const Vec2 a = Drawn(parent, pivot + (r.min - pivot) * s);
    const Vec2 b = Drawn(parent, pivot + (r.max() - pivot) * s);
    drawn = {glm::min(a, b), glm::abs(b - a)};
    frame.layout = r;
    frame.offset = parent.offset + parent.scale * pivot * (Vec2(1.0f) - s);
    frame.scale = parent.scale * s;
  } else if (!rect) {
    frame.layout = parent.canvas;
    frame.offset = Vec2(0.0f);
    frame.scale = Vec2(1.0f);
    drawn = parent.canvas;
  }
  if (nested && rect) frame.canvas = frame.layout;

  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c.get()))
      DrawImage(*image, drawn, parent.clip);
    else if (const auto* text = dynamic_cast<const Text*>(c.get()))
      DrawText(*text, drawn, parent.clip);
  }
  if (mask && rect) {
    frame.clip = frame.clip ? frame.clip->Intersect(drawn) : drawn;
    if (frame.clip->size.x <= 0.0f || frame.clip->size.y <= 0.0f) return;  // all hidden
  }
  for (const auto& child : o.children())
    if (child->activeSelf()) Visit(*child, frame, false);
}

void UiRenderer::Impl::Use(GLuint tex, const FontFace* face, const std::optional<Rect>& clip,
                           std::optional<bool> exact) {
  std::optional<glm::ivec4> wanted;
  if (screenSpace && clip) {
    const Vec2 lo = glm::floor(clip->min * scale), hi = glm::ceil(clip->max() * scale);
    glm::ivec4 s(lo.x, lo.y, std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y));
    if (viewport) {  // within the camera's pixels too
      const int x0 = std::max(s.x, viewport->x), y0 = std::max(s.y, viewport->y);
      const int x1 = std::min(s.x + s.z, viewport->x + viewport->z);
      const int y1 = std::min(s.y + s.w, viewport->y + viewport->w);
      s = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    wanted = s;
  } else if (viewport) {
    wanted = viewport;
  }
  if (tex == texture && wanted == scissor && (!exact || *exact == batchExact)) return;
  Flush();
  texture = tex;
  atlas = face;
  scissor = wanted;
  batchExact = exact.value_or(false);
}

void UiRenderer::Impl::Flush() {
  if (vertices.empty()) return;
  if (scissor) {
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(scissor->x, scissor->y, scissor->z, scissor->w);
  } else {
    gl::Disable(GL_SCISSOR_TEST);
  }
  gl::BindTexture(GL_TEXTURE_2D, texture);
  // A plain shape through an atlas samples its solid block, the same either way.
  gl::BindSampler(0, (atlas && batchExact) || texture == solid ? pixelSampler : 0);
  gl::BindVertexArray(vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
  const std::size_t bytes = vertices.size() * sizeof(UiVertex);
  capacity = std::max(capacity, bytes);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  gl::BindVertexArray(0);
  ++stats->drawCalls;
  stats->uiQuads += static_cast<int>(vertices.size() / 6);
  vertices.clear();
}

void UiRenderer::Impl::Quad(Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, uint32_t color) {
  // Wholly outside the mask (rows scrolled out of a list): the scissor would drop every pixel.
  if (cull && (hi.x <= cull->min.x || lo.x >= cull->max().x || hi.y <= cull->min.y ||
               lo.y >= cull->max().y))
    return;
  const UiVertex a{lo.x, lo.y, 0, uvLo.x, uvLo.y, color}, b{hi.x, lo.y, 0, uvHi.x, uvLo.y, color},
      c{hi.x, hi.y, 0, uvHi.x, uvHi.y, color}, d{lo.x, hi.y, 0, uvLo.x, uvHi.y, color};
  vertices.insert(vertices.end(), {a, b, c, a, c, d});
}

void UiRenderer::Impl::DrawImage(const Image& image, const Rect& drawn,
                                 const std::optional<Rect>& clip) {
  const Vec4 color = image.DrawColor() * Tint(image);
  if (color.a <= 0.0f || drawn.size.x <= 0.0f || drawn.size.y <= 0.0f) return;
  const Sprite* sprite = image.sprite.Get();
  // A plain shape joins a batch of text: every vertex samples the atlas's white block.
  const bool throughAtlas = !sprite && atlas;
  if (throughAtlas)
    Use(atlas->texture(), atlas, clip);
  else
    Use(sprite ? textures.Get(sprite) : solid, nullptr, clip);
  const std::size_t first = vertices.size();
  Rect r = drawn;
  if (image.preserveAspect && sprite && image.type == ImageType::Simple) {
    const float aspect = sprite->aspect();
    const Vec2 fit = r.size.x / r.size.y > aspect ? Vec2(r.size.y * aspect, r.size.y)
                                                  : Vec2(r.size.x, r.size.x / aspect);
    r = {r.center() - fit * 0.5f, fit};
  }
  cull = screenSpace ? clip : std::nullopt;
  ImageShape(image, r, Pack(color));
  cull.reset();
  if (!throughAtlas) return;
  for (std::size_t i = first; i < vertices.size(); ++i) {
    vertices[i].u = atlas->whiteU();
    vertices[i].v = atlas->whiteV();
  }
}

// The image's triangles: the whole rectangle, or the part its fill shows.
void UiRenderer::Impl::ImageShape(const Image& image, const Rect& r, uint32_t packed) {
  if (image.type == ImageType::Simple) {
    Quad(r.min, r.max(), {0, 0}, {1, 1}, packed);
    return;
  }
  const float fill = image.fillAmount();
  if (fill <= 0.0f) return;
  if (image.fillMethod != FillMethod::Radial360) {
    const int axis = image.fillMethod == FillMethod::Horizontal ? 0 : 1;
    Vec2 lo = r.min, hi = r.max(), uvLo(0.0f), uvHi(1.0f);
    if (image.fillOrigin == 1) {  // from the right, or from the top
      lo[axis] = hi[axis] - r.size[axis] * fill;
      uvLo[axis] = 1.0f - fill;
    } else {
      hi[axis] = lo[axis] + r.size[axis] * fill;
      uvHi[axis] = fill;
    }
    Quad(lo, hi, uvLo, uvHi, packed);
    return;
  }
  // A pie over the rectangle, swept in its normalized square from the origin side; the sample
  // angles include the corners, so every edge between samples is a straight piece of border.
  const Vec2 start = RadialStart(image.fillOrigin);
  const float startAngle = std::atan2(start.y, start.x);
  const float sweep = fill * 6.2831853f * (image.fillClockwise ? -1.0f : 1.0f);
  std::vector<float> angles{0.0f};
  for (int k = 0; k < 4; ++k) {
    const float corner = (k * 2 + 1) * 0.78539816f;  // 45, 135, ... degrees from the start
    if (corner < std::abs(sweep)) angles.push_back(sweep < 0 ? -corner : corner);
  }
  angles.push_back(sweep);
  const Vec2 centre = r.center(), half = r.size * 0.5f;
  auto vertex = [&](float a) {
    const Vec2 d(std::cos(startAngle + a), std::sin(startAngle + a));
    const Vec2 unit = d / std::max(std::abs(d.x), std::abs(d.y));  // on the square's border
    const Vec2 p = centre + unit * half;
    return UiVertex{p.x, p.y, 0, unit.x * 0.5f + 0.5f, unit.y * 0.5f + 0.5f, packed};
  };
  const UiVertex middle{centre.x, centre.y, 0, 0.5f, 0.5f, packed};
  for (std::size_t i = 0; i + 1 < angles.size(); ++i)
    vertices.insert(vertices.end(), {middle, vertex(angles[i]), vertex(angles[i + 1])});
}

void UiRenderer::Impl::DrawText(const Text& text, const Rect& r, const std::optional<Rect>& clip) {
  if (text.text.empty() || text.fontSize <= 0) return;
  const Vec4 color = text.DrawColor() * Tint(text);
  if (color.a <= 0.0f) return;
  if (!font && !fontMissing) {
    std::string error;
    font = Font::Load(fontFile, error);
    if (!font) {
      const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
      std::string systemError;
      font = Font::Load(system, systemError);
      if (font) {
        Log::Warning(error + "; texts use " + system.string());
      } else {
        Log::Error("No font for the interface (" + error + "): texts are not drawn");
        fontMissing = true;
      }
    }
  }
  if (!font) return;
  // Glyphs rasterised at the size they show on screen, in canvas units of k per atlas pixel.
  const int pixels = std::max(4, static_cast<int>(std::lround(text.fontSize * textPixels)));
  const FontFace& face = font->Face(pixels);
  const float k = static_cast<float>(text.fontSize) / pixels;
  const TextLayout& layout = Layout(text, face, std::max(r.size.x, 0.0f) / k);
  const float lineHeight = face.lineHeight() * k;
  const float total = lineHeight * static_cast<float>(layout.lines.size());
  const int anchor = static_cast<int>(text.alignment);
  const int row = anchor / 3, column = anchor % 3;  // upper, middle, lower; left, centre, right
  float top = row == 0 ? r.max().y : row == 1 ? r.center().y + total * 0.5f : r.min.y + total;
  // On a screen canvas the atlas is baked at the size the text shows, to the nearest pixel.
  Use(face.texture(), &face, clip, screenSpace);
  cull = screenSpace ? clip : std::nullopt;
  const uint32_t packed = Pack(color);
  auto snap = [&](float v) { return screenSpace ? std::round(v * scale) / scale : v; };
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const float width = layout.advances[i] * k;
    float x = column == 0 ? r.min.x : column == 1 ? r.center().x - width * 0.5f : r.max().x - width;
    const float baseline = snap(top - face.ascent() * k - lineHeight * static_cast<float>(i));
    x = snap(x);
    for (const Glyph& g : layout.lines[i]) {
      if (g.x1 > g.x0)
        Quad({x + g.x0 * k, baseline - g.y1 * k}, {x + g.x1 * k, baseline - g.y0 * k}, {g.u0, g.v1},
             {g.u1, g.v0}, packed);
      x += g.advance * k;
    }
  }
  cull.reset();
}

// The text's lines and glyphs at this size and wrapping width, from the last frame when they
// are the same: decoding, wrapping and looking up glyphs is most of a label's cost.
const UiRenderer::Impl::TextLayout& UiRenderer::Impl::Layout(const Text& text, const FontFace& face,
                                                             float width) {
  const uint64_t key = static_cast<uint64_t>(text.id().index) << 32 | text.id().generation;
  TextLayout& l = layouts[key];
  l.frame = frame;
  if (l.pixels == face.pixelSize() && l.width == width && l.text == text.text) return l;
  l.text = text.text;
  l.pixels = face.pixelSize();
  l.width = width;
  l.lines.clear();
  l.advances.clear();
  for (const std::u32string& line : LayoutLines(face, DecodeUtf8(text.text), width)) {
    std::vector<Glyph>& glyphs = l.lines.emplace_back();
    glyphs.reserve(line.size());
    float advance = 0.0f;
    for (char32_t c : line) {
      glyphs.push_back(face.Find(c));
      advance += glyphs.back().advance;
    }
    l.advances.push_back(advance);
  }
  return l;
}

}  // namespace sb
