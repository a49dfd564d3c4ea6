/*
 * Makes sprites from PNG files by reading just their size from the header; the pixels are not
 * decoded here, and the sprite gets the path along with the size. Failures come back as a reason
 * in error, which doesn't include the path.
 */
#include "platform/ui/sprite.h"

#include <stb_image.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/data/registry.h"

namespace sb {

bool ReadPngSize(const std::string& path, int& width, int& height, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "can't be opened";
    return false;
  }
  // The size is in the first chunk; a paletted image's header reading goes on to the palette,
  // which follows soon after.
  std::vector<unsigned char> head(64 * 1024);
  // A file shorter than the buffer puts the stream in a failed state, which is fine: gcount tells
  // how many bytes are valid, and the checks below use that.
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // stb_image reads other formats as well, so without this test a JPEG named .png would pass.
  if (in.gcount() < 8 || std::memcmp(head.data(), kSignature, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  int components = 0;
  if (!stbi_info_from_memory(head.data(), static_cast<int>(in.gcount()), &width, &height,
                             &components)) {
    error = std::string("bad PNG header (") + stbi_failure_reason() + ")";
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = "PNG of size " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  return true;
}

std::unique_ptr<Sprite> LoadSprite(const std::string& name, const std::string& path,
                                   std::string& error) {
  int width = 0;
  int height = 0;
  if (!ReadPngSize(path, width, height, error)) return nullptr;
  return std::make_unique<Sprite>(name, width, height, path);
}

SB_REGISTER_ASSET_KIND(Sprite, "textures", ".png") {
  return LoadSprite(name, path, error);
}

}  // namespace sb
