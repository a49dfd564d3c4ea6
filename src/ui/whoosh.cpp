#include "ui/whoosh.h"

#include <array>

namespace sb {
namespace {

// A function-local table: lookups are installed from other libraries' static initialisers.
std::array<WhooshLookup, 2>& Lookups() {
  static std::array<WhooshLookup, 2> lookups;
  return lookups;
}

}  // namespace

void SetWhooshLookup(WhooshOwner owner, WhooshLookup lookup) {
  Lookups()[static_cast<std::size_t>(owner)] = std::move(lookup);
}

Ref<AudioClip> FindWhooshClip() {
  for (const WhooshLookup& lookup : Lookups()) {
    if (!lookup) continue;
    if (Ref<AudioClip> clip = lookup(); clip.Alive()) return clip;
  }
  return {};
}

}  // namespace sb
