/*
 * Implements the object tree: each object owns its components and children, and holds plain
 * pointers to its parent and scene. Activation depends on the whole chain of parents, so changes
 * compare the state before and after and hand real transitions to Lifecycle. Tag and scene changes
 * also keep the scene's tag records in step.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"
#include "platform/core/lifecycle.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace sb {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  transform_ = t.get();
  // The transform always goes in first; cloning relies on finding it at index 0.
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, so that no child outlives the parent it points at.
  children_.clear();
  components_.clear();
  if (scene_) scene_->Untag(*this);
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  // Untag must come before the assignment, while the object still carries the tag it was recorded
  // under.
  if (scene_) scene_->Untag(*this);
  tag_ = std::move(tag);
  if (scene_) scene_->Tag(*this);
}

void GameObject::MoveToScene(Scene* scene) {
  if (scene_ != scene) {
    if (scene_) scene_->Untag(*this);
    scene_ = scene;
    if (scene_) scene_->Tag(*this);
  }
  for (auto& child : children_) child->MoveToScene(scene);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31");
    return;
  }
  // Only real changes are counted; setting the same layer again leaves the counter alone.
  if (layer_ != layer) ++layerChanges_;
  layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Taken before the flag changes. Under an inactive parent it is false both before and after, so
  // no hooks run.
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  ActivationChanged(was);
}

void GameObject::ActivationChanged(bool wasActiveInHierarchy) {
  const bool now = activeInHierarchy();
  if (now == wasActiveInHierarchy || !Lifecycle::IsLive(*this)) return;
  if (now)
    Lifecycle::Activated(*this);
  else
    Lifecycle::Deactivated(*this);
}

std::string GameObject::Path() const {
  std::string path = "/" + name_;
  // Built from the leaf upwards: Button under Panel under Menu gives "/Menu/Panel/Button".
  for (const GameObject* o = parent_; o; o = o->parent_) path = "/" + o->name_ + path;
  return path;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  if (Lifecycle::IsLive(*this) && activeInHierarchy()) {
    // Awake may destroy the component or deactivate the object, so both are checked again before
    // it is enabled.
    const Ref<Component> ref(&c);
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
    }
    if (ref.Alive() && c.enabled_ && activeInHierarchy()) Lifecycle::EnableComponent(c);
  }
  return c;
}

bool GameObject::VisitDepthFirst(bool includeInactive,
                                 const std::function<bool(const GameObject&)>& visit) const {
  // A skipped branch returns true so that its siblings are still visited; false from visit ends
  // the whole walk.
  if (!includeInactive && !activeSelf_) return true;
  if (!visit(*this)) return false;
  for (const auto& child : children_)
    if (!child->VisitDepthFirst(includeInactive, visit)) return false;
  return true;
}

}  // namespace sb
