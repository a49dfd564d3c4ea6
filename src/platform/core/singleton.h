#pragma once
// The one documented way for game code to reach a scene-wide component: Instance() finds the
// live one of type T in the loaded scenes and caches it with its generation check. It never
// creates one; while none exists it returns null and searches again on every call.

#include <mutex>

#include "platform/core/asset.h"
#include "platform/core/engine.h"

namespace sb {

template <class T>
class Singleton : public ComponentOf<T> {
 public:
  static T* Instance() {
    std::lock_guard lock(m_Lock);
    if (!m_Instance.Alive()) {
      Engine* engine = Engine::CurrentOrNull();
      m_Instance = Ref<T>(engine ? engine->scenes().FindObjectOfType<T>() : nullptr);
    }
    return m_Instance.Get();
  }

 protected:
  static inline std::mutex m_Lock;
  static inline Ref<T> m_Instance;
};

// The same for data assets (objects that belong to no scene).
template <class T>
class SingletonAsset : public Asset {
 public:
  static T* Instance() {
    std::lock_guard lock(m_Lock);
    if (!m_Instance.Alive()) m_Instance = Ref<T>(Assets::FindFirst<T>());
    return m_Instance.Get();
  }

 protected:
  using Asset::Asset;
  static inline std::mutex m_Lock;
  static inline Ref<T> m_Instance;
};

}  // namespace sb
