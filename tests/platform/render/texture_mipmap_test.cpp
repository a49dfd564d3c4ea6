// Uploaded textures' smaller levels, read back from the driver.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/texture_cache.h"
#include "render_fixture.h"

namespace sb::testing {
namespace {

class TextureMipmapTest : public RenderTest {
 protected:
  // The pointers are looked up after the base set-up, because SDL_GL_GetProcAddress needs a GL
  // context. A failed ASSERT here keeps the test body from running, so no test calls through a
  // null pointer.
  void SetUp() override {
    RenderTest::SetUp();
    getTexImage = reinterpret_cast<PFNGLGETTEXIMAGEPROC>(SDL_GL_GetProcAddress("glGetTexImage"));
    getLevel = reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(
        SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    ASSERT_NE(getTexImage, nullptr);
    ASSERT_NE(getLevel, nullptr);
  }

  // Asks about the texture bound to GL_TEXTURE_2D, so a test binds its texture first. GL reports 0
  // x 0 for an undefined level, which is how the tests see where the chain ends.
  glm::ivec2 LevelSize(int level) {
    GLint w = 0, h = 0;
    getLevel(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    getLevel(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    return {w, h};
  }

  // The level's red channel, bottom row first as GL keeps it.
  std::vector<int> LevelRed(int level) {
    const glm::ivec2 size = LevelSize(level);
    std::vector<uint8_t> rgba(static_cast<std::size_t>(size.x) * size.y * 4);
    // The vector holds rows without gaps. An alignment of 8 would start the second row of a
    // one-texel-wide level at byte 8 instead of 4.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    getTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<int> red;
    for (std::size_t i = 0; i < rgba.size(); i += 4) red.push_back(rgba[i]);
    return red;
  }

  PFNGLGETTEXIMAGEPROC getTexImage = nullptr;
  PFNGLGETTEXLEVELPARAMETERIVPROC getLevel = nullptr;
};

std::vector<uint8_t> Grey(const std::vector<uint8_t>& values) {
  std::vector<uint8_t> rgba;
  for (uint8_t v : values) rgba.insert(rgba.end(), {v, v, v, v});
  return rgba;
}

TEST_F(TextureMipmapTest, TrilinearLevelsAverageTheLevelAboveDownToOnePixel) {
  // Rows top to bottom, as images are.
  const std::vector<uint8_t> pixels = Grey({0, 255, 10, 20,  //
                                            1, 2, 30, 41});
  const GLuint name = UploadRgba(pixels.data(), 4, 2, TextureFilter::Trilinear, TextureWrap::Clamp);
  gl::BindTexture(GL_TEXTURE_2D, name);
  EXPECT_EQ(LevelSize(1), glm::ivec2(2, 1));
  EXPECT_EQ(LevelSize(2), glm::ivec2(1, 1));
  EXPECT_EQ(LevelRed(1), (std::vector<int>{65, 25}));  // (0+255+1+2)/4, (10+20+30+41)/4 rounded
  // Level 1 holds 65 and 25, and (65 + 25) / 2 = 45.
  EXPECT_EQ(LevelRed(2), (std::vector<int>{45}));
  EXPECT_EQ(gl::TakeError(), "");
  gl::DeleteTextures(1, &name);
}

TEST_F(TextureMipmapTest, OddSizesHalveRoundingDownAndOtherFiltersKeepOneLevel) {
  struct Case {
    int width, height;
    TextureFilter filter;
    std::vector<glm::ivec2> levels;  // after the first
  };
  const Case cases[] = {
      {5, 3, TextureFilter::Trilinear, {{2, 1}, {1, 1}}},
      {1, 4, TextureFilter::Trilinear, {{1, 2}, {1, 1}}},
      {1, 1, TextureFilter::Trilinear, {}},
      {4, 4, TextureFilter::Bilinear, {}},
      {4, 4, TextureFilter::Point, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    // A single value averages to 200 whichever texels an odd size drops or blends, so the contents
    // can be checked without knowing the exact weights.
    const std::vector<uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height * 4, 200);
    const GLuint name = UploadRgba(pixels.data(), c.width, c.height, c.filter, TextureWrap::Repeat);
    gl::BindTexture(GL_TEXTURE_2D, name);
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(LevelSize(static_cast<int>(i) + 1), c.levels[i]);
      EXPECT_EQ(LevelRed(static_cast<int>(i) + 1),
                std::vector<int>(static_cast<std::size_t>(c.levels[i].x) * c.levels[i].y, 200));
    }
    // The level after the expected ones must be absent: level 3 for 5 x 3, which ends at 1 x 1 in
    // level 2, and level 1 for the bilinear and point images.
    EXPECT_EQ(LevelSize(static_cast<int>(c.levels.size()) + 1), glm::ivec2(0, 0));
    gl::DeleteTextures(1, &name);
  }
}

}  // namespace
}  // namespace sb::testing
