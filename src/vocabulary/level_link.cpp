/*
 * Holds one process-wide lookup, null until set; a later SetLookup replaces it.
 */
#include "vocabulary/level_link.h"

namespace sb {
namespace {
LevelLink::Lookup lookup = nullptr;
}  // namespace

LevelLink* LevelLink::Current() {
  return lookup ? lookup() : nullptr;
}

void LevelLink::SetLookup(Lookup f) {
  lookup = f;
}

}  // namespace sb
