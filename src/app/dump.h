#pragma once
// What `dump` prints, without the time prefix:
//   object PATH active=0|1 activeInHierarchy=0|1 tag=TAG layer=N
//   component PATH TYPE k=v ...   (one per component: the transform's world position and euler,
//                                  a registered type's own state, or each registered field)
//   pref KEY int|float|string VALUE   (sorted by key; a key that needs it is quoted)
//   time timeScale=V fixedDeltaTime=V time=V unscaledTime=V frameCount=N
//   cursor lock=None|Locked|Confined shown=0|1   (locked: the mouse turns the camera)
//   focus PATH|none                  the widget the menu keys would press (ui_navigator.h)

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/store/preference_store.h"

namespace sb {

std::vector<std::string> DumpObjectLines(const GameObject& object);
std::string DumpComponentLine(const Component& component);
std::vector<std::string> DumpPrefLines(const PreferenceStore& store);
std::string DumpTimeLine(const Time& time);
std::string DumpCursorLine();

// A pref key as a script word: plain when it can be, else in double quotes.
std::string FormatPrefKey(std::string_view key);

}  // namespace sb
