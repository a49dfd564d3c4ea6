#pragma once
// The game's TrueType font (stb_truetype), rasterised per pixel size into atlases on first use
// (white, with the glyphs' coverage as alpha), and text laid out in lines. Latin-1 and the common
// typographic marks are in every atlas; anything else draws as '?'.
//
//   Font::Load(path, error)           the font file
//   Face(pixelSize)                   an atlas at that size, 4 to 128 (kept; the least used
//                                     are dropped beyond a few dozen sizes)
//   FontFace: Find(codepoint), ascent, descent, lineHeight, Advance(text)
//   LayoutLines(face, text, width)    wrapped at spaces to fit width (a word longer than the
//                                     width gets a line of its own), and at '\n'
//   DecodeUtf8(text)                  codepoints; a bad byte becomes U+FFFD

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/gl.h"

namespace sb {

// A texture of one coverage byte a texel, read as white with the coverage as alpha: the glyph
// atlases and the canvas's solid texel share this format, so one shader draws both.
GLuint UploadCoverageTexture(int width, int height, const uint8_t* coverage, GLint filter);

struct Glyph {
  float x0, y0, x1, y1;  // the quad around the pen on the baseline, y down, in pixels
  float u0, v0, u1, v1;  // in the atlas
  float advance;
};

class FontFace {
 public:
  FontFace(int pixelSize, GLuint texture, std::vector<Glyph> glyphs, std::vector<uint32_t> codes,
           float ascent, float descent, float lineGap, float whiteU, float whiteV);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const Glyph& Find(uint32_t codepoint) const;
  int pixelSize() const { return pixelSize_; }
  GLuint texture() const { return texture_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // below the baseline, positive
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }
  // A spot of the atlas that is solid white, so that plain shapes can share a batch with text.
  float whiteU() const { return whiteU_; }
  float whiteV() const { return whiteV_; }
  float Advance(const std::u32string& text) const;

 private:
  int pixelSize_;
  GLuint texture_;
  std::vector<Glyph> glyphs_;
  std::vector<uint32_t> codes_;  // sorted, parallel to glyphs_
  float ascent_, descent_, lineGap_;
  float whiteU_, whiteV_;
};

// stb_truetype trusts every offset and count in the file: this checks the parts it reads (the
// table directory, the tables it needs and their lengths, the character map it uses, the glyph
// locations) against the data's size. False with what is wrong and where.
bool CheckTrueTypeData(const unsigned char* data, std::size_t size, std::string& why);

class Font {
 public:
  static std::unique_ptr<Font> Load(const std::filesystem::path& path, std::string& error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FontFace& Face(int pixelSize);  // 4..128
  // The same face's metrics without an atlas (texture 0): layout and measuring need no GL.
  std::unique_ptr<FontFace> Metrics(int pixelSize) const;

 private:
  Font() = default;
  std::unique_ptr<FontFace> Bake(int pixelSize);

  std::vector<unsigned char> data_;
  struct Info;
  std::unique_ptr<Info> info_;
  std::list<std::unique_ptr<FontFace>> faces_;  // most recently used first
};

std::u32string DecodeUtf8(std::string_view text);
std::vector<std::u32string> LayoutLines(const FontFace& face, const std::u32string& text,
                                        float width);

}  // namespace sb
