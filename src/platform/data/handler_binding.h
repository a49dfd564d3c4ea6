#pragma once
// A button's on-click entry, as scene files bind it:
//   {"target": "/Menu", "component": "LevelSelect", "method": "PlayLevelShooting", "arg": 2}

#include <string>
#include <vector>

#include "platform/data/field_codecs.h"

namespace sb {

struct HandlerBinding {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  HandlerArg arg;
};
using HandlerBindings = std::vector<HandlerBinding>;

// Calls each binding in order; a binding whose target is gone is skipped.
void InvokeAll(const HandlerBindings& bindings);

template <>
struct FieldCodec<HandlerBinding> {
  static constexpr bool kHoldsRefs = true;
  static std::string Kind() { return "handler binding"; }
  static void Read(const Json& j, HandlerBinding& v, LoadContext& ctx);
  static std::string Dump(const HandlerBinding& v);
  static Json Write(const HandlerBinding& v);
  static Json Schema();
  static void Remap(HandlerBinding& v, const CloneMap& map) { map.Remap(v.target); }
};

}  // namespace sb
