/*
 * Loads a TrueType file, bakes its glyphs into a coverage atlas for each pixel size asked for, and
 * breaks text into lines. Font::Load() reads the bytes and has CheckTrueTypeData() verify their
 * layout before stb_truetype parses them. Face() then returns a cached FontFace or has Bake()
 * pack, render and upload a new one, while Metrics() builds one that can only measure.
 * DecodeUtf8() yields the code points that FontFace looks up and LayoutLines() wraps. The font's
 * bytes must stay in place as long as the Font lives, since stb keeps a pointer to them.
 */
#include "platform/render/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace sb {

// Needs a current GL context. The caller owns the texture returned, which is left bound, with the
// unpack alignment left at 1.
GLuint UploadCoverageTexture(int width, int height, const uint8_t* coverage, GLint filter) {
  GLuint texture = 0;
  gl::GenTextures(1, &texture);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  // Rows are one byte per texel with no padding; at GL's default alignment of 4, a width such as
  // 13 would be read skewed.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
  // Sampling gives white with the coverage as alpha, so a shader can tint it like an ordinary RGBA
  // image.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}
namespace {

constexpr std::size_t kMaxFaces = 32;
constexpr int kMaxPixelSize = 128;  // larger text scales these glyphs up

// What every atlas holds: printable ASCII and Latin-1, dashes, quotes, bullets, ellipsis,
// euro and trade mark.
struct Range {
  uint32_t first;
  int count;
};
constexpr Range kRanges[] = {{32, 95},    {160, 96},   {0x2010, 23},
                             {0x20AC, 1}, {0x2122, 1}, {0xFFFD, 1}};

// TrueType numbers are big-endian; joining single bytes works at any alignment and on any host.
uint32_t Be16(const unsigned char* p) {
  return uint32_t{p[0]} << 8 | p[1];
}
uint32_t Be32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Table {
  uint32_t offset = 0, length = 0;
  bool found = false;
};

std::string Hex(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", n);
  return text;
}

// One character-map subtable: its format's fixed part and arrays within what is left of the
// map (stb reads format 4's glyph-id array through offsets of its own, within the subtable).
bool CheckCharacterMap(const unsigned char* map, uint64_t room, uint32_t at, std::string& why) {
  const std::string where = "the character map's subtable at " + Hex(at);
  if (room < 4) {
    why = where + " is cut short";
    return false;
  }
  const uint32_t format = Be16(map);
  // Stays 0 when there isn't even room for the fields that tell the size, which is reported like
  // an overrun.
  uint64_t need = 0;
  switch (format) {
    case 0:
      // A 6-byte header, then one glyph byte for each of 256 codes.
      need = 6 + 256;
      break;
    case 6:
      // The entry count sits at byte 8 and each entry takes 2 bytes: 10 entries need 30. With less
      // room than the header, the count is not read and the need of 10 fails the test below.
      need = room >= 10 ? 10 + 2 * uint64_t{Be16(map + 8)} : 10;
      break;
    case 4: {
      if (room < 14) break;
      // The header stores twice the segment count. Four 2-byte arrays make 8 bytes a segment, with
      // 16 more for the header and padding: 40 segments need 336. The declared length wins when
      // larger, as it also covers the glyph-id array.
      const uint64_t length = Be16(map + 2), segments = Be16(map + 6) / 2;
      need = std::max<uint64_t>(length, 16 + 8 * segments);
      break;
    }
    case 12:
    case 13:
      // 12 bytes for each group after a 16-byte header, in 64 bits so that a huge count can't wrap
      // round to a small need.
      need = room >= 16 ? 16 + 12 * uint64_t{Be32(map + 12)} : 16;
      break;
    default:
      return true;  // stb skips formats it doesn't know
  }
  if (need == 0 || need > room) {
    why = where + " (format " + std::to_string(format) + ") runs past the end of its table";
    return false;
  }
  return true;
}

}  // namespace

// Works from the outside in: header, directory, table bounds, then contents, so that each step
// reads only bytes an earlier one has found to be inside the file. The first problem ends the
// check and is described in why, which is left alone on success.
bool CheckTrueTypeData(const unsigned char* data, std::size_t size, std::string& why) {
  if (size < 12) {
    why = size == 0 ? "the file is empty" : "the file is shorter than a font header";
    return false;
  }
  const uint32_t version = Be32(data);
  // Font collections ("ttcf") and fonts with CFF outlines ("OTTO") are turned away here.
  if (version != 0x00010000u && version != 0x74727565u /* "true" */) {
    why = "the file doesn't start as a TrueType font";
    return false;
  }
  const uint32_t tables = Be16(data + 4);
  // A 12-byte header and 16 bytes for each table: 10 tables need 172 bytes.
  if (12 + 16 * uint64_t{tables} > size) {
    why =
        "its table directory (" + std::to_string(tables) + " tables) runs past the end of the file";
    return false;
  }
  Table cmap, head, hhea, hmtx, maxp, loca, glyf;
  // The minimum covers the fields read from each table further down. 'glyf' may be empty, since a
  // glyph without an outline takes no bytes in it.
  const struct {
    const char* tag;
    Table* table;
    uint32_t minimum;
  } wanted[] = {{"cmap", &cmap, 4}, {"head", &head, 54}, {"hhea", &hhea, 36}, {"hmtx", &hmtx, 4},
                {"maxp", &maxp, 6}, {"loca", &loca, 2},  {"glyf", &glyf, 0}};
  for (uint32_t i = 0; i < tables; ++i) {
    const unsigned char* record = data + 12 + 16 * i;
    const std::string tag(reinterpret_cast<const char*>(record), 4);
    const uint32_t offset = Be32(record + 8), length = Be32(record + 12);
    // Every table, used or not: a cut file loses the last ones first.
    if (uint64_t{offset} + length > size) {
      why = "its '" + tag + "' table (at " + Hex(offset) + ", " + std::to_string(length) +
            " bytes) runs past the end of the file (" + std::to_string(size) + " bytes)";
      return false;
    }
    // The first of several tables with one tag counts, as in stb's own lookup, so the table
    // checked is the one stb will use.
    for (const auto& w : wanted)
      if (tag == w.tag && !w.table->found) *w.table = {offset, length, true};
  }
  for (const auto& w : wanted) {
    if (!w.table->found) {
      why = std::string("it has no '") + w.tag + "' table";
      return false;
    }
    if (w.table->length < w.minimum) {
      why = std::string("its '") + w.tag + "' table is " + std::to_string(w.table->length) +
            " bytes, too short";
      return false;
    }
  }
  const uint32_t maps = Be16(data + cmap.offset + 2);
  if (4 + 8 * uint64_t{maps} > cmap.length) {
    why = "its character map lists more subtables than it holds";
    return false;
  }
  for (uint32_t i = 0; i < maps; ++i) {
    // Each record is 8 bytes, the last 4 being the subtable's offset from the start of the map.
    // All subtables are checked, as stb makes its own choice among them.
    const uint32_t at = Be32(data + cmap.offset + 4 + 8 * i + 4);
    if (at >= cmap.length) {
      why = "its character map's subtable " + std::to_string(i) + " lies outside the map";
      return false;
    }
    if (!CheckCharacterMap(data + cmap.offset + at, cmap.length - at, at, why)) return false;
  }
  const uint32_t glyphs = Be16(data + maxp.offset + 4);
  const uint32_t metrics = Be16(data + hhea.offset + 34);
  // The first glyphs have 4 bytes each, advance and bearing; the rest share the last advance and
  // store a 2-byte bearing. 100 glyphs with 80 full metrics need 360 bytes. Testing metrics
  // against glyphs first keeps the unsigned subtraction from wrapping.
  if (metrics == 0 || metrics > glyphs ||
      4 * uint64_t{metrics} + 2 * uint64_t{glyphs - metrics} > hmtx.length) {
    why = "its 'hmtx' table doesn't hold the metrics of its " + std::to_string(glyphs) + " glyphs";
    return false;
  }
  const uint32_t locaFormat = Be16(data + head.offset + 50);
  const uint32_t entry = locaFormat == 0 ? 2 : locaFormat == 1 ? 4 : 0;
  // There is one entry more than there are glyphs, because a glyph's length is the next place
  // minus its own.
  if (entry == 0 || entry * (uint64_t{glyphs} + 1) > loca.length) {
    why = "its 'loca' table doesn't hold the places of its " + std::to_string(glyphs) + " glyphs";
    return false;
  }
  uint64_t last = 0;
  for (uint32_t g = 0; g <= glyphs; ++g) {
    const unsigned char* p = data + loca.offset + entry * g;
    // Short entries hold half the offset: 300 means byte 600.
    const uint64_t place = entry == 2 ? 2 * uint64_t{Be16(p)} : Be32(p);
    // Places may repeat, which marks an empty glyph such as the space, but a falling one would
    // give a negative length.
    if (place < last || place > glyf.length) {
      why = "its glyph " + std::to_string(g) + " lies outside the 'glyf' table";
      return false;
    }
    last = place;
  }
  return true;
}

struct Font::Info {
  stbtt_fontinfo font;
};

// Takes over the texture; 0 makes a face for measuring only. The codes must be ascending and match
// the glyphs index by index.
FontFace::FontFace(int pixelSize, GLuint texture, std::vector<Glyph> glyphs,
                   std::vector<uint32_t> codes, float ascent, float descent, float lineGap,
                   float whiteU, float whiteV)
    : pixelSize_(pixelSize),
      texture_(texture),
      glyphs_(std::move(glyphs)),
      codes_(std::move(codes)),
      ascent_(ascent),
      descent_(descent),
      lineGap_(lineGap),
      whiteU_(whiteU),
      whiteV_(whiteV) {}

FontFace::~FontFace() {
  // Deleting needs a GL context, which may be gone before the face is.
  if (texture_ && gl::HaveContext()) gl::DeleteTextures(1, &texture_);
}

// Never fails for a face built here: a code it doesn't hold gets the glyph of '?'.
const Glyph& FontFace::Find(uint32_t codepoint) const {
  auto it = std::lower_bound(codes_.begin(), codes_.end(), codepoint);
  if (it == codes_.end() || *it != codepoint)
    it = std::lower_bound(codes_.begin(), codes_.end(), '?');
  return glyphs_[static_cast<std::size_t>(it - codes_.begin())];
}

// Plain sum of advances, without kerning. A newline would count as '?', so LayoutLines() splits at
// newlines before measuring.
float FontFace::Advance(const std::u32string& text) const {
  float x = 0.0f;
  for (char32_t c : text) x += Find(c).advance;
  return x;
}

// Returns null with error set when the file can't be opened or used.
std::unique_ptr<Font> Font::Load(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    error = path.string() + ": can't be opened";
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font());
  // Read whole: byte by byte, the font's 750 KB took milliseconds of the start.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0 && in) {
    f->data_.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(f->data_.data()), size);
    // Keeps only what was really read, should the file turn out shorter than its measured size.
    f->data_.resize(static_cast<std::size_t>(in.gcount()));
  } else {
    // A stream that can't seek reports -1 and is left in a failed state, which must be cleared
    // before it can be read to its end.
    in.clear();
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  f->info_ = std::make_unique<Info>();
  std::string why;
  // Has to come before stb, which follows the offsets in the data without being told its size.
  if (!CheckTrueTypeData(f->data_.data(), f->data_.size(), why)) {
    error = path.string() + ": not a usable TrueType font: " + why;
    return nullptr;
  }
  if (!stbtt_InitFont(&f->info_->font, f->data_.data(), 0)) {
    error = path.string() + ": not a TrueType font";
    return nullptr;
  }
  return f;
}

// Defined here, where Info is a complete type that can be destroyed.
Font::~Font() = default;

// Keeps the faces in order of last use. The reference lasts until enough other sizes have pushed
// that face off the end, so don't hold it for long. Sizes above 128 get the 128 face, and the
// caller scales it.
FontFace& Font::Face(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, kMaxPixelSize);
  for (auto it = faces_.begin(); it != faces_.end(); ++it) {
    if ((*it)->pixelSize() != pixelSize) continue;
    // Moves the list node to the front without touching the face, so references to it stay good.
    faces_.splice(faces_.begin(), faces_, it);
    return *faces_.front();
  }
  faces_.push_front(Bake(pixelSize));
  if (faces_.size() > kMaxFaces) faces_.pop_back();
  return *faces_.front();
}

std::unique_ptr<FontFace> Font::Bake(int pixelSize) {
  int total = 0;
  for (const Range& r : kRanges) total += r.count;
  std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(total));
  std::vector<stbtt_pack_range> ranges;
  int at = 0;
  for (const Range& r : kRanges) {
    stbtt_pack_range pr{};
    pr.font_size = static_cast<float>(pixelSize);
    pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
    pr.num_chars = r.count;
    // Each range writes to its own slice of one array, in the order of kRanges: the second starts
    // at 95.
    pr.chardata_for_range = packed.data() + at;
    ranges.push_back(pr);
    at += r.count;
  }
  // The glyphs' boxes are measured first, then packed into a near-square atlas only as tall as
  // they need, so no texel is held for a glyph box that was never there; below the packed area,
  // a solid block.
  constexpr int kWhiteRows = 4;
  constexpr int kPadding = 1;
  constexpr int kMaxAtlasSide = 4096;
  std::vector<stbrp_rect> rects(static_cast<std::size_t>(total));
  stbtt_pack_context pc;
  // This context only measures, so it needs no pixels; the padding given must match the one used
  // for packing below.
  stbtt_PackBegin(&pc, nullptr, kMaxAtlasSide, kMaxAtlasSide, 0, kPadding, nullptr);
  const int count = stbtt_PackFontRangesGatherRects(&pc, &info_->font, ranges.data(),
                                                    static_cast<int>(ranges.size()), rects.data());
  stbtt_PackEnd(&pc);
  double area = 0.0;
  int widest = 1;
  for (int i = 0; i < count; ++i) {
    area += static_cast<double>(rects[i].w) * rects[i].h;
    widest = std::max(widest, rects[i].w);
  }
  // A little room over the boxes' area for what the packer can't fill; rows of whole words.
  int width = static_cast<int>(std::ceil(std::sqrt(area * 1.15)));
  // At least as wide as the widest box, and rounded up to a multiple of 4. An area of 100000 gives
  // the root of 115000, so 340.
  width = std::clamp((std::max(width, widest + kPadding) + 3) / 4 * 4, 16, kMaxAtlasSide);
  int height = 0;
  // Packs with the height left open and doubles the width until all the boxes fit or the limit is
  // reached. The last context is left open, because rendering goes on with it.
  for (;;) {
    stbtt_PackBegin(&pc, nullptr, width, kMaxAtlasSide, 0, kPadding, nullptr);
    stbtt_PackFontRangesPackRects(&pc, rects.data(), count);
    bool packed = true;
    height = 1;
    for (int i = 0; i < count; ++i) {
      packed &= rects[i].was_packed != 0;
      height = std::max(height, rects[i].y + rects[i].h);
    }
    if (packed || width >= kMaxAtlasSide) break;
    stbtt_PackEnd(&pc);
    width = std::min(width * 2, kMaxAtlasSide);
  }
  height = (height + 3) / 4 * 4;
  std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * (height + kWhiteRows), 0);
  // The pixels are attached only now, when the height is known; the row length was fixed as the
  // width when packing began.
  pc.pixels = coverage.data();
  pc.height = height;
  stbtt_PackFontRangesRenderIntoRects(&pc, &info_->font, ranges.data(),
                                      static_cast<int>(ranges.size()), rects.data());
  stbtt_PackEnd(&pc);
  std::fill(coverage.begin() + static_cast<std::ptrdiff_t>(width) * height, coverage.end(), 255);
  const int fullHeight = height + kWhiteRows;

  std::vector<Glyph> glyphs;
  std::vector<uint32_t> codes;
  at = 0;
  for (const Range& r : kRanges) {
    for (int i = 0; i < r.count; ++i) {
      const stbtt_packedchar& p = packed[static_cast<std::size_t>(at + i)];
      // Texture coordinates are divided by the full height, solid rows included, or the glyphs
      // would be sampled too low.
      glyphs.push_back({p.xoff, p.yoff, p.xoff2, p.yoff2, p.x0 / float(width),
                        p.y0 / float(fullHeight), p.x1 / float(width), p.y1 / float(fullHeight),
                        p.xadvance});
      codes.push_back(r.first + static_cast<uint32_t>(i));
    }
    at += r.count;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  // Scales font units so that ascent to descent spans pixelSize: 1900 and -500 at size 24 become
  // 19 and 5. stb's descent is negative below the baseline, hence the sign change when the face is
  // made.
  const float scale = stbtt_ScaleForPixelHeight(&info_->font, static_cast<float>(pixelSize));

  const GLuint texture = UploadCoverageTexture(width, fullHeight, coverage.data(), GL_LINEAR);
  // The white point is the middle of the solid rows, where linear filtering touches only full
  // texels: a height of 60 gives v = 62 / 64.
  return std::make_unique<FontFace>(pixelSize, texture, std::move(glyphs), std::move(codes),
                                    ascent * scale, -descent * scale, gap * scale, 2.0f / width,
                                    (height + kWhiteRows / 2.0f) / fullHeight);
}

// Uses the same clamp, codes and advances as Bake(), so text wraps alike, but needs no GL context.
// The caller owns the result, which isn't cached, and its glyph boxes are empty.
std::unique_ptr<FontFace> Font::Metrics(int pixelSize) const {
  pixelSize = std::clamp(pixelSize, 4, kMaxPixelSize);
  const float scale = stbtt_ScaleForPixelHeight(&info_->font, static_cast<float>(pixelSize));
  std::vector<Glyph> glyphs;
  std::vector<uint32_t> codes;
  for (const Range& r : kRanges) {
    for (int i = 0; i < r.count; ++i) {
      const int code = static_cast<int>(r.first) + i;
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info_->font, code, &advance, &bearing);
      const float a = advance * scale;
      glyphs.push_back({0, 0, 0, 0, 0, 0, 0, 0, a});
      codes.push_back(static_cast<uint32_t>(code));
    }
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  return std::make_unique<FontFace>(pixelSize, 0, std::move(glyphs), std::move(codes),
                                    ascent * scale, -descent * scale, gap * scale, 0.0f, 0.0f);
}

// A malformed sequence gives one U+FFFD and decoding resumes at the very next byte, so a good
// character after a stray byte isn't lost.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits tell how many bytes follow; -1 marks a stray continuation byte or
    // an impossible lead.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Strips the length bits, then each following byte adds 6: E2 82 AC goes from 2 to 0x82 to
    // 0x20AC, the euro sign.
    uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + k]);
      if ((n >> 6) != 2) ok = false;
      c = c << 6 | (n & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Fills each line with as many words as fit. Empty text gives one empty line, and a newline at the
// end adds another.
std::vector<std::u32string> LayoutLines(const FontFace& face, const std::u32string& text,
                                        float width) {
  std::vector<std::u32string> lines;
  std::u32string line;
  float lineWidth = 0.0f;
  std::size_t i = 0;
  while (i <= text.size()) {
    // The end of the text closes a line just as a newline does, and stepping past it ends the
    // loop.
    if (i == text.size() || text[i] == U'\n') {
      lines.push_back(line);
      line.clear();
      lineWidth = 0.0f;
      ++i;
      continue;
    }
    // The next word with the spaces before it.
    std::size_t end = i;
    while (end < text.size() && text[end] == U' ') ++end;
    while (end < text.size() && text[end] != U' ' && text[end] != U'\n') ++end;
    const std::u32string word = text.substr(i, end - i);
    const float w = face.Advance(word);
    // A word wider than the width still goes whole on an empty line. The 0.01 absorbs rounding, so
    // text given exactly its own measured width doesn't wrap.
    if (!line.empty() && lineWidth + w > width + 0.01f) {
      lines.push_back(line);
      // The spaces that broke the line are not drawn at the start of the next.
      std::size_t skip = 0;
      while (skip < word.size() && word[skip] == U' ') ++skip;
      line = word.substr(skip);
      // Measured again, because the width in w included the dropped spaces.
      lineWidth = face.Advance(line);
    } else {
      line += word;
      lineWidth += w;
    }
    i = end;
  }
  return lines;
}

}  // namespace sb
