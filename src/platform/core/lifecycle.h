#pragma once
// Internal: the activation and destruction rules shared by objects, scenes and the engine.

#include "platform/core/game_object.h"

namespace sb {

class Engine;

class Lifecycle {
 public:
  // The object has just become active in a live scene: Awake and OnEnable down its tree.
  static void Activated(GameObject& object);
  // The object has just become inactive: OnDisable down its tree, its routines stopped.
  static void Deactivated(GameObject& object);
  static void EnableComponent(Component& c);
  static void DisableComponent(Component& c);
  // OnDisable (if it was enabled), OnDestroy (if it woke), then the tree is freed by the caller.
  static void Destroying(GameObject& object);
  static void DestroyingComponent(Component& c);
  static bool IsLive(const GameObject& object);
};

}  // namespace sb
