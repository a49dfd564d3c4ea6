/*
 * Turns image files and small JSON descriptions into Texture objects, and makes their pixels on
 * demand. LoadTexture picks a route by extension: a description is parsed and checked field by
 * field, an image has only its header read, and either way the result starts without pixels.
 * Pixels fills them on the first call, and ReleasePixels may drop them again because the path or
 * recipe is kept. FindOrLoadTexture and the registered asset loader meet in one map keyed by
 * TextureFileKey, so a texture loaded through one is found by the other.
 */
#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/data/json_file.h"
#include "platform/data/registry.h"

namespace sb {

// The names a description may use for this enum; ReadEnum compares them exactly, case included.
const std::vector<std::pair<std::string_view, TextureWrap>>& EnumNames<TextureWrap>::Values() {
  static const std::vector<std::pair<std::string_view, TextureWrap>> values = {
      {"Repeat", TextureWrap::Repeat}, {"Clamp", TextureWrap::Clamp}};
  return values;
}

const std::vector<std::pair<std::string_view, TextureFilter>>& EnumNames<TextureFilter>::Values() {
  static const std::vector<std::pair<std::string_view, TextureFilter>> values = {
      {"Point", TextureFilter::Point},
      {"Bilinear", TextureFilter::Bilinear},
      {"Trilinear", TextureFilter::Trilinear}};
  return values;
}

namespace {

// Larger pictures are refused: a damaged header must not make us allocate gigabytes.
constexpr int kMaxSide = 8192;

// Clamping comes before the cast, so a colour such as 1.2 gives 255 instead of wrapping. Rounding
// sends 0.5 (127.5) to 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// The index counts pixels, not bytes: pixel 3 fills bytes 12 to 15. The vector must already be
// large enough.
void Put(std::vector<uint8_t>& out, std::size_t at, const glm::vec4& c) {
  for (int k = 0; k < 4; ++k) out[at * 4 + k] = ToByte(c[k]);
}

// Smooth value noise on a grid that wraps, so the texture tiles.
float ValueNoise(float x, float y, int period, uint32_t seed) {
  auto hash = [&](int ix, int iy) {
    // C++ remainders keep the sign of the dividend, hence the second step: with period 8, -1
    // becomes 7 and 8 becomes 0. Opposite edges so read the same corner values.
    ix = ((ix % period) + period) % period;
    iy = ((iy % period) + period) % period;
    uint32_t h = seed * 0x9E3779B9u ^ (static_cast<uint32_t>(ix) * 0x85EBCA6Bu) ^
                 (static_cast<uint32_t>(iy) * 0xC2B2AE35u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The low 16 bits give a value from 0 to 1, both ends included.
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
  };
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  // Eases the position within the cell, 0.25 becoming about 0.156. The slope is zero at both ends,
  // so neighbouring cells join without a visible crease.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = hash(x0, y0), b = hash(x0 + 1, y0), c = hash(x0, y0 + 1),
              d = hash(x0 + 1, y0 + 1);
  // Blends the corners along x on both rows, then blends the two results along y.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// A missing key succeeds and leaves the caller's default in place. The output is written only
// after each entry has passed, and three numbers give an alpha of 1. Range isn't checked here,
// since ToByte clamps later.
bool ReadColor(const Json& doc, const char* key, glm::vec4& out, std::string& error) {
  if (!doc.contains(key)) return true;
  const Json& j = doc[key];
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    error = std::string(key) + ": expected [r, g, b] or [r, g, b, a]";
    return false;
  }
  glm::vec4 c{1.0f};
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      error = std::string(key) + ": expected numbers";
      return false;
    }
    c[static_cast<int>(i)] = j[i].get<float>();
  }
  out = c;
  return true;
}

// Both bounds are inclusive. The comparison is made in 64 bits before narrowing, so 4294967552 is
// refused rather than turning into 256. A number written as 8.0 is refused too.
bool ReadInt(const Json& doc, const char* key, int lo, int hi, int& out, std::string& error) {
  if (!doc.contains(key)) return true;
  const Json& j = doc[key];
  if (!j.is_number_integer() || j.get<int64_t>() < lo || j.get<int64_t>() > hi) {
    error = std::string(key) + ": expected a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi);
    return false;
  }
  out = j.get<int>();
  return true;
}

template <class E>
bool ReadEnum(const Json& doc, const char* key, E& out, std::string& error) {
  if (!doc.contains(key)) return true;
  const Json& j = doc[key];
  for (const auto& [name, value] : EnumNames<E>::Values()) {
    if (j.is_string() && j.get<std::string>() == name) {
      out = value;
      return true;
    }
  }
  error = std::string(key) + ": expected one of " + FieldCodec<E>::Names();
  return false;
}

std::unique_ptr<Texture> LoadRecipe(const std::string& name, const std::string& path,
                                    std::string& error) {
  Json doc;
  if (!ReadJsonObject(path, doc, error)) return nullptr;
  static const char* kKeys[] = {"procedural", "width",  "height", "cells",    "scale",
                                "seed",       "colorA", "colorB", "wrapMode", "filterMode"};
  // Refusing unknown keys makes a misspelt field an error instead of a silent default.
  for (const auto& [key, value] : doc.items()) {
    if (std::find_if(std::begin(kKeys), std::end(kKeys),
                     [&field = key](const char* k) { return field == k; }) == std::end(kKeys)) {
      error = "unknown field '" + key + "'";
      return nullptr;
    }
  }
  TextureRecipe recipe;
  // A missing key yields null, which fails the string test below.
  const Json& kind = doc.value("procedural", Json());
  if (!kind.is_string() || (kind != "checker" && kind != "noise" && kind != "gradient")) {
    error = "procedural: expected \"checker\", \"noise\" or \"gradient\"";
    return nullptr;
  }
  recipe.kind = kind.get<std::string>();
  int width = 256, height = 256, seed = 1;
  TextureWrap wrap = TextureWrap::Repeat;
  TextureFilter filter = TextureFilter::Trilinear;
  // The checks stop at the first failure, so the error names that field. Absent fields keep the
  // defaults set above or in TextureRecipe.
  if (!ReadInt(doc, "width", 1, 4096, width, error) ||
      !ReadInt(doc, "height", 1, 4096, height, error) ||
      !ReadInt(doc, "cells", 1, 1024, recipe.cells, error) ||
      !ReadInt(doc, "seed", 0, INT32_MAX, seed, error) ||
      !ReadColor(doc, "colorA", recipe.colorA, error) ||
      !ReadColor(doc, "colorB", recipe.colorB, error) || !ReadEnum(doc, "wrapMode", wrap, error) ||
      !ReadEnum(doc, "filterMode", filter, error))
    return nullptr;
  recipe.seed = static_cast<uint32_t>(seed);
  if (doc.contains("scale")) {
    if (!doc["scale"].is_number() || doc["scale"].get<double>() < 1 ||
        doc["scale"].get<double>() > 1024) {
      error = "scale: expected a number from 1 to 1024";
      return nullptr;
    }
    recipe.scale = doc["scale"].get<float>();
  }
  auto t = Texture::FromRecipe(name, path, width, height, recipe);
  t->wrapMode = wrap;
  t->filterMode = filter;
  return t;
}

// By file: the texture that materials share, and that later materials find.
std::map<std::string, Ref<Texture>>& SharedTextures() {
  // Allocated once and not deleted, so no destructor runs on the map or its Refs at exit.
  static auto* textures = new std::map<std::string, Ref<Texture>>();
  return *textures;
}

}  // namespace

// On a filesystem error the path is returned as given, so two spellings of one file may then get
// different keys.
std::string TextureFileKey(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : canonical.string();
}

// The result depends only on the arguments, which lets released pixels be made again identically.
// A blend of 0 gives colorA and 1 gives colorB; a kind other than checker or noise is drawn as a
// gradient.
std::vector<uint8_t> MakeRecipePixels(const TextureRecipe& r, int width, int height) {
  std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * width + x;
      // Samples pixel centres: a width of 4 gives u of 0.125, 0.375, 0.625 and 0.875.
      const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      float t = 0.0f;
      if (r.kind == "checker") {
        const int cx = static_cast<int>(u * r.cells), cy = static_cast<int>(v * r.cells);
        // With 8 cells, u 0.3 and v 0.1 fall in cell (2, 0), an even sum, so colorA. An odd cell
        // count puts like colours on opposite edges, which meet when the texture repeats.
        t = ((cx + cy) % 2 == 0) ? 0.0f : 1.0f;
      } else if (r.kind == "noise") {
        // The grid needs a whole number of cells to tile, so a scale of 2.5 becomes 3. The minimum
        // of 1 keeps the hash from taking a remainder by zero.
        const int period = std::max(1, static_cast<int>(std::lround(r.scale)));
        // Adds a finer layer with twice the cells and its own seed. The weights sum to 1, so the
        // blend stays between 0 and 1.
        t = 0.65f * ValueNoise(u * period, v * period, period, r.seed) +
            0.35f * ValueNoise(u * period * 2, v * period * 2, period * 2, r.seed + 7);
      } else {
        t = 1.0f - v;  // rows run top to bottom; colorA is the bottom
      }
      Put(out, at, r.colorA + (r.colorB - r.colorA) * t);
    }
  }
  return out;
}

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : Texture(std::move(name), {}, width, height, Source::Memory) {
  pixels_ = std::move(rgba);
  // Uses the members, already raised to at least 1, rather than the arguments. Short data is
  // padded with opaque white and long data is cut: a 2 x 2 texture given 12 bytes gets a white
  // last pixel.
  pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4, 255);
  decoded_ = true;
}

Texture::Texture(std::string name, std::string path, int width, int height, Source source)
    : Asset(std::move(name)),
      path_(std::move(path)),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      source_(source) {}

Texture::~Texture() = default;

// Doesn't touch the file. The size passed in must be the picture's real one, because Pixels
// refuses a file that differs.
std::unique_ptr<Texture> Texture::FromPng(std::string name, std::string path, int width,
                                          int height) {
  return std::unique_ptr<Texture>(
      new Texture(std::move(name), std::move(path), width, height, Source::Png));
}

std::unique_ptr<Texture> Texture::FromRecipe(std::string name, std::string path, int width,
                                             int height, TextureRecipe recipe) {
  std::unique_ptr<Texture> t(
      new Texture(std::move(name), std::move(path), width, height, Source::Recipe));
  t->recipe_ = std::move(recipe);
  return t;
}

// The pointer refers to the texture's own buffer, so ReleasePixels and SetPixels change what it
// shows. A failure leaves decoded_ false, and the next call tries again.
const std::vector<uint8_t>* Texture::Pixels(std::string& error) const {
  if (decoded_) return &pixels_;
  if (source_ == Source::Recipe) {
    pixels_ = MakeRecipePixels(recipe_, width_, height_);
  } else {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
    stbi_uc* data = stbi_load(path_.c_str(), &w, &h, &channels, 4);
    if (!data) {
      error = path_ + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "can't be decoded");
      return nullptr;
    }
    // Width and height were fixed at load and callers size their uploads by them, so a buffer of
    // another size can't be handed out.
    if (w != width_ || h != height_) {
      stbi_image_free(data);
      error = path_ + ": changed size since it was loaded";
      return nullptr;
    }
    pixels_.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
  }
  decoded_ = true;
  return &pixels_;
}

void Texture::ReleasePixels() const {
  // Pixels supplied by code have no file or recipe to come back from, so they stay.
  if (source_ == Source::Memory) return;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity: 64
  // MiB for a 4096 x 4096 picture.
  std::vector<uint8_t>().swap(pixels_);
  decoded_ = false;
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  rgba.resize(static_cast<std::size_t>(width_) * height_ * 4, 255);
  pixels_ = std::move(rgba);
  decoded_ = true;
  // From here on the file or recipe no longer describes the picture; as Memory, ReleasePixels
  // can't discard the new pixels and bring the old ones back.
  source_ = Source::Memory;
  ++version_;
}

std::unique_ptr<Texture> LoadTexture(const std::string& name, const std::string& path,
                                     std::string& error) {
  // The length test comes first because size() - 5 would wrap on a shorter path. The match is
  // case-sensitive, so other spellings go to the image reader.
  if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0)
    return LoadRecipe(name, path, error);
  int w = 0, h = 0, channels = 0;
  // Reads just the header, so a file damaged further on passes here and fails later in Pixels.
  if (!stbi_info(path.c_str(), &w, &h, &channels)) {
    error = std::string("not a readable image (") +
            (stbi_failure_reason() ? stbi_failure_reason() : "unknown format") + ")";
    return nullptr;
  }
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
            std::to_string(kMaxSide) + " on a side";
    return nullptr;
  }
  return Texture::FromPng(name, path, w, h);
}

// Callers naming the same file get the same object, so a change to its wrapMode or filterMode
// reaches them all. The pointer doesn't carry ownership.
Texture* FindOrLoadTexture(const std::string& name, const std::filesystem::path& assetsRoot,
                           std::string& error) {
  std::filesystem::path found;
  // The order matters: a .png wins over a .json of the same name.
  for (const char* ext : {".png", ".json"}) {
    const auto candidate = assetsRoot / "textures" / (name + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) {
      found = candidate;
      break;
    }
  }
  if (found.empty()) {
    error = "no Texture " + name + " (textures/" + name + ".png or textures/" + name +
            ".json is missing)";
    return nullptr;
  }
  const std::string key = TextureFileKey(found.string());
  auto& shared = SharedTextures();
  // Indexing adds an entry for a new key. A null from Get, for whatever reason, leads to a load.
  if (Texture* t = shared[key].Get()) return t;
  std::string detail;
  std::unique_ptr<Texture> made = LoadTexture(name, found.string(), detail);
  if (!made) {
    // The file's path from the assets folder, with the texture's own folders.
    error = "Texture " + name + ": textures/" + name + found.extension().string() + ": " + detail;
    return nullptr;
  }
  // Ownership moves to Assets here, and the map holds only a Ref to the result.
  auto* t = static_cast<Texture*>(&Assets::Add(std::move(made)));
  shared[key] = Ref<Texture>(t);
  return t;
}

SB_REGISTER_ASSET_KIND(Texture, "textures", ".png", ".json") {
  std::unique_ptr<Texture> t = LoadTexture(name, path, error);
  // Materials that name the same file later take this one rather than loading it again.
  if (t) {
    Ref<Texture>& shared = SharedTextures()[TextureFileKey(path)];
    // The first live texture of a file stays the shared one; a later load is still returned to its
    // caller as a separate object.
    if (!shared.Get()) shared = Ref<Texture>(*t);
  }
  return t;
}

}  // namespace sb
