#pragma once
// The components of one type that are enabled on active objects of live scenes, in the order
// they were enabled; kept by their OnEnable and OnDisable so that the renderer never walks the
// scenes. Adding and removing cost the same however long the list is (a level unloads
// thousands at once). Main thread only, like the rest of the engine; fn must not enable or
// disable components of the type.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

namespace sb {

template <class T>
class EnabledList {
 public:
  void Add(T& item) {
    positions_[item.id().index] = items_.size();
    items_.push_back(Ref<T>(item));
  }
  void Remove(T& item) {
    const auto it = positions_.find(item.id().index);
    if (it == positions_.end()) return;
    if (items_[it->second] == Ref<T>(item)) items_[it->second].Reset();
    positions_.erase(it);
    // Without a renderer nobody calls ForEach: close the gaps here once they are the most of
    // the list, so that a long run without a window doesn't grow it level after level.
    if (items_.size() >= kMinCompacted && items_.size() > 2 * positions_.size()) ForEach([](T&) {});
  }
  // Live entries, in order; gaps left by removals (and by components that went without
  // OnDisable) close up here.
  template <class Fn>
  void ForEach(Fn&& fn) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      T* t = items_[i].Get();
      if (!t) continue;
      if (kept != i) {
        items_[kept] = items_[i];
        positions_[t->id().index] = kept;
      }
      ++kept;
      fn(*t);
    }
    items_.resize(kept);
  }
  std::size_t slots() const { return items_.size(); }  // live entries and gaps not yet closed

 private:
  static constexpr std::size_t kMinCompacted = 64;
  std::vector<Ref<T>> items_;
  std::unordered_map<uint32_t, std::size_t> positions_;  // by object slot
};

}  // namespace sb
