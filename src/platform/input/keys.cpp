/*
 * Translates between keys and their names through one table, built on first use and indexed by the
 * enum's value. The lookups hand out views into that table, which stay valid because it is static
 * and const.
 */
#include "platform/input/keys.h"

#include <array>
#include <string>

namespace sb {
namespace {

const std::array<std::string, kKeyCount>& Names() {
  static const auto names = [] {
    std::array<std::string, kKeyCount> n;
    n[static_cast<int>(Key::Space)] = "Space";
    n[static_cast<int>(Key::Escape)] = "Escape";
    n[static_cast<int>(Key::Return)] = "Return";
    n[static_cast<int>(Key::LeftShift)] = "LeftShift";
    n[static_cast<int>(Key::UpArrow)] = "UpArrow";
    n[static_cast<int>(Key::DownArrow)] = "DownArrow";
    n[static_cast<int>(Key::LeftArrow)] = "LeftArrow";
    n[static_cast<int>(Key::RightArrow)] = "RightArrow";
    n[static_cast<int>(Key::Tab)] = "Tab";
    n[static_cast<int>(Key::Backspace)] = "Backspace";
    n[static_cast<int>(Key::F3)] = "F3";
    n[static_cast<int>(Key::F11)] = "F11";
    n[static_cast<int>(Key::F12)] = "F12";
    // Relies on A to Z, and below on Alpha0 to Alpha9, being consecutive in Key: i = 3 fills the
    // slot of Key::D with "D". A key added elsewhere in the enum needs its own line above.
    for (int i = 0; i < 26; ++i)
      n[static_cast<int>(Key::A) + i] = std::string(1, static_cast<char>('A' + i));
    for (int i = 0; i < 10; ++i) n[static_cast<int>(Key::Alpha0) + i] = "Alpha" + std::to_string(i);
    return n;
  }();
  return names;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  const auto& names = Names();
  for (int i = 0; i < kKeyCount; ++i)
    if (names[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  const int i = static_cast<int>(key);
  // Key::Count and values outside the table give "?".
  return i >= 0 && i < kKeyCount ? std::string_view(Names()[i]) : std::string_view("?");
}

const std::vector<std::string_view>& AllKeyNames() {
  static const auto all = [] {
    std::vector<std::string_view> v;
    // The reference matters: views of a loop copy would dangle.
    for (const std::string& n : Names()) v.push_back(n);
    return v;
  }();
  return all;
}

}  // namespace sb
