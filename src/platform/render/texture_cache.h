#pragma once
// GPU copies of textures: uploaded when first drawn (and again when their pixels change),
// freed once their texture is gone. A texture whose pixels can't be decoded is logged once and
// drawn magenta, as a missing picture should stand out.

#include <cstdint>
#include <unordered_map>

#include "platform/render/gl.h"
#include "platform/render/texture.h"

namespace sb {

class Sprite;

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  GLuint Get(const Texture* texture);  // white for none
  GLuint Get(const Sprite* sprite);    // an interface picture, read from its file once
  GLuint white() const { return white_; }
  GLuint black() const { return black_; }
  // Frees the GPU copies of textures that no longer exist.
  void Sweep();
  std::size_t size() const { return entries_.size(); }
  int uploads() const { return uploads_; }  // pictures sent to the GPU so far

 private:
  struct Entry {
    Ref<Asset> texture;
    GLuint name = 0;
    uint32_t version = 0;
    bool failed = false;
  };
  void Upload(const Texture& texture, Entry& entry);
  void Upload(const Sprite& sprite, Entry& entry);

  std::unordered_map<uint64_t, Entry> entries_;  // by object id
  GLuint white_ = 0;
  GLuint black_ = 0;
  GLuint missing_ = 0;
  int uploads_ = 0;
};

// A 1 x 1 or larger RGBA8 texture from rows top to bottom; for the renderer's own pictures.
GLuint UploadRgba(const uint8_t* rgba, int width, int height, TextureFilter filter,
                  TextureWrap wrap);

}  // namespace sb
