/*
 * Keeps a renderer's list of material slots and swaps in private copies when game code asks for
 * one to change. Reads go straight to the slots, while material() and materials() pass through
 * OwnCopy, which fills a slot and records the copy as owned. Enabling and disabling maintain the
 * list that allRenderers walks. An asset check reports checker textures on the slots.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/data/check_assets.h"

#include <algorithm>

#include "platform/data/field_codecs.h"
#include "platform/render/enabled_list.h"

namespace sb {
namespace {

// Allocated once and not deleted, so a renderer disabled during program exit still finds the list.
EnabledList<MeshRenderer>& EnabledRenderers() {
  static auto* list = new EnabledList<MeshRenderer>();
  return *list;
}

}  // namespace

SB_REGISTER(MeshRenderer) {
  MeshRenderer::Describe(t);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh,
          "the shape drawn: Box, Sphere, Cylinder, Capsule, Cone, Plane")
      .Field("materials", &MeshRenderer::materials_,
             "materials by name (assets/materials/), one per sub-mesh");
}

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : ComponentOf(other), mesh(other.mesh), materials_(other.materials_), inherited_(other.own_) {
  // own_ stays empty here, so hasOwnMaterial is false for each slot and the first OwnCopy makes a
  // new one. With 2 own and 1 inherited in the original, this holds 3.
  inherited_.insert(inherited_.end(), other.inherited_.begin(), other.inherited_.end());
}

Material* MeshRenderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front().Get();
}

void MeshRenderer::SetSharedMaterial(Material* material) {
  if (materials_.empty())
    materials_.push_back(Ref<Material>(material));
  else
    materials_.front() = Ref<Material>(material);
}

void MeshRenderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
  materials_ = std::move(materials);
}

// Looks in own_ only: an inherited copy counts as shared.
bool MeshRenderer::hasOwnMaterial(std::size_t slot) const {
  if (slot >= materials_.size()) return false;
  const Material* shown = materials_[slot].Get();
  return shown &&
         std::any_of(own_.begin(), own_.end(), [&](const auto& m) { return m.get() == shown; });
}

Material& MeshRenderer::OwnCopy(std::size_t slot) {
  // Asking for slot 2 of a one-slot list grows it to 3 and leaves slot 1 empty.
  if (materials_.size() <= slot) materials_.resize(slot + 1);
  if (hasOwnMaterial(slot)) return *materials_[slot].Get();
  const Material* source = materials_[slot].Get();
  if (!source) source = &DefaultMaterial();
  auto copy = std::make_shared<Material>(*source, source->name() + " (Instance)");
  // Must come before the move below, which empties copy.
  materials_[slot] = Ref<Material>(copy.get());
  own_.push_back(std::move(copy));
  return *materials_[slot].Get();
}

Material& MeshRenderer::material() {
  return OwnCopy(0);
}

std::vector<Material*> MeshRenderer::materials() {
  std::vector<Material*> out;
  const std::size_t n = std::max<std::size_t>(1, materials_.size());
  for (std::size_t i = 0; i < n; ++i) out.push_back(&OwnCopy(i));
  return out;
}

void MeshRenderer::allRenderers(const std::function<void(MeshRenderer&)>& fn) {
  EnabledRenderers().ForEach(fn);
}

void MeshRenderer::OnEnable() {
  EnabledRenderers().Add(*this);
}
void MeshRenderer::OnDisable() {
  EnabledRenderers().Remove(*this);
}

namespace {

// A checker pattern is what players know as a picture that failed to load: a shipped surface
// must not wear one.
void CheckCheckerTextures(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const MeshRenderer* r : ComponentsIn<MeshRenderer>(file)) {
    for (const Ref<Material>& slot : r->sharedMaterials()) {
      const Material* m = slot.Get();
      if (!m) continue;
      // A material with checkers in both maps gives two problems, and again for each renderer
      // using it.
      for (const Texture* t : {m->mainTexture.Get(), m->emissionMap.Get()})
        if (t && t->checker())
          problems.push_back(Where(file, *r) + ": material " + m->name() + " shows texture " +
                             t->name() + ", a checker pattern, which reads as a missing texture");
    }
  }
}
[[maybe_unused]] const bool kCheckAdded = (AddAssetCheck(&CheckCheckerTextures), true);

}  // namespace

}  // namespace sb
