#pragma once
// Every engine object (game objects and components) has an id with a generation.
// A Ref<T> keeps only that id: once the object is freed its slot's generation moves on,
// so the Ref reads as none instead of pointing at freed memory.
//
// The id table is process-wide and, like the rest of the engine, main-thread only.

#include <cstdint>
#include <type_traits>

namespace sb {

struct ObjectId {
  uint32_t index = 0;  // 0 is never used: a default id is none
  uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
};

class Object {
 public:
  virtual ~Object();
  ObjectId id() const { return id_; }

 protected:
  Object();
  // A copy is a new object with an id of its own.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }

 private:
  ObjectId id_;
};

namespace object_table {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// The table's storage; kept here so that a lookup inlines into hot loops (tweens).
extern Slot* slots;
extern uint32_t slotCount;

// The live object with this id, or null.
inline Object* Lookup(ObjectId id) {
  if (id.index == 0 || id.index >= slotCount) return nullptr;
  const Slot& slot = slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}
std::size_t LiveCount();  // objects allocated right now (for tests and leak checks)
}  // namespace object_table

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
  Ref(T& object) : id_(static_cast<const Object&>(object).id()) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.id()) {}

  // The object, or null once it has been destroyed.
  T* Get() const { return static_cast<T*>(object_table::Lookup(id_)); }
  bool Alive() const { return Get() != nullptr; }
  explicit operator bool() const { return Alive(); }
  ObjectId id() const { return id_; }
  void Reset() { id_ = {}; }

  // A Ref of another type to the same object when it is one, else none.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

 private:
  ObjectId id_;
};

}  // namespace sb
