/*
 * Puts typed getters and setters on top of two virtual calls: getters pass the result of Read
 * through ReadAs, and setters wrap their argument in a PrefValue for Write.
 */
#include "platform/store/preference_store.h"

#include "platform/core/log.h"
#include "platform/store/memory_preference_store.h"

namespace sb {
namespace {

// Nothing is converted between kinds: GetInt on a key holding the float 2.0 gives the default, not
// 2.
template <class T>
T ReadAs(const std::optional<PrefValue>& value, T defaultValue) {
  if (!value) return defaultValue;
  const T* typed = std::get_if<T>(&*value);
  return typed ? *typed : defaultValue;
}

}  // namespace

std::string_view PrefKindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int:
      return "int";
    case PrefKind::Float:
      return "float";
    case PrefKind::String:
      return "string";
  }
  return "int";
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return ReadAs(Read(key), defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return ReadAs(Read(key), defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  // The default becomes a std::string so that T is a type the variant holds.
  return ReadAs(Read(key), std::string(defaultValue));
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  Write(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
  Write(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  // Copied because PrefValue owns its text.
  Write(key, std::string(value));
}

}  // namespace sb
