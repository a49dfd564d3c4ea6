#pragma once
// Draws one primitive mesh (mesh.h) at its object's transform, on its object's layer. Each
// material draws the mesh once, in order. Prefabs build models from several such children.
//
// Shared and own materials, as game code expects of an engine:
//   sharedMaterial(), sharedMaterials(), SetSharedMaterial(s)   the assets the scene names;
//                                     changing one changes every renderer that uses it
//   material(), materials()           this renderer's own copies, made on first use (slot by
//                                     slot) and kept; from then on changes stay on this renderer
//   hasOwnMaterial(slot)
// A copy of an object (Instantiate) starts on the materials its original shows and makes its
// own copies when it first asks for them.
//
//   mesh                              designer field (Box, Sphere, Capsule, Cylinder, Cone,
//                                     Plane, Quad); "materials" in scene files is the shared list
//   allRenderers(fn)                  every renderer that draws (enabled, active)

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace sb {

template <class T>
class TypeBuilder;

class MeshRenderer final : public ComponentOf<MeshRenderer> {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other);

  PrimitiveType mesh = PrimitiveType::Box;

  Material* sharedMaterial() const;  // the first, or null
  const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterial(Material* material);
  void SetSharedMaterials(std::vector<Ref<Material>> materials);

  Material& material();                // the own copy of slot 0
  std::vector<Material*> materials();  // own copies of every slot (at least one)
  bool hasOwnMaterial(std::size_t slot) const;

  static void allRenderers(const std::function<void(MeshRenderer&)>& fn);

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<MeshRenderer>& t);

 private:
  Material& OwnCopy(std::size_t slot);

  std::vector<Ref<Material>> materials_;
  // Copies that this renderer made, and those its original had made (which the copy shows
  // until it makes its own); kept for the renderer's life, as game code may hold them.
  std::vector<std::shared_ptr<Material>> own_;
  std::vector<std::shared_ptr<Material>> inherited_;
};

}  // namespace sb
