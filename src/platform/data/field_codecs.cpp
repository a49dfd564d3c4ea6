/*
 * Holds the codec parts that don't depend on a field's C++ type: number and text formatting, JSON
 * names for error messages, and the reading of references. Object and component references are
 * only checked for shape here and handed to LoadContext::DeferObject, with a callback that fills
 * the field later. Prefab and asset references are resolved at once through the same context. Bad
 * input is reported through ctx.Error and leaves the field as it was.
 */
#include "platform/data/field_codecs.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace sb {

std::string FormatNumber(double value) {
  // Anything under half of the fourth decimal would print as zero, and a negative one as
  // "-0.0000". So -0.00004 prints "0", while -0.0001 is kept.
  if (std::abs(value) < 0.00005) value = 0.0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  // Zeros go first and then the point: "133.1200" becomes "133.12", and "100.0000" becomes "100."
  // and then "100". The point stops the loop before it reaches the zeros of the whole part.
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string QuoteText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Only the quote and the backslash are escaped; other characters, line breaks included, pass
    // through unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string FormatVector(const float* v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + FormatNumber(v[i]);
  return out;
}

std::string JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a whole number";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "text";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

Json FloatJson(float value) {
  char buffer[64];
  // to_chars gives the shortest text that identifies the float, and strtod reads that text as a
  // double. 0.1f becomes the double 0.1; a plain conversion would give 0.10000000149011612. One
  // byte of the buffer is held back for the terminator.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  *r.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

Json ObjectRefJson(const Object* object) {
  // The cast gives null for a null pointer and also for an Object that isn't a GameObject; both
  // are written as null.
  const auto* o = dynamic_cast<const GameObject*>(object);
  return o ? Json{{"ref", o->Path()}} : Json();
}

// The shapes of references are in the schema's definitions (describe.cpp).
Json FieldCodec<Ref<GameObject>>::Schema() {
  return {{"$ref", "#/definitions/objectRef"}};
}

Json ComponentRefSchema(std::string_view typeName) {
  return {{"$ref", "#/definitions/componentRef"},
          {"description", "reference to " + std::string(typeName)}};
}

Json AssetRefSchema(const std::type_info& type) {
  return {{"$ref", "#/definitions/assetRef"},
          {"description", std::string(TypeNameOf(type)) + " asset"}};
}

std::string DumpObject(const Object* object) {
  const auto* o = dynamic_cast<const GameObject*>(object);
  return o ? o->Path() : "none";
}

void FieldCodec<Ref<GameObject>>::Read(const Json& j, Ref<GameObject>& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.Reset();
    return;
  }
  if (j.is_object() && j.contains("prefab") && j["prefab"].is_string()) {
    v = Ref<GameObject>(ctx.Prefab(j["prefab"].get<std::string>()));
    return;
  }
  if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
    // The callback writes through this pointer after Read has returned, so the field must stay at
    // its address until the deferred references are resolved.
    Ref<GameObject>* target = &v;
    ctx.DeferObject(j["ref"].get<std::string>(),
                    [target](GameObject* o) { *target = Ref<GameObject>(o); });
    return;
  }
  ctx.Error("expected {\"ref\": PATH} or {\"prefab\": NAME}, found " + JsonTypeName(j));
}

void ReadComponentRef(const Json& j, std::string_view typeName,
                      std::function<bool(Component*)> accept, LoadContext& ctx) {
  if (j.is_null()) {
    accept(nullptr);
    return;
  }
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
    ctx.Error("expected {\"ref\": PATH} for a " + std::string(typeName) + ", found " +
              JsonTypeName(j));
    return;
  }
  std::string named;  // a component type the reference names, when it names one
  if (j.contains("component")) {
    const Json& c = j["component"];
    const TypeInfo* info =
        c.is_string() ? ComponentRegistry::Get().Find(c.get<std::string>()) : nullptr;
    // The field's own type name is accepted even when the registry has no entry for it; any other
    // name must be registered.
    if (!info && !(c.is_string() && c.get<std::string>() == typeName)) {
      ctx.Error("unknown component type " +
                (c.is_string() ? QuoteText(c.get<std::string>()) : JsonTypeName(c)));
      return;
    }
    named = c.get<std::string>();
  }
  const std::string path = j["ref"].get<std::string>();
  const std::string wanted(typeName);
  // The callback captures by value, so it takes a pointer to report into this same context, which
  // must still exist when the callback runs.
  LoadContext* context = &ctx;
  ctx.DeferObject(path, [=, accept = std::move(accept)](GameObject* o) {
    if (!o) return;
    // Takes the first component that has the named type, if one was named, and that accept
    // recognises. For a base class field, "component" picks one of several derived components on
    // the object. If none fits, the field is left alone and the error names the type looked for.
    for (const auto& c : o->components()) {
      if (!named.empty() && c->TypeName() != named) continue;
      if (accept(c.get())) return;
    }
    context->Error("object " + path + " has no " + (named.empty() ? wanted : named));
  });
}

void ReadAssetRef(const Json& j, const std::type_info& type, std::function<void(Asset*)> assign,
                  LoadContext& ctx) {
  if (j.is_null()) {
    assign(nullptr);
    return;
  }
  std::string name;
  if (j.is_string())
    name = j.get<std::string>();
  else if (j.is_object() && j.contains("asset") && j["asset"].is_string())
    name = j["asset"].get<std::string>();
  else {
    ctx.Error("expected an asset name or {\"asset\": NAME}, found " + JsonTypeName(j));
    return;
  }
  // A null result leaves the field unchanged; only an explicit null in the file clears it.
  if (Asset* a = ctx.LoadAsset(type, name)) assign(a);
}

}  // namespace sb
