#pragma once
// A key chosen by its name in scene files ("runKey": "LeftShift"), so designers can rebind the
// kits' keys; an unknown name is a load error that lists the file and field. Reads go through
// the named input (Input::GetKey and friends).

#include <string>

#include "platform/data/field_codecs.h"
#include "platform/input/input.h"

namespace sb {

struct NamedKey {
  Key key = Key::Space;

  bool Held() const { return Input::GetKey(key); }
  bool Down() const { return Input::GetKeyDown(key); }
  bool Up() const { return Input::GetKeyUp(key); }
};

template <>
struct FieldCodec<NamedKey> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "key name"; }
  static void Read(const Json& j, NamedKey& v, LoadContext& ctx);
  static std::string Dump(const NamedKey& v);
  static Json Write(const NamedKey& v);
  static Json Schema() { return {{"type", "string"}, {"description", "a key's name"}}; }
};

}  // namespace sb
