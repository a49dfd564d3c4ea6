/*
 * Keeps the slot table behind ObjectId. Constructing an object takes a slot, the most recently
 * freed one first, and destroying it returns the slot with a new generation, so that older ids no
 * longer match in Lookup.
 */
#include "platform/core/object.h"

#include <vector>

namespace sb {
namespace object_table {
Slot* slots = nullptr;
uint32_t slotCount = 0;
}  // namespace object_table

namespace {

using object_table::Slot;

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
  std::vector<uint32_t> free;
  std::size_t live = 0;
};

Table& table() {
  static Table* t = new Table();  // never destroyed: objects may outlive static teardown
  return *t;
}

ObjectId Register(Object* object) {
  Table& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
    // Growing the vector can move its storage, so the pointer that Lookup reads must be refreshed.
    object_table::slots = t.slots.data();
    object_table::slotCount = static_cast<uint32_t>(t.slots.size());
  }
  t.slots[index].object = object;
  ++t.live;
  return ObjectId{index, t.slots[index].generation};
}

void Unregister(ObjectId id) {
  Table& t = table();
  Slot& slot = t.slots[id.index];
  slot.object = nullptr;
  // Once id {5, 1} is freed, slot 5 next gives out {5, 2}.
  ++slot.generation;
  // On wraparound, skips 0, the generation of a default id.
  if (slot.generation == 0) slot.generation = 1;
  t.free.push_back(id.index);
  --t.live;
}

}  // namespace

Object::Object() : id_(Register(this)) {}
Object::Object(const Object&) : id_(Register(this)) {}
Object::~Object() {
  Unregister(id_);
}

std::size_t object_table::LiveCount() {
  return table().live;
}

}  // namespace sb
