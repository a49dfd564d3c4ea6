/*
 * Drives the frame loop and owns the scenes, systems, routines and pending destroys. Step advances
 * time, runs queued Starts, then fixed steps, updates, routines, tweens, late updates, loads,
 * destroys and rendering, in that order. Components sit in three hook lists and remember their
 * slot in each, so removal needs no search. Destroy only queues an id for later in the frame,
 * while Instantiate builds a detached copy, remaps its references, places it and only then
 * activates it.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/core/lifecycle.h"
#include "platform/core/log.h"

namespace sb {
namespace {

// The innermost engine alive. Each engine restores the one it replaced, so nested engines must be
// destroyed in reverse order of creation.
Engine* current = nullptr;
constexpr double kTimeEpsilon = 1e-6;
constexpr int kMaxFixedStepsPerFrame = 10000;

std::unordered_map<std::type_index, RefRemapper>& remappers() {
  static auto* map = new std::unordered_map<std::type_index, RefRemapper>();
  return *map;
}

}  // namespace

void RegisterRefRemapper(const std::type_info& type, RefRemapper remapper) {
  // Keyed by exact dynamic type; registering a type again replaces its remapper.
  remappers()[std::type_index(type)] = remapper;
}

Engine::Engine() : scenes_(*this), previous_(current) {
  current = this;
}

Engine::~Engine() {
  // Scenes go first, while the systems their components talk to still exist.
  scenes_.UnloadAll();
  routines_.StopAll();
  systems_.clear();
  systemIndex_.clear();
  current = previous_;
}

Engine& Engine::Current() {
  assert(current && "no engine is running");
  return *current;
}

Engine* Engine::CurrentOrNull() {
  return current;
}

std::size_t Engine::updateListSize() const {
  return std::count_if(lists_[1].begin(), lists_[1].end(), [](Component* c) { return c; });
}

void Engine::AddToLists(Component& c) {
  const unsigned hooks = c.UpdateHooks();
  for (int i = 0; i < 3; ++i) {
    // A slot already set means the component is in that list, so adding it again can't make its
    // hook run twice a frame.
    if (!(hooks & (1u << i)) || c.slots_[i] >= 0) continue;
    c.slots_[i] = static_cast<int>(lists_[i].size());
    lists_[i].push_back(&c);
  }
}

void Engine::RemoveFromLists(Component& c) {
  for (int i = 0; i < 3; ++i) {
    if (c.slots_[i] < 0) continue;
    // Nulled, not erased: CallHook may be walking this list by index, and erasing would shift
    // entries and leave other components' slots wrong.
    lists_[i][c.slots_[i]] = nullptr;
    c.slots_[i] = -1;
    listDirty_[i] = true;
  }
}

void Engine::CallHook(int list) {
  // Components added during the pass wait for the next one; removed ones are nulled.
  auto& components = lists_[list];
  // The pass uses an index and a count taken up front because a hook may append to the list and
  // move its storage.
  const std::size_t count = components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components[i];
    if (!c) continue;
    switch (list) {
      case 0:
        c->FixedUpdate();
        break;
      case 1:
        c->Update();
        break;
      default:
        c->LateUpdate();
        break;
    }
  }
  // Gaps close only after the pass, and each survivor gets its new slot: in [A, null, C], C goes
  // from slot 2 to 1. Order is kept.
  if (listDirty_[list]) {
    std::size_t out = 0;
    for (Component* c : components) {
      if (!c) continue;
      c->slots_[list] = static_cast<int>(out);
      components[out++] = c;
    }
    components.resize(out);
    listDirty_[list] = false;
  }
}

void Engine::RunStarts() {
  // Components enabled by a Start get theirs in the same pass.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].Get();
    if (!c) continue;
    // Cleared even when Start is skipped below, so a component disabled before its Start can be
    // queued again later.
    c->startQueued_ = false;
    if (c->started_ || !c->enableCalled_ || c->destroying_) continue;
    c->started_ = true;
    const Ref<Component> ref(c);
    c->Start();
    // Start may destroy or disable its own component, hence the second look through the Ref before
    // it joins the update lists.
    if ((c = ref.Get()) && c->enableCalled_) AddToLists(*c);
  }
  startQueue_.clear();
}

void Engine::ForEachSystem(void (EngineSystem::*hook)(Engine&)) {
  // By index: a hook may add a system.
  for (std::size_t i = 0; i < systems_.size(); ++i) (systems_[i].get()->*hook)(*this);
}

void Engine::Step(double realSeconds) {
  if (realSeconds < 0) realSeconds = 0;
  // 1. Time.
  time_.frameCount_ += 1;
  time_.unscaledDeltaTime_ = static_cast<float>(realSeconds);
  time_.unscaledTime_ += realSeconds;
  // The frame is capped before scaling, so timeScale_ multiplies at most maximumDeltaTime_.
  // Unscaled time above takes the full value.
  const double scaled =
      std::min(realSeconds, static_cast<double>(time_.maximumDeltaTime_)) * time_.timeScale_;
  time_.deltaTime_ = static_cast<float>(scaled);
  time_.time_ += scaled;

  // 2. Start.
  RunStarts();

  // 3. Fixed steps, counted in game seconds.
  fixedAccumulator_ += scaled;
  const double step = time_.fixedDeltaTime_;
  int steps = 0;
  // With a step of 0.02 and 0.05 s accumulated, two steps run and 0.01 s carries over. The small
  // tolerance lets a step run when rounding leaves the sum just short, and max keeps the remainder
  // from going below zero.
  while (fixedAccumulator_ >= step - step * kTimeEpsilon && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - step);
    ++steps;
    time_.inFixedStep_ = true;
    CallHook(0);
    ForEachSystem(&EngineSystem::FixedStep);
    routines_.ResumeFixed(time_);
    time_.inFixedStep_ = false;
    // Components that a fixed step enabled get their Start before the next step or Update.
    RunStarts();
  }
  // At the cap the backlog is dropped; otherwise a long frame would keep the following ones busy
  // catching up.
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0.0;
  fixedSteps_ += steps;

  // 4. Input, Update.
  ForEachSystem(&EngineSystem::SampleInput);
  CallHook(1);

  // 5. Routines. 6. Tweens and delayed calls.
  routines_.ResumeFrame(time_);
  ForEachSystem(&EngineSystem::AdvanceTweens);

  // 7. LateUpdate, scene loads, destroys.
  CallHook(2);
  scenes_.ProcessLoads();
  ProcessDestroys();
  ForEachSystem(&EngineSystem::EndOfFrame);

  // 8. Render.
  ForEachSystem(&EngineSystem::Render);
}

void Engine::RunFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

void Engine::RunFor(double realSeconds, double frameSeconds) {
  // The tolerance prevents an extra frame when sums fall just short of the end, as ten times 0.1
  // may for 1.0. frameSeconds must be positive, or time doesn't advance and the loop doesn't end.
  const double end = time_.unscaledTime_ + realSeconds - kTimeEpsilon;
  while (time_.unscaledTime_ < end) Step(frameSeconds);
}

void Engine::Destroy(GameObject& object, float delay) {
  // The id is stored, not a pointer, since the object may be gone by then. The delay counts in
  // scaled game time, and a negative one counts as zero.
  destroys_.push_back({object.id(), time_.time_ + std::max(0.0f, delay)});
}

void Engine::Destroy(Component& component, float delay) {
  // The component must be attached, because its object is dereferenced here.
  if (&component == &component.gameObject().transform()) {
    Log::Error("a transform can't be destroyed; destroy its game object instead");
    return;
  }
  destroys_.push_back({component.id(), time_.time_ + std::max(0.0f, delay)});
}

void Engine::DestroyImmediate(GameObject& object) {
  // Runs while the object is still linked to its parent or scene, before ownership is taken.
  Lifecycle::Destroying(object);
  std::unique_ptr<GameObject> owned;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == &object) {
        // Moved out before erasing, so the object's destructor runs after the list is whole again.
        owned = std::move(*it);
        list.erase(it);
        return;
      }
  };
  if (object.parent_)
    take(object.parent_->children_);
  else if (object.scene_)
    take(object.scene_->roots_);
  // owned is freed here; an object in no list was never attached and is owned elsewhere.
}

void Engine::ProcessDestroys() {
  if (destroys_.empty()) return;
  std::vector<PendingDestroy> due;
  // Entries not yet due move to the front and due ones to the back, both in request order. The due
  // ones are then taken out, because hooks run below may queue further destroys.
  auto split = std::stable_partition(
      destroys_.begin(), destroys_.end(),
      [&](const PendingDestroy& d) { return d.due > time_.time_ + kTimeEpsilon; });
  due.assign(split, destroys_.end());
  destroys_.erase(split, destroys_.end());
  for (const PendingDestroy& d : due) {
    Object* o = object_table::Lookup(d.id);
    // Already gone, for example queued twice or freed together with its parent.
    if (!o) continue;
    if (auto* object = dynamic_cast<GameObject*>(o)) {
      DestroyImmediate(*object);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
      GameObject& owner = c->gameObject();
      Lifecycle::DestroyingComponent(*c);
      auto& list = owner.components_;
      // The component is looked up by address after its hooks have run, so no earlier position in
      // the list is relied on.
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                 list.end());
    }
  }
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject& Engine::Instantiate(const GameObject& original, const Vec3& position,
                                const Quat& rotation, Transform* parent) {
  return InstantiateImpl(original, parent, &position, &rotation);
}

GameObject& Engine::InstantiateImpl(const GameObject& original, Transform* parent,
                                    const Vec3* position, const Quat* rotation) {
  CloneMap map;
  std::vector<Component*> copies;
  std::unique_ptr<GameObject> copy = CloneTree(original, map, copies);
  copy->name_ += "(Clone)";
  // A second pass, once the whole tree is copied: a component may refer to an object cloned after
  // it, which the map would not have held earlier.
  for (Component* c : copies) {
    auto it = remappers().find(std::type_index(typeid(*c)));
    if (it != remappers().end()) it->second(*c, map);
  }
  GameObject& ref = *copy;
  // A parent decides the scene; without one the copy becomes a root of the active scene.
  Scene& scene = parent ? *parent->gameObject().scene_ : scenes_.GetActiveScene();
  ref.MoveToScene(&scene);
  if (parent) {
    ref.parent_ = &parent->gameObject();
    parent->gameObject().children_.push_back(std::move(copy));
    // The parent link was set directly, so the transform has to be told that its world pose is out
    // of date.
    ref.transform().MarkStale();
  } else {
    scene.roots_.push_back(std::move(copy));
  }
  // Placed before its hooks run, so that Awake already sees the final pose.
  if (position) ref.transform().SetPositionAndRotation(*position, *rotation);
  // Last, because hooks may look at the scene, parent and references. Under an inactive parent
  // nothing is activated now.
  if (Lifecycle::IsLive(ref) && ref.activeInHierarchy()) Lifecycle::Activated(ref);
  return ref;
}

std::unique_ptr<GameObject> Engine::CloneTree(const GameObject& original, CloneMap& map,
                                              std::vector<Component*>& copies) {
  // Built detached (no scene), so no hook runs until the copy is placed.
  auto copy = std::unique_ptr<GameObject>(new GameObject(original.name(), nullptr));
  copy->SetTag(original.tag());
  copy->SetLayer(original.layer());
  copy->SetActive(original.activeSelf());
  const Transform& ot = original.transform();
  Transform& ct = copy->transform();
  ct.SetLocalPosition(ot.localPosition());
  ct.SetLocalRotation(ot.localRotation());
  ct.SetLocalScale(ot.localScale());
  // Both the object and its transform are mapped from old id to copy, so references to either can
  // be redirected into the new tree.
  map.Add(original.id(), copy.get());
  map.Add(ot.id(), &ct);
  // Starts at 1 because the transform holds index 0; the new object already has its own, filled in
  // above.
  for (std::size_t i = 1; i < original.components().size(); ++i) {
    const Component& oc = *original.components()[i];
    std::unique_ptr<Component> cc = oc.Clone();
    map.Add(oc.id(), cc.get());
    copies.push_back(cc.get());
    copy->AddComponent(std::move(cc));
  }
  for (const auto& child : original.children()) {
    // Children share the map and the copies list, so references across levels of the tree are
    // remapped in one go by InstantiateImpl.
    auto childCopy = CloneTree(*child, map, copies);
    childCopy->parent_ = copy.get();
    copy->children_.push_back(std::move(childCopy));
  }
  return copy;
}

}  // namespace sb
