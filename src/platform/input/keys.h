#pragma once
// The keys the game and scripts name: a fixed table. Names are case-sensitive ("Space",
// "LeftShift", "A", "Alpha1", "UpArrow").

#include <optional>
#include <string_view>
#include <vector>

namespace sb {

enum class Key {
  Space,
  Escape,
  Return,
  LeftShift,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Tab,
  Backspace,
  F3,
  F11,
  F12,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Count  // not a key: the size of the table
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

std::optional<Key> KeyFromName(std::string_view name);  // none for a name not in the table
std::string_view KeyName(Key key);
const std::vector<std::string_view>& AllKeyNames();  // in table order

}  // namespace sb
