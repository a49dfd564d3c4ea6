#pragma once
// A picture that images show, from assets/textures/NAME.png. Loading reads the PNG header only
// (its size); the renderer loads the pixels when it first draws the sprite.
//
//   Sprite                            name, width, height in pixels, file path
//   ReadPngSize(path, w, h, error)    the size from a PNG file's header
//   LoadSprite(name, path, error)     the asset (what the asset kind loads)

#include <memory>
#include <string>

#include "platform/core/asset.h"

namespace sb {

class Sprite final : public Asset {
 public:
  Sprite(std::string name, int width, int height, std::string path = {})
      : Asset(std::move(name)), width_(width), height_(height), path_(std::move(path)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  float aspect() const { return height_ > 0 ? static_cast<float>(width_) / height_ : 1.0f; }
  const std::string& path() const { return path_; }

 private:
  int width_;
  int height_;
  std::string path_;
};

bool ReadPngSize(const std::string& path, int& width, int& height, std::string& error);
// Errors leave the file to the caller: "not a PNG file".
std::unique_ptr<Sprite> LoadSprite(const std::string& name, const std::string& path,
                                   std::string& error);

}  // namespace sb
