#pragma once
// Types a text into a text element letter by letter on real time, with a sound per letter; the
// gameplay flow types the level objective with it while game time nearly stands still. One per
// scene, reached through Instance().
//
//   TypeText(text, target, timeLapse, soundFX)   starts a typing routine; the first letter is
//                                                written before it returns
//   BuildText(...)                               the routine: clear, then per letter sound at
//                                                pitch 1, append, wait timeLapse (real time)
//   typingCount()                                typing routines still running
//   SplitTypingUnits(text)                       what each step appends (below)
//
// A letter is one UTF-16 code unit, so a character outside the Basic Multilingual Plane takes
// two steps (and two sounds); it shows whole at the first of them. Calls do not stop each other:
// two routines on one element interleave their letters.

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/routine.h"
#include "platform/core/singleton.h"
#include "platform/ui/text.h"

namespace sb {

class TypeWriter final : public Singleton<TypeWriter> {
 public:
  TypeWriter() = default;
  TypeWriter(const TypeWriter& other) : Singleton(other) {}  // a copy types nothing yet

  void TypeText(Ref<Text> textComponent, std::string targetText, float timeLapse,
                Ref<AudioSource> soundFX);
  Routine BuildText(Ref<Text> textComponent, std::string targetText, float timeLapse,
                    Ref<AudioSource> soundFX);

  int typingCount() const;

 private:
  std::vector<RoutineHandle> typing_;
};

// The text each typing step appends, one entry per UTF-16 code unit of text: a character's UTF-8
// bytes, or nothing for the second half of a surrogate pair. A malformed byte is kept as it is,
// one step of its own.
std::vector<std::string> SplitTypingUnits(std::string_view text);

}  // namespace sb
