#pragma once
// How a surface looks: colour, main texture (tiled and offset), emission map and colour,
// metallic and smoothness (they set the strength and size of the highlight).
// With mainTextureTile set (metres: the picture's width, one row's height), the textures are
// laid on each face of a box by the object's own size rather than by the mesh's UVs, rounded so
// that whole repeats fit every face: one facade material suits buildings of any size. With
// mainTextureRows above 1 the picture holds that many rows; its lowest shows only on a face's
// bottom row (a ground floor with its door), the others repeat above it.
// A material asset is assets/materials/NAME.json:
//   {"color": [1,1,1,1], "mainTexture": "robot_red", "mainTextureScale": [1,1],
//    "mainTextureOffset": [0,0], "emissionMap": "robot_glow", "emissionColor": [1,1,1,1],
//    "metallic": 0, "smoothness": 0.5, "mainTextureTile": [0, 0], "mainTextureRows": 1}
// every field optional. Colours with an alpha below 1 draw blended, after the opaque ones.
//
// Every renderer that names a material asset shares it: a change shows on all of them. A
// renderer's material() accessor gives the renderer its own copy instead (mesh_renderer.h).
//
//   color, mainTexture, mainTextureScale, mainTextureOffset, emissionMap, emissionColor,
//   metallic, smoothness              the fields
//   SetTexture/GetTexture(property)   by the shader property names game code uses:
//                                     "_MainTex", "_EmissionMap"
//   SetColor/GetColor(property)       "_Color", "_EmissionColor"
//   HasProperty(property)
//   transparent()                     drawn blended
//   DefaultMaterial()                 what a renderer without materials shows
//   LoadMaterial(name, path, error)   what the asset kind loads

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/asset.h"
#include "platform/core/transform.h"
#include "platform/render/texture.h"

namespace sb {

class Material final : public Asset {
 public:
  explicit Material(std::string name = "Material") : Asset(std::move(name)) {}
  // A copy that belongs to one renderer: "Robot (Instance)".
  Material(const Material& other, std::string name);
  Material(const Material&) = default;

  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  Ref<Texture> mainTexture;
  Vec2 mainTextureScale{1.0f, 1.0f};
  Vec2 mainTextureOffset{0.0f, 0.0f};
  Ref<Texture> emissionMap;
  Vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
  float metallic = 0.0f;
  float smoothness = 0.5f;
  Vec2 mainTextureTile{0.0f, 0.0f};  // metres; zero: the mesh's UVs
  int mainTextureRows = 1;

  bool boxMapped() const { return mainTextureTile.x > 0.0f && mainTextureTile.y > 0.0f; }

  bool SetTexture(std::string_view property, Ref<Texture> texture);  // false if unknown
  Ref<Texture> GetTexture(std::string_view property) const;
  bool SetColor(std::string_view property, const Vec4& value);
  Vec4 GetColor(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

  bool transparent() const { return color.a < 0.999f; }
};

Material& DefaultMaterial();

// assetsRoot/materials/NAME.json; its textures come from assetsRoot/textures and are shared
// with every other material that names them.
std::unique_ptr<Material> LoadMaterial(const std::string& name, const std::string& path,
                                       std::string& error);

}  // namespace sb
