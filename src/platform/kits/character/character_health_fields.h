/*
 * Registers the health fields and handlers on the builder of any type T, so a subclass gets them
 * as its own.
 */
#pragma once
// Internal: the registry entries a CharacterHealth and its subclasses share.

#include "platform/data/field_codecs.h"
#include "platform/kits/character/character_health.h"

namespace sb {

template <class T>
void CharacterHealth::DescribeHealth(TypeBuilder<T>& t) {
  using ByAmount = void (CharacterHealth::*)(int);
  // TakeDamage is overloaded, so the cast to ByAmount picks the int version before it becomes a
  // member of T.
  t.template Field<int>("maxHealth", &T::maxHealth, "the most health it can have")
      .template Field<int>("health", &T::health, "health it starts with; 0 or less is dead")
      .Handler("TakeDamage", static_cast<void (T::*)(int)>(static_cast<ByAmount>(&T::TakeDamage)))
      .Handler("SetHealth", static_cast<void (T::*)(int)>(&T::SetHealth))
      .Handler("SetMaxHealth", static_cast<void (T::*)(int)>(&T::SetMaxHealth));
}

}  // namespace sb
