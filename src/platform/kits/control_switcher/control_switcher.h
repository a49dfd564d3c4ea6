#pragma once
// Hands control to one of several kits by key, for test levels and showcases: each slot names a
// key, the object a kit sits on and the object of its camera. Selecting a slot turns on the input
// of the kit on its target (ThirdPersonCharacter, VehicleController, JetFlightController) and
// activates its view; every other slot's input goes off and its view inactive. A slot with
// holdWhenIdle also holds its target still (kinematic body) while it isn't selected, so a jet
// waits in the air.
//
//   slots, current                    designer fields; current is the slot selected at start
//   Select(index)                     handler "Select" (int); out of range does nothing

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/kits/named_key.h"

namespace sb {

template <class T>
class TypeBuilder;

struct ControlSlot {
  NamedKey key{Key::Alpha1};
  Ref<GameObject> target;
  Ref<GameObject> view;
  bool holdWhenIdle = false;
};

template <>
struct RecordFields<ControlSlot> {
  static void Describe(RecordBuilder<ControlSlot>& r);
};

class ControlSwitcher final : public ComponentOf<ControlSwitcher> {
 public:
  std::vector<ControlSlot> slots;
  int current = 0;

  void Select(int index);

  void Start() override;
  void Update() override;

  static void Describe(TypeBuilder<ControlSwitcher>& t);
};

}  // namespace sb
