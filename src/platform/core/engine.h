#pragma once
// The engine: the frame loop, its clock, the scenes, the routines and the installed systems.
//
// One engine is current per process (like a graphics context): components reach it through
// Engine::Current(). Tests make their own engine and it becomes current while it lives.
//
// Each frame: time advances; pending Start calls; fixed steps (FixedUpdate, systems' fixed
// step, routines waiting for it); input; Update; routines; tweens; LateUpdate; scene loads;
// end-of-frame destroys; render.

#include <algorithm>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace sb {

class Engine;
class CloneMap;

// A part of the engine that the frame loop calls at fixed points (physics, input, tweens,
// rendering). Every hook is optional.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void FixedStep(Engine&) {}      // once per fixed step, after FixedUpdate
  virtual void SampleInput(Engine&) {}    // before Update
  virtual void AdvanceTweens(Engine&) {}  // after routines
  virtual void EndOfFrame(Engine&) {}     // after LateUpdate and scene loads
  virtual void Render(Engine&) {}
  virtual void SceneLoaded(Engine&, Scene&) {}
  virtual void SceneUnloading(Engine&, Scene&) {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();  // the live engine; there must be one
  static Engine* CurrentOrNull();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  SceneManager& scenes() { return scenes_; }
  RoutineScheduler& routines() { return routines_; }

  // How far the game's time has gone past the last fixed step, in fixed steps (0..1): where a
  // frame stands between the last step and the next, for drawing.
  float fixedStepFraction() const {
    const double step = time_.fixedDeltaTime();
    return step > 0.0 ? static_cast<float>(std::clamp(fixedAccumulator_ / step, 0.0, 1.0)) : 1.0f;
  }

  // One frame of the loop; realSeconds is the real time since the last frame.
  void Step(double realSeconds);
  void RunFrames(int frames, double frameSeconds);
  // Frames of frameSeconds until at least realSeconds have passed.
  void RunFor(double realSeconds, double frameSeconds);

  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    systemIndex_[std::type_index(typeid(T))] = system.get();
    systems_.push_back(std::move(system));
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }

  // Destroys at the end of the frame, after delay seconds of game time.
  void Destroy(GameObject& object, float delay = 0.0f);
  void Destroy(Component& component, float delay = 0.0f);
  // Destroys now, with OnDisable and OnDestroy; only outside of the object's own hooks.
  void DestroyImmediate(GameObject& object);

  // A copy of a live object or template, placed in the active scene (or under parent).
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);

  // Components the loop calls each frame (Update), for tests and benchmarks.
  std::size_t updateListSize() const;

 private:
  friend class Lifecycle;
  friend class Component;
  friend class SceneManager;

  struct PendingDestroy {
    ObjectId id;
    double due;
  };
  void ProcessDestroys();
  void ForEachSystem(void (EngineSystem::*hook)(Engine&));
  void CallHook(int list);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void RunStarts();
  GameObject& InstantiateImpl(const GameObject& original, Transform* parent, const Vec3* position,
                              const Quat* rotation);
  static std::unique_ptr<GameObject> CloneTree(const GameObject& original, CloneMap& map,
                                               std::vector<Component*>& copies);

  Time time_;
  SceneManager scenes_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemIndex_;

  // Started, enabled, active components with a FixedUpdate, Update or LateUpdate of their own;
  // null where one was removed during a pass, compacted after it.
  std::vector<Component*> lists_[3];
  bool listDirty_[3] = {false, false, false};
  std::vector<Ref<Component>> startQueue_;
  std::vector<PendingDestroy> destroys_;
  double fixedAccumulator_ = 0.0;
  int fixedSteps_ = 0;
  Engine* previous_ = nullptr;
};

// Shorthands for game code.
inline Time& GameTime() {
  return Engine::Current().time();
}
inline SceneManager& Scenes() {
  return Engine::Current().scenes();
}

// Mapping from originals to their copies during Instantiate, for references between them.
class CloneMap {
 public:
  Object* Find(ObjectId original) const {
    auto it = map_.find(original.index);
    return it != map_.end() && it->second.first == original.generation ? it->second.second
                                                                       : nullptr;
  }
  void Add(ObjectId original, Object* copy) { map_[original.index] = {original.generation, copy}; }
  // A reference into the copied hierarchy now points at the copy; others stay.
  template <class T>
  void Remap(Ref<T>& ref) const {
    if (Object* copy = Find(ref.id())) ref = Ref<T>(static_cast<T*>(copy));
  }

 private:
  std::unordered_map<uint32_t, std::pair<uint32_t, Object*>> map_;
};

// Data layers register how to remap a component type's references after a copy.
using RefRemapper = void (*)(Component& copy, const CloneMap& map);
void RegisterRefRemapper(const std::type_info& type, RefRemapper remapper);

}  // namespace sb
