// Glyph atlases as the driver holds them: every glyph inside its atlas, none over another, and
// the atlas no larger than its glyphs need.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/font.h"
#include "render_fixture.h"

namespace sb::testing {
namespace {

struct Box {
  int x0, y0, x1, y1;
};

class FontAtlasTest : public RenderTest {};

TEST_F(FontAtlasTest, HoldsEveryGlyphApartAndLittleElse) {
  auto getLevel = reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(
      SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
  ASSERT_NE(getLevel, nullptr);
  std::string error;
  auto font = Font::Load("assets/fonts/DejaVuSans.ttf", error);
  ASSERT_TRUE(font) << error;
  std::vector<uint32_t> codes;
  for (uint32_t c = 33; c < 127; ++c) codes.push_back(c);
  for (uint32_t c = 161; c < 256; ++c) codes.push_back(c);
  codes.insert(codes.end(), {0x2014, 0x2026, 0x20AC, 0x2122, 0xFFFD});
  for (int size : {4, 13, 32, 56, 128}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const FontFace& face = font->Face(size);
    gl::BindTexture(GL_TEXTURE_2D, face.texture());
    GLint w = 0, h = 0;
    getLevel(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    getLevel(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    std::vector<Box> boxes;
    double glyphTexels = 0.0;
    for (uint32_t c : codes) {
      const Glyph& g = face.Find(c);
      const Box b{static_cast<int>(std::lround(g.u0 * w)), static_cast<int>(std::lround(g.v0 * h)),
                  static_cast<int>(std::lround(g.u1 * w)), static_cast<int>(std::lround(g.v1 * h))};
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h) << "U+" << std::hex << c;
      for (const Box& o : boxes)
        EXPECT_FALSE(b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1)
            << "U+" << std::hex << c << " lies over another glyph";
      boxes.push_back(b);
      glyphTexels += static_cast<double>(b.x1 - b.x0) * (b.y1 - b.y0);
    }
    // The solid block under the glyphs and the packer's gaps aside, the texels are glyphs'.
    if (size >= 13) {
      EXPECT_GT(glyphTexels / (static_cast<double>(w) * h), 0.5);
    }
  }
}

}  // namespace
}  // namespace sb::testing
