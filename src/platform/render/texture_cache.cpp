/*
 * Hands out GL texture names for Textures and Sprites, uploading on the first Get and, for a
 * Texture, again when its version has moved. Each object has an entry in entries_; an entry made
 * from a texture file also holds a counted share of a copy in files_. Upload takes a share or
 * makes a copy, Release gives it up, and Sweep releases entries whose object is gone. A GL context
 * must be current from construction on, since the constructor already uploads the three solid
 * colours.
 */
#include "platform/render/texture_cache.h"

#include <algorithm>
#include <vector>

#include <stb_image.h>

#include "platform/core/log.h"
#include "platform/ui/sprite.h"

namespace sb {
namespace {

// Index in the upper half, generation in the lower: index 3, generation 2 gives 0x300000002. Two
// objects with the same index but different generations therefore never share an entry.
uint64_t Key(const Asset& t) {
  return static_cast<uint64_t>(t.id().index) << 32 | t.id().generation;
}

GLuint Solid(uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t pixel[4] = {r, g, b, 255};
  return UploadRgba(pixel, 1, 1, TextureFilter::Point, TextureWrap::Repeat);
}

// The smaller levels of the bound texture, each the 2x2 average of the one above, on the CPU:
// software GL's glGenerateMipmap compiles blit shaders for it, some 100 ms on the first frame
// that shows a texture, for what is a little arithmetic.
void UploadMipmaps(std::vector<uint8_t> level, int width, int height) {
  std::vector<uint8_t> next;
  // Runs down to 1 x 1, since mipmap filtering needs the complete chain: 8 x 2 gives 4 x 1, 2 x 1
  // and 1 x 1.
  for (GLint index = 1; width > 1 || height > 1; ++index) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    next.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      // The limit matters once a side has shrunk to 1: both rows are then row 0 instead of reading
      // past the end.
      const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      for (int x = 0; x < w; ++x) {
        const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
        const uint8_t* a = &level[(static_cast<std::size_t>(y0) * width + x0) * 4];
        const uint8_t* b = &level[(static_cast<std::size_t>(y0) * width + x1) * 4];
        const uint8_t* c = &level[(static_cast<std::size_t>(y1) * width + x0) * 4];
        const uint8_t* d = &level[(static_cast<std::size_t>(y1) * width + x1) * 4];
        uint8_t* out = &next[(static_cast<std::size_t>(y) * w + x) * 4];
        // The sum is an int, so four bytes can't overflow it, and the 2 rounds to nearest: 0, 0,
        // 1, 1 gives 1 rather than 0.
        for (int k = 0; k < 4; ++k)
          out[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    gl::TexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    level.swap(next);
    width = w;
    height = h;
  }
}

}  // namespace

GLuint UploadRgba(const uint8_t* rgba, int width, int height, TextureFilter filter,
                  TextureWrap wrap) {
  // OpenGL's first row is the bottom one.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<uint8_t> flipped(row * height);
  for (int y = 0; y < height; ++y)
    std::copy(rgba + row * y, rgba + row * (y + 1), flipped.begin() + row * (height - 1 - y));
  GLuint name = 0;
  gl::GenTextures(1, &name);
  gl::BindTexture(GL_TEXTURE_2D, name);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
  const bool mip = filter == TextureFilter::Trilinear && (width > 1 || height > 1);
  // Level 0 has been handed to GL by now, so its buffer can be moved on as the source of the
  // smaller levels.
  if (mip) UploadMipmaps(std::move(flipped), width, height);
  const GLint mag = filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
  // Without smaller levels the plain filter is used, as a larger texture with a mipmap filter and
  // only level 0 would be incomplete.
  const GLint min = mip ? GL_LINEAR_MIPMAP_LINEAR : mag;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
  return name;
}

TextureCache::TextureCache()
    : white_(Solid(255, 255, 255)), black_(Solid(0, 0, 0)), missing_(Solid(255, 0, 255)) {}

TextureCache::~TextureCache() {
  if (!gl::HaveContext()) return;
  // Entries with a file are skipped because several may hold the same name; the loop over files_
  // deletes each shared copy once.
  for (auto& [key, e] : entries_)
    if (e.name && !e.failed && e.file.empty()) gl::DeleteTextures(1, &e.name);
  for (auto& [file, copy] : files_) gl::DeleteTextures(1, &copy.name);
  const GLuint own[] = {white_, black_, missing_};
  gl::DeleteTextures(3, own);
}

GLuint TextureCache::Get(const Texture* texture) {
  if (!texture) return white_;
  Entry& e = entries_[Key(*texture)];
  // A failed upload isn't tried again, which keeps a bad file from being read and logged on each
  // draw.
  if (e.failed) return missing_;
  if (e.name && e.version == texture->version()) return e.name;
  Upload(*texture, e);
  return e.failed ? missing_ : e.name;
}

void TextureCache::Release(Entry& e) {
  if (!e.name || e.failed) return;
  // A copy of its own is deleted at once, a shared one only when its last user leaves: with two
  // users, the first call just lowers the count to 1.
  if (e.file.empty()) {
    gl::DeleteTextures(1, &e.name);
  } else if (auto it = files_.find(e.file); it != files_.end() && --it->second.users <= 0) {
    gl::DeleteTextures(1, &it->second.name);
    files_.erase(it);
  }
  e.name = 0;
  e.file.clear();
}

void TextureCache::Upload(const Texture& texture, Entry& e) {
  // The old copy or share goes first, because the lines below overwrite the name and file that
  // identify it.
  Release(e);
  e.texture = Ref<Asset>(const_cast<Texture*>(&texture));
  e.version = texture.version();
  std::string file;
  if (texture.fromFile() && !texture.path().empty()) {
    // Filter and wrap are stored in the GL texture itself, so one file with different settings
    // needs separate copies. Trilinear with Repeat ends the key in "|2|0".
    file = TextureFileKey(texture.path()) + "|" +
           std::to_string(static_cast<int>(texture.filterMode)) + "|" +
           std::to_string(static_cast<int>(texture.wrapMode));
    // A copy already there saves decoding as well as uploading.
    if (auto it = files_.find(file); it != files_.end()) {
      ++it->second.users;
      e.name = it->second.name;
      e.file = file;
      return;
    }
  }
  std::string error;
  const std::vector<uint8_t>* pixels = texture.Pixels(error);
  if (!pixels) {
    Log::Error("Texture " + texture.name() + " can't be shown: " + error);
    e.failed = true;
    return;
  }
  // Must come before ReleasePixels, which empties the buffer that the pointer leads to.
  e.name = UploadRgba(pixels->data(), texture.width(), texture.height(), texture.filterMode,
                      texture.wrapMode);
  ++uploads_;
  texture.ReleasePixels();  // the file can give them again; code-made ones stay
  if (!file.empty()) {
    files_[file] = {e.name, 1};
    e.file = file;
  }
}

GLuint TextureCache::Get(const Sprite* sprite) {
  if (!sprite) return white_;
  Entry& e = entries_[Key(*sprite)];
  if (e.failed) return missing_;
  if (!e.name) Upload(*sprite, e);
  return e.failed ? missing_ : e.name;
}

// The entry's file stays empty, so each sprite owns its copy and Release deletes it directly. No
// version is kept: a sprite is uploaded once.
void TextureCache::Upload(const Sprite& sprite, Entry& e) {
  e.texture = Ref<Asset>(const_cast<Sprite*>(&sprite));
  int w = 0, h = 0, channels = 0;
  stbi_uc* data =
      sprite.path().empty() ? nullptr : stbi_load(sprite.path().c_str(), &w, &h, &channels, 4);
  if (!data) {
    Log::Error("Sprite " + sprite.name() + " can't be shown: " + sprite.path() + ": " +
               (stbi_failure_reason() ? stbi_failure_reason() : "no file"));
    e.failed = true;
    return;
  }
  // Clamp keeps filtering at one edge from mixing in colours of the opposite edge.
  e.name = UploadRgba(data, w, h, TextureFilter::Trilinear, TextureWrap::Clamp);
  ++uploads_;
  stbi_image_free(data);
}

void TextureCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.texture.Alive()) {
      ++it;
      continue;
    }
    // Release has to come before the erase, since the entry holds the only record of its name or
    // share.
    Release(it->second);
    it = entries_.erase(it);
  }
}

}  // namespace sb
