/*
 * Converts on-click bindings between JSON and HandlerBinding, and calls them. Read checks the
 * component, method and argument against the component registry at once, but leaves the target to
 * a deferred step, since the object may not exist yet. InvokeAll goes through InvokeHandler, which
 * looks up the type and handler by name again on each call. Write produces the keys that Read
 * takes and Schema describes.
 */
#include "platform/data/handler_binding.h"

#include "platform/core/log.h"

namespace sb {

void InvokeAll(const HandlerBindings& bindings) {
  // Copied first: a handler may load a scene or change the bindings it came from.
  const HandlerBindings copy = bindings;
  for (const HandlerBinding& b : copy) {
    GameObject* target = b.target.Get();
    if (!target) continue;
    // The result is ignored: a call that doesn't fit is logged there, and the remaining bindings
    // still run.
    InvokeHandler(*target, b.component, b.method, b.arg);
  }
}

void FieldCodec<HandlerBinding>::Read(const Json& j, HandlerBinding& v, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j["target"].is_string() ||
      !j.contains("component") || !j["component"].is_string() || !j.contains("method") ||
      !j["method"].is_string()) {
    ctx.Error("expected {\"target\": PATH, \"component\": TYPE, \"method\": NAME[, \"arg\": V]}");
    return;
  }
  v.component = j["component"].get<std::string>();
  v.method = j["method"].get<std::string>();
  // Without "arg" the binding must hold no argument, whatever v held before.
  v.arg = std::monostate{};
  ArgKind kind = ArgKind::None;
  if (j.contains("arg")) {
    // Integers are tested before numbers in general, which include them: 2 is stored as an int,
    // 2.0 as a float.
    const Json& a = j["arg"];
    if (a.is_boolean()) {
      v.arg = a.get<bool>();
      kind = ArgKind::Bool;
    } else if (a.is_number_integer()) {
      v.arg = static_cast<int>(a.get<int64_t>());
      kind = ArgKind::Int;
    } else if (a.is_number()) {
      v.arg = a.get<float>();
      kind = ArgKind::Float;
    } else if (a.is_string()) {
      v.arg = a.get<std::string>();
      kind = ArgKind::String;
    } else {
      ctx.Error("a handler argument must be a number, true/false or text");
      return;
    }
  }
  const TypeInfo* type = ComponentRegistry::Get().Find(v.component);
  if (!type) {
    ctx.Error("unknown component type " + QuoteText(v.component));
    return;
  }
  // An int also passes for a float handler; v.arg stays an int and InvokeHandler converts it at
  // the call.
  if (!type->FindHandler(v.method, kind)) {
    ctx.Error(type->HasHandler(v.method)
                  ? "handler " + v.component + "." + v.method + " takes another argument"
                  : "unknown handler " + v.component + "." + v.method);
    return;
  }
  // Capturing v itself by [=] would copy the binding, so the lambda takes its address. The binding
  // and ctx must therefore stay in place until the deferred step has run.
  HandlerBinding* target = &v;
  const std::string path = j["target"].get<std::string>();
  const std::string component = v.component;
  LoadContext* context = &ctx;
  ctx.DeferObject(path, [=](GameObject* o) {
    // DeferObject has already reported the unresolved path.
    if (!o) return;
    target->target = Ref<GameObject>(o);
    for (const auto& c : o->components())
      if (c->TypeName() == component) return;
    context->Error("handler target " + path + " has no " + component);
  });
}

std::string FieldCodec<HandlerBinding>::Dump(const HandlerBinding& v) {
  return DumpObject(v.target.Get()) + ":" + v.component + "." + v.method;
}

}  // namespace sb

namespace sb {

Json FieldCodec<HandlerBinding>::Write(const HandlerBinding& v) {
  // "arg" is added below only when the binding has one, so Read gets back an empty argument.
  Json out = {
      {"target", DumpObject(v.target.Get())}, {"component", v.component}, {"method", v.method}};
  switch (ArgKindOf(v.arg)) {
    case ArgKind::Int:
      out["arg"] = std::get<int>(v.arg);
      break;
    case ArgKind::Float:
      out["arg"] = FloatJson(std::get<float>(v.arg));
      break;
    case ArgKind::Bool:
      out["arg"] = std::get<bool>(v.arg);
      break;
    case ArgKind::String:
      out["arg"] = std::get<std::string>(v.arg);
      break;
    case ArgKind::None:
      break;
  }
  return out;
}

Json FieldCodec<HandlerBinding>::Schema() {
  // Stricter than Read, which ignores keys it doesn't know.
  return {{"type", "object"},
          {"properties",
           {{"target", {{"type", "string"}}},
            {"component", {{"type", "string"}}},
            {"method", {{"type", "string"}}},
            {"arg", {{"type", {"number", "boolean", "string"}}}}}},
          {"required", {"target", "component", "method"}},
          {"additionalProperties", false}};
}

}  // namespace sb
