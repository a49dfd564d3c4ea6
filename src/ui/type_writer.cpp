/*
 * Types text into an element bit by bit in real time, with one routine for each TypeText call.
 * TypeText drops the handles of finished routines and starts BuildText, which clears the element,
 * splits the text with SplitTypingUnits and appends one unit before each wait. A new call doesn't
 * stop an earlier one, so two on the same element both append to it.
 */
#include "ui/type_writer.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"

namespace sb {
namespace {

std::string DumpTypeWriter(const TypeWriter& w) {
  return "typing=" + std::to_string(w.typingCount());
}

// False past the end of the text, so a character cut off there counts as malformed instead of
// being read beyond the end.
bool IsContinuation(std::string_view text, std::size_t at, unsigned char low = 0x80,
                    unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  const auto b = static_cast<unsigned char>(text[at]);
  return b >= low && b <= high;
}

// Bytes of the well-formed UTF-8 character at `at`, or 0 when it is malformed.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return IsContinuation(text, at + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // No overlong forms, no encoded surrogates.
    const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : 0xBF;
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    // After 0xF4 the second byte stops at 0x8F, since F4 8F BF BF is U+10FFFF, the last code
    // point; F4 90 80 80 gives 0.
    const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) &&
                   IsContinuation(text, at + 3)
               ? 4
               : 0;
  }
  return 0;
}

}  // namespace

SB_REGISTER(TypeWriter) {
  t.DumpState(&DumpTypeWriter);
}

// Each unit is one step of typing. The letter "a" followed by U+1F600 gives three: "a", the
// four-byte character and an empty one, matching its two UTF-16 code units. A malformed byte
// becomes a unit of its own, so the units joined together give back the input.
std::vector<std::string> SplitTypingUnits(std::string_view text) {
  std::vector<std::string> units;
  units.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    if (length == 0) {
      units.emplace_back(text.substr(at, 1));
      ++at;
      continue;
    }
    units.emplace_back(text.substr(at, length));
    if (length == 4) units.emplace_back();  // a surrogate pair: two code units
    at += length;
  }
  return units;
}

void TypeWriter::TypeText(Ref<Text> textComponent, std::string targetText, float timeLapse,
                          Ref<AudioSource> soundFX) {
  if (!textComponent) {
    Log::Warning("TypeText has no text element to type into");
    return;
  }
  std::erase_if(typing_,
                [](RoutineHandle h) { return !Engine::Current().routines().IsRunning(h); });
  const RoutineHandle handle =
      StartCoroutine(BuildText(textComponent, std::move(targetText), timeLapse, soundFX));
  if (handle && Engine::Current().routines().IsRunning(handle)) typing_.push_back(handle);
}

// The parameters are taken by value because the routine goes on after TypeText has returned, when
// references to its arguments would dangle.
Routine TypeWriter::BuildText(Ref<Text> textComponent, std::string targetText, float timeLapse,
                              Ref<AudioSource> soundFX) {
  Text* text = textComponent.Get();
  if (!text) co_return;
  text->text.clear();
  const std::vector<std::string> units = SplitTypingUnits(targetText);
  for (const std::string& unit : units) {
    text = textComponent.Get();
    if (!text) co_return;  // the element is gone: nothing is left to type into
    // The source is the caller's; without one the letters still come, silently.
    if (AudioSource* sound = soundFX.Get()) {
      sound->SetPitch(1.0f);
      sound->Play();
    }
    // Appended to what the element holds now, so that anything written meanwhile stays in front.
    text->text += unit;
    co_await WaitForSecondsRealtime{timeLapse};
  }
}

// Asks the scheduler about each handle, since typing_ is pruned only in TypeText and may still
// hold finished routines.
int TypeWriter::typingCount() const {
  const RoutineScheduler& routines = Engine::Current().routines();
  return static_cast<int>(std::count_if(typing_.begin(), typing_.end(),
                                        [&](RoutineHandle h) { return routines.IsRunning(h); }));
}

}  // namespace sb
