#pragma once
// Pictures that materials put on meshes: assets/textures/NAME.png (read with stb_image), or a
// picture made by the game from a description, assets/textures/NAME.json:
//   {"procedural": "checker", "width": 256, "height": 256, "cells": 8,
//    "colorA": [1,1,1,1], "colorB": [0.2,0.2,0.2,1]}
//   {"procedural": "noise", ..., "scale": 8, "seed": 1, "colorA": ..., "colorB": ...}
//   {"procedural": "gradient", ..., "colorA": bottom, "colorB": top}
// plus "wrapMode" ("Repeat", "Clamp") and "filterMode" ("Point", "Bilinear", "Trilinear").
//
// Loading checks the file (a PNG's header, a description's fields); the pixels are decoded or
// made when the renderer first uploads the texture, once, so a headless run never holds them.
//
//   Texture(name, width, height, rgba)   a texture made in code (rows top to bottom, RGBA8)
//   width, height, path, wrapMode, filterMode
//   Pixels(error)                     RGBA8 rows top to bottom, decoded on first call; null
//                                     with the reason when the file turned out to be bad
//   ReleasePixels()                   frees decoded pixels that can be decoded again
//   LoadTexture(name, path, error)    what the asset kind loads (.png or .json)
//   FindOrLoadTexture(name, root, error)   one texture per file for the whole process (also
//                                     the one a scene field loaded first); the renderer's
//                                     cache uploads each file once however many name it

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/asset.h"

namespace sb {

template <class E>
struct EnumNames;

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear, Trilinear };
template <>
struct EnumNames<TextureWrap> {
  static const std::vector<std::pair<std::string_view, TextureWrap>>& Values();
};
template <>
struct EnumNames<TextureFilter> {
  static const std::vector<std::pair<std::string_view, TextureFilter>>& Values();
};

// How a procedural texture is made.
struct TextureRecipe {
  std::string kind;  // "checker", "noise", "gradient"
  int cells = 8;
  float scale = 8.0f;
  uint32_t seed = 1;
  glm::vec4 colorA{1.0f};
  glm::vec4 colorB{0.0f, 0.0f, 0.0f, 1.0f};
};

class Texture final : public Asset {
 public:
  Texture(std::string name, int width, int height, std::vector<uint8_t> rgba);
  static std::unique_ptr<Texture> FromPng(std::string name, std::string path, int width,
                                          int height);
  static std::unique_ptr<Texture> FromRecipe(std::string name, std::string path, int width,
                                             int height, TextureRecipe recipe);
  ~Texture() override;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& path() const { return path_; }
  // Pixels come from the file (decoded or made again on demand), not from code.
  bool fromFile() const { return source_ != Source::Memory; }
  // Made by a "checker" description: the look of a picture that failed to load.
  bool checker() const { return source_ == Source::Recipe && recipe_.kind == "checker"; }
  TextureWrap wrapMode = TextureWrap::Repeat;
  TextureFilter filterMode = TextureFilter::Trilinear;

  const std::vector<uint8_t>* Pixels(std::string& error) const;
  void ReleasePixels() const;
  // Bumped whenever the pixels change, so the renderer knows to upload again.
  uint32_t version() const { return version_; }
  void SetPixels(std::vector<uint8_t> rgba);  // same size as the texture

 private:
  enum class Source { Memory, Png, Recipe };
  Texture(std::string name, std::string path, int width, int height, Source source);

  std::string path_;
  int width_;
  int height_;
  Source source_;
  TextureRecipe recipe_;
  uint32_t version_ = 1;
  mutable std::vector<uint8_t> pixels_;
  mutable bool decoded_ = false;
};

std::unique_ptr<Texture> LoadTexture(const std::string& name, const std::string& path,
                                     std::string& error);
// The texture of assets/textures/NAME(.png|.json) under assetsRoot, shared by everything that
// names the same file through this call (materials); kept in Assets. Null with a message that
// names the file on failure.
Texture* FindOrLoadTexture(const std::string& name, const std::filesystem::path& assetsRoot,
                           std::string& error);
// One spelling per file (canonical when it exists), to find textures of the same file.
std::string TextureFileKey(const std::string& path);
// The pixels a recipe makes.
std::vector<uint8_t> MakeRecipePixels(const TextureRecipe& recipe, int width, int height);

}  // namespace sb
