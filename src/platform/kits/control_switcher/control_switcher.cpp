/*
 * Moves the player's input from one slot's target to another by flipping inputEnabled on the
 * controllers found there. The start slot and each key press both go through Select, which sets
 * every slot again instead of undoing the last choice. A call from outside therefore needs no
 * knowledge of what was selected before.
 */
#include "platform/kits/control_switcher/control_switcher.h"

#include "platform/core/game_object.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/rigidbody.h"

namespace sb {
namespace {

// With the flag off a jet only stops reading input: its FixedUpdate still flies it on, which is
// what holdWhenIdle is for.
void SetControlled(GameObject& target, bool on) {
  for (auto* c : target.GetComponents<ThirdPersonCharacter>()) c->inputEnabled = on;
  for (auto* c : target.GetComponents<VehicleController>()) c->inputEnabled = on;
  for (auto* c : target.GetComponents<JetFlightController>()) c->inputEnabled = on;
}

}  // namespace

void RecordFields<ControlSlot>::Describe(RecordBuilder<ControlSlot>& r) {
  r.Field("key", &ControlSlot::key)
      .Field("target", &ControlSlot::target)
      .Field("view", &ControlSlot::view)
      .Field("holdWhenIdle", &ControlSlot::holdWhenIdle);
}

SB_REGISTER(ControlSwitcher) {
  ControlSwitcher::Describe(t);
}

void ControlSwitcher::Describe(TypeBuilder<ControlSwitcher>& t) {
  t.Field("slots", &ControlSwitcher::slots, "the control schemes it switches between")
      .Field("current", &ControlSwitcher::current, "the slot selected at start, from 0")
      .Handler("Select", &ControlSwitcher::Select);
}

void ControlSwitcher::Start() {
  Select(current);
}

void ControlSwitcher::Update() {
  // With the keys of slots 0 and 2 pressed in one frame, both are selected in turn and slot 2
  // stays.
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].key.Down()) Select(static_cast<int>(i));
}

void ControlSwitcher::Select(int index) {
  // Also covers an empty list, and keeps slots[index] below in range.
  if (index < 0 || index >= static_cast<int>(slots.size())) return;
  current = index;
  // Views off first, so that only the selected one is ever active alongside another.
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (GameObject* view = slots[i].view.Get(); view && static_cast<int>(i) != index)
      view->SetActive(false);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const ControlSlot& slot = slots[i];
    const bool on = static_cast<int>(i) == index;
    if (GameObject* target = slot.target.Get()) {
      SetControlled(*target, on);
      if (slot.holdWhenIdle)
        if (auto* body = target->GetComponent<Rigidbody>()) body->isKinematic = !on;
    }
  }
  // Comes after the loop that switches views off, so a view shared with another slot ends up
  // active.
  if (GameObject* view = slots[index].view.Get()) view->SetActive(true);
}

}  // namespace sb
