#pragma once
// Components are the behaviour attached to game objects. The engine calls their hooks:
// Awake and OnEnable (when their object first becomes active, Awake once), Start (once, before
// the first Update), FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy, and the physics calls.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/object.h"

namespace sb {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Routine;
struct RoutineHandle;
class CloneMap;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // The type's name as scene files and dumps write it ("GameplayController").
  std::string_view TypeName() const;

  // Routines owned by this component: stopped when its object is deactivated or destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  virtual void OnParticleCollision(GameObject&) {}

  // A copy for Instantiate, made by ComponentOf from the copy constructor.
  virtual std::unique_ptr<Component> Clone() const = 0;

  // A small number for the component's own type, the same for every component of that type.
  std::size_t typeId() const {
    if (typeId_ == kNoTypeId) typeId_ = TypeIdOf(typeid(*this));
    return typeId_;
  }

  // Which per-frame hooks the type overrides, so the loop calls only those.
  enum UpdateHook : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
  virtual unsigned UpdateHooks() const { return kFixedUpdate | kUpdate | kLateUpdate; }

 protected:
  Component() = default;
  // Copies the designer state only; the copy belongs to no object until attached.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class GameObject;
  friend class Engine;
  friend class Lifecycle;
  friend class RoutineScheduler;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroying_ = false;
  int slots_[3] = {-1, -1, -1};  // positions in the engine's fixed, update and late lists
  int routineCount_ = 0;

  static constexpr std::size_t kNoTypeId = ~std::size_t{0};
  static std::size_t TypeIdOf(const std::type_info& type);
  mutable std::size_t typeId_ = kNoTypeId;
};

// The component as a T, or null. Whether a component type converts to T is found by one
// dynamic_cast per pair of types and then remembered: a failed dynamic_cast compares type names
// at every level of the class tree, and lookups by type run many times a frame.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
    return c;
  } else {
    enum : unsigned char { kUnknown, kYes, kNo };
    thread_local std::vector<unsigned char> known;  // by type id
    const std::size_t id = c->typeId();
    if (id >= known.size()) known.resize(id + 1, kUnknown);
    unsigned char& k = known[id];
    if (k == kUnknown) k = dynamic_cast<T*>(c) ? kYes : kNo;
    if (k == kNo) return nullptr;
    if constexpr (requires(Component * p) { static_cast<T*>(p); })
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);  // an interface beside Component, or a virtual base
  }
}

// Base for concrete components: supplies Clone from the copy constructor.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  // A hook that no class down to Derived overrides still names Component's member.
  unsigned UpdateHooks() const override {
    using Hook = void (Component::*)();
    unsigned hooks = 0;
    if constexpr (!std::is_same_v<decltype(&Derived::FixedUpdate), Hook>)
      hooks |= Component::kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&Derived::Update), Hook>) hooks |= Component::kUpdate;
    if constexpr (!std::is_same_v<decltype(&Derived::LateUpdate), Hook>)
      hooks |= Component::kLateUpdate;
    return hooks;
  }

 protected:
  using Base::Base;
};

// The readable name of a component type (namespaces stripped).
std::string_view TypeNameOf(const std::type_info& type);

}  // namespace sb
