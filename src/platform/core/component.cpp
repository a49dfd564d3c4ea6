/*
 * Connects a component to its object, the lifecycle hooks and the current engine's routine
 * scheduler. Enabling changes a flag first and calls hooks only when the object is live and
 * active. Type ids and readable names come from process-wide tables, each filled on first request
 * under its own lock.
 */
#include "platform/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/lifecycle.h"
#include "platform/core/log.h"

namespace sb {

Component::~Component() = default;

Transform& Component::transform() const {
  return gameObject_->transform();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so a component on an inactive object keeps its new setting though
  // no hook runs now.
  if (!gameObject_ || !Lifecycle::IsLive(*gameObject_) || !gameObject_->activeInHierarchy()) return;
  if (enabled)
    Lifecycle::EnableComponent(*this);
  else
    Lifecycle::DisableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Error(std::string("Coroutine couldn't be started because the game object '") +
               (gameObject_ ? gameObject_->name() : std::string("?")) + "' is inactive!");
    return {};
  }
  Engine& engine = Engine::Current();
  return engine.routines().Start(this, std::move(routine), engine.time());
}

void Component::StopCoroutine(RoutineHandle handle) {
  Engine::Current().routines().Stop(handle);
}

void Component::StopAllCoroutines() {
  // The count spares a component without routines the need for a running engine.
  if (routineCount_ > 0) Engine::Current().routines().StopAllOwnedBy(*this);
}

std::size_t Component::TypeIdOf(const std::type_info& type) {
  static std::mutex mutex;
  static auto* ids = new std::unordered_map<std::type_index, std::size_t>();
  std::lock_guard lock(mutex);
  // The id is the table's size before insertion, so ids run 0, 1, 2 without gaps and can index the
  // vectors in ComponentAs.
  return ids->try_emplace(type, ids->size()).first->second;
}

std::string_view Component::TypeName() const {
  return TypeNameOf(typeid(*this));
}

std::string_view TypeNameOf(const std::type_info& type) {
  static std::mutex mutex;
  static auto* names = new std::unordered_map<std::type_index, std::string>();
  std::lock_guard lock(mutex);
  auto it = names->find(type);
  // The returned view stays valid: entries are not erased, and an unordered_map doesn't move its
  // elements when it grows.
  if (it != names->end()) return it->second;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Keep only the last name: "sb::ui::Button" -> "Button"; templates keep their arguments.
  const auto angle = name.find('<');
  // The search starts at the first '<', so a "::" inside the arguments is not taken for the cut:
  // "sb::Box<sb::Item>" becomes "Box<sb::Item>".
  const auto cut = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (cut != std::string::npos) name = name.substr(cut + 2);
  return names->emplace(type, std::move(name)).first->second;
}

}  // namespace sb
