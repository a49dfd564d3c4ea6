/*
 * Turns activation and destruction of an object tree into Awake, OnEnable, OnDisable and OnDestroy
 * calls on its components. Activated and Deactivated handle an object before its children and
 * leave the switching to EnableComponent and DisableComponent; Destroying first deactivates a
 * live, active tree, then tears down children before the object's own components. Flags on the
 * component record which hooks have run, so a repeated or re-entrant call does not run them twice.
 */
#include "platform/core/lifecycle.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace sb {
namespace {

// Hooks may add, remove or deactivate things: walk snapshots and re-check as we go.
std::vector<Ref<GameObject>> ChildrenOf(const GameObject& object) {
  std::vector<Ref<GameObject>> out;
  out.reserve(object.children().size());
  for (const auto& c : object.children()) out.emplace_back(c.get());
  return out;
}

std::vector<Ref<Component>> ComponentsOf(const GameObject& object) {
  std::vector<Ref<Component>> out;
  out.reserve(object.components().size());
  for (std::size_t i = 1; i < object.components().size(); ++i)  // 0 is the transform
    out.emplace_back(object.components()[i].get());
  return out;
}

}  // namespace

bool Lifecycle::IsLive(const GameObject& object) {
  return object.scene_ && object.scene_->live_ && !object.destroying_;
}

void Lifecycle::Activated(GameObject& object) {
  const Ref<GameObject> self(&object);
  for (const Ref<Component>& ref : ComponentsOf(object)) {
    Component* c = ref.Get();
    // An earlier hook may have freed this object, so self is tested before the object reference is
    // used.
    if (!c || c->destroying_ || !self.Alive() || !object.activeInHierarchy()) continue;
    // The flag is set before the hook, so Awake runs once even if it switches its own object off
    // and on.
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    c = ref.Get();
    if (c && c->enabled_ && object.activeInHierarchy()) EnableComponent(*c);
  }
  for (const Ref<GameObject>& child : ChildrenOf(object)) {
    GameObject* o = child.Get();
    if (o && o->activeInHierarchy()) Activated(*o);
  }
}

void Lifecycle::Deactivated(GameObject& object) {
  Engine& engine = Engine::Current();
  for (const Ref<Component>& ref : ComponentsOf(object)) {
    Component* c = ref.Get();
    if (!c) continue;
    // Outside the enableCalled_ test, because a disabled component can still own running routines.
    if (c->routineCount_ > 0) engine.routines().StopAllOwnedBy(*c);
    if (c->enableCalled_) DisableComponent(*c);
  }
  for (const Ref<GameObject>& child : ChildrenOf(object)) {
    GameObject* o = child.Get();
    // Tests activeSelf because the parent may already be inactive, which makes activeInHierarchy
    // false for every child. A child that was itself off had no hooks to undo.
    if (o && o->activeSelf()) Deactivated(*o);
  }
}

void Lifecycle::EnableComponent(Component& c) {
  if (c.enableCalled_ || c.destroying_) return;
  c.enableCalled_ = true;
  Engine& engine = Engine::Current();
  if (c.started_) {
    engine.AddToLists(c);
  } else if (!c.startQueued_) {
    // Keeps a component that is disabled and enabled again before its start from being queued
    // twice.
    c.startQueued_ = true;
    engine.startQueue_.emplace_back(&c);
  }
  c.OnEnable();
}

void Lifecycle::DisableComponent(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  Engine::Current().RemoveFromLists(c);
  c.OnDisable();
}

void Lifecycle::DestroyingComponent(Component& c) {
  if (c.destroying_) return;
  Engine& engine = Engine::Current();
  if (c.routineCount_ > 0) engine.routines().StopAllOwnedBy(c);
  if (c.enableCalled_) DisableComponent(c);
  // From here EnableComponent refuses this component. The removal that follows also covers an
  // OnDisable that enabled it again.
  c.destroying_ = true;
  engine.RemoveFromLists(c);
  if (c.awoken_) c.OnDestroy();
  if (c.routineCount_ > 0) engine.routines().StopAllOwnedBy(c);  // OnDestroy may start one
}

void Lifecycle::Destroying(GameObject& object) {
  if (object.destroying_) return;
  const bool live = object.scene_ && object.scene_->live_;
  if (live && object.activeInHierarchy()) Deactivated(object);
  object.destroying_ = true;
  for (const Ref<GameObject>& child : ChildrenOf(object))
    if (GameObject* o = child.Get()) Destroying(*o);
  for (const Ref<Component>& ref : ComponentsOf(object))
    if (Component* c = ref.Get()) DestroyingComponent(*c);
}

}  // namespace sb
