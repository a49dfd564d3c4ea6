#pragma once
// GPU copies of textures: uploaded when first drawn (and again when their pixels change),
// freed once their texture is gone. Textures of the same file (a scene field and a material
// naming one picture) share one copy, uploaded once. A texture whose pixels can't be decoded
// is logged once and drawn magenta, as a missing picture should stand out.

#include <cstdint>
#include <string>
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
    std::string file;  // the shared copy it uses (files_), or empty when it owns its own
  };
  struct FileCopy {
    GLuint name = 0;
    int users = 0;
  };
  void Upload(const Texture& texture, Entry& entry);
  void Upload(const Sprite& sprite, Entry& entry);
  void Release(Entry& entry);  // its GPU copy, or its share of one

  std::unordered_map<uint64_t, Entry> entries_;      // by object id
  std::unordered_map<std::string, FileCopy> files_;  // by file, filter and wrap
  GLuint white_ = 0;
  GLuint black_ = 0;
  GLuint missing_ = 0;
  int uploads_ = 0;
};

// A 1 x 1 or larger RGBA8 texture from rows top to bottom; for the renderer's own pictures.
GLuint UploadRgba(const uint8_t* rgba, int width, int height, TextureFilter filter,
                  TextureWrap wrap);

}  // namespace sb
