/*
 * Implements material fields by shader property name, the shared default material, and the loading
 * of a material from its JSON file. LoadMaterial reads the document, rejects unknown fields, works
 * out the assets root from the path, then passes each field to a reader that leaves the default in
 * place when the key is absent. The readers share one convention: false means that error has been
 * set, and loading stops there with a null result.
 */
#include "platform/render/material.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"

namespace sb {

// Copies field by field because the name goes to the Asset base. A field added to Material must be
// added here too, or renamed copies silently get its default.
Material::Material(const Material& other, std::string name)
    : Asset(std::move(name)),
      color(other.color),
      mainTexture(other.mainTexture),
      mainTextureScale(other.mainTextureScale),
      mainTextureOffset(other.mainTextureOffset),
      emissionMap(other.emissionMap),
      emissionColor(other.emissionColor),
      metallic(other.metallic),
      smoothness(other.smoothness),
      mainTextureTile(other.mainTextureTile),
      mainTextureRows(other.mainTextureRows) {}

// An unknown property changes nothing. The names accepted here, in the other accessors and in
// HasProperty must be kept in step.
bool Material::SetTexture(std::string_view property, Ref<Texture> texture) {
  if (property == "_MainTex")
    mainTexture = texture;
  else if (property == "_EmissionMap")
    emissionMap = texture;
  else
    return false;
  return true;
}

Ref<Texture> Material::GetTexture(std::string_view property) const {
  if (property == "_MainTex") return mainTexture;
  if (property == "_EmissionMap") return emissionMap;
  return {};
}

bool Material::SetColor(std::string_view property, const Vec4& value) {
  if (property == "_Color")
    color = value;
  else if (property == "_EmissionColor")
    emissionColor = value;
  else
    return false;
  return true;
}

Vec4 Material::GetColor(std::string_view property) const {
  if (property == "_Color") return color;
  if (property == "_EmissionColor") return emissionColor;
  // An unknown property reads as transparent black, which a real colour could also be; HasProperty
  // tells the two apart.
  return Vec4(0.0f);
}

bool Material::HasProperty(std::string_view property) const {
  return property == "_MainTex" || property == "_EmissionMap" || property == "_Color" ||
         property == "_EmissionColor";
}

// The reference is mutable and shared, so a change to it shows on everything that falls back to
// it.
Material& DefaultMaterial() {
  // Lives as long as the process: renderers fall back to it at any time.
  static Material* material = [] {
    auto* m = new Material("Default-Material");
    m->color = Vec4(0.85f, 0.85f, 0.85f, 1.0f);
    return m;
  }();
  return *material;
}

namespace {

// Reads exactly N numbers, except that a colour may leave out its alpha. An absent key succeeds
// and leaves out alone; an explicit null is an error.
template <int N>
bool ReadVector(const Json& doc, const char* key, glm::vec<N, float>& out, std::string& error) {
  if (!doc.contains(key)) return true;
  const Json& j = doc[key];
  const bool colour = N == 4;
  if (!j.is_array() || !(j.size() == N || (colour && j.size() == 3))) {
    error =
        std::string(key) + ": expected " +
        (colour ? "[r, g, b] or [r, g, b, a]" : "an array of " + std::to_string(N) + " numbers");
    return false;
  }
  // Starting from ones gives a three-part colour its alpha: [0.2, 0.4, 0.6] becomes (0.2, 0.4,
  // 0.6, 1).
  glm::vec<N, float> v(1.0f);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      error = std::string(key) + ": expected numbers";
      return false;
    }
    v[static_cast<int>(i)] = j[i].get<float>();
  }
  // Assigned once every element has passed, so a failure leaves out untouched.
  out = v;
  return true;
}

bool ReadUnit(const Json& doc, const char* key, float& out, std::string& error) {
  if (!doc.contains(key)) return true;
  const Json& j = doc[key];
  if (!j.is_number() || j.get<double>() < 0 || j.get<double>() > 1) {
    error = std::string(key) + ": expected a number from 0 to 1";
    return false;
  }
  out = j.get<float>();
  return true;
}

bool ReadTexture(const Json& doc, const char* key, const std::filesystem::path& root,
                 Ref<Texture>& out, std::string& error) {
  if (!doc.contains(key) || doc[key].is_null()) return true;
  const Json& j = doc[key];
  if (!j.is_string()) {
    error = std::string(key) + ": expected a texture name";
    return false;
  }
  std::string name = j.get<std::string>();
  // The folder is optional in the file: "textures/robot_red" and "robot_red" name the same
  // texture. The prefix is 9 characters long.
  if (name.rfind("textures/", 0) == 0) name.erase(0, 9);
  if (!IsValidAssetName(name)) {
    error = std::string(key) + ": invalid texture name \"" + j.get<std::string>() +
            "\" (letters, digits, _ and - in parts separated by /)";
    return false;
  }
  std::string why;
  Texture* t = FindOrLoadTexture(name, root, why);
  if (!t) {
    // Shown from the assets folder, as the other messages are.
    const std::string shown = root.filename().string() + "/textures/";
    for (std::size_t at = 0; (at = why.find("textures/", at)) != std::string::npos;) {
      why.replace(at, 9, shown);
      // Steps past the inserted text, which itself contains "textures/"; searching from the same
      // place would match it again without end.
      at += shown.size();
    }
    error = std::string(key) + ": " + why;
    return false;
  }
  out = Ref<Texture>(t);
  return true;
}

}  // namespace

std::unique_ptr<Material> LoadMaterial(const std::string& name, const std::string& path,
                                       std::string& error) {
  Json doc;
  if (!ReadJsonObject(path, doc, error)) return nullptr;
  static const char* kKeys[] = {
      "color",         "mainTexture", "mainTextureScale", "mainTextureOffset", "emissionMap",
      "emissionColor", "metallic",    "smoothness",       "mainTextureTile",   "mainTextureRows"};
  for (const auto& [key, value] : doc.items()) {
    // The init capture is there because C++17 doesn't let a lambda capture a structured binding
    // directly.
    if (std::none_of(std::begin(kKeys), std::end(kKeys),
                     [&field = key](const char* k) { return field == k; })) {
      error = "unknown field '" + key + "'";
      return nullptr;
    }
  }
  // path is ROOT/materials/NAME.json, and NAME may have folders of its own.
  std::filesystem::path root(path);
  const auto segments = std::count(name.begin(), name.end(), '/') + 1;
  // One step up for the file name and each folder in NAME, and one more for materials. For
  // "city/wall", segments is 2 and the loop runs three times: ROOT/materials/city, ROOT/materials,
  // ROOT.
  for (int i = 0; i <= segments; ++i) root = root.parent_path();

  auto m = std::make_unique<Material>(name);
  // The chain stops at the first reader that fails, so error holds that reader's message.
  if (!ReadVector<4>(doc, "color", m->color, error) ||
      !ReadVector<2>(doc, "mainTextureScale", m->mainTextureScale, error) ||
      !ReadVector<2>(doc, "mainTextureOffset", m->mainTextureOffset, error) ||
      !ReadVector<4>(doc, "emissionColor", m->emissionColor, error) ||
      !ReadUnit(doc, "metallic", m->metallic, error) ||
      !ReadUnit(doc, "smoothness", m->smoothness, error) ||
      !ReadTexture(doc, "mainTexture", root, m->mainTexture, error) ||
      !ReadTexture(doc, "emissionMap", root, m->emissionMap, error) ||
      !ReadVector<2>(doc, "mainTextureTile", m->mainTextureTile, error))
    return nullptr;
  // Both sizes zero or both above zero: [0, 0] and [8, 3] pass, [8, 0] does not.
  if (m->mainTextureTile != Vec2(0.0f) &&
      !(m->mainTextureTile.x > 0.0f && m->mainTextureTile.y > 0.0f)) {
    error = "mainTextureTile: expected two sizes above 0 (metres), or [0, 0] for the mesh's UVs";
    return nullptr;
  }
  if (doc.contains("mainTextureRows")) {
    const Json& j = doc["mainTextureRows"];
    // The range is checked in 64 bits before the value is narrowed to int. A number written as 2.0
    // is refused, since JSON parsing stores it as floating point.
    if (!j.is_number_integer() || j.get<int64_t>() < 1 || j.get<int64_t>() > 64) {
      error = "mainTextureRows: expected a whole number from 1 to 64";
      return nullptr;
    }
    m->mainTextureRows = j.get<int>();
  }
  return m;
}

SB_REGISTER_ASSET_KIND(Material, "materials", ".json") {
  return LoadMaterial(name, path, error);
}

}  // namespace sb
