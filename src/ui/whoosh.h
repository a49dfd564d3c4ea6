#pragma once
// Where rectangle tweeners find their whoosh: the main menu's model first, then the gameplay
// model's. Those models belong to other modules, which install a lookup here for their own
// controller; a lookup returns the clip of the live controller's model, or none when there is
// no controller or its clip is unset.
//
//   WhooshOwner                       MainMenu, Gameplay: the order in which they are asked
//   SetWhooshLookup(owner, lookup)    install (or, with an empty function, remove) a lookup
//   FindWhooshClip()                  the first clip a lookup yields, or none

#include <functional>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

namespace sb {

enum class WhooshOwner { MainMenu, Gameplay };
using WhooshLookup = std::function<Ref<AudioClip>()>;

void SetWhooshLookup(WhooshOwner owner, WhooshLookup lookup);
Ref<AudioClip> FindWhooshClip();

}  // namespace sb
