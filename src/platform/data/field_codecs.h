/*
 * Maps each supported C++ field type to one FieldCodec specialisation, chosen at compile time,
 * which reads JSON, prints dumps, writes JSON and gives a schema. Vectors and records are built
 * from the codecs of their elements and members, so nested types need no code of their own. Errors
 * go to the LoadContext and don't stop the load. References to objects and components are filled
 * in after Read returns, so a field must not move between reading and resolving. Codecs with
 * kHoldsRefs set also offer Remap, which passes references to a CloneMap.
 */
#pragma once
// How each field type reads from scene files and prints in dumps.
//   bool, int, float, string          JSON true/false, integer, number, text
//   Vec2, Vec3, Vec4 (colours)        [x, y] / [x, y, z] / [r, g, b, a]
//   enums with EnumNames<E>           "Name" or its integer value
//   Ref<GameObject>                   {"ref": "/Path"} or {"prefab": "name"}; null for none
//   Ref<C> for a component C          {"ref": "/Path"} (its C) or {"ref": ..., "component": ...}
//   Ref<A> for an asset A             {"asset": "name"} or "name"
//   std::vector<T>                    [ ... ]
// Numbers in dumps have up to 4 decimals; text is quoted with \" and \\ escaped.

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/asset.h"
#include "platform/data/registry.h"

namespace sb {

// Names for an enum used as a field: specialise with
//   static const std::vector<std::pair<std::string_view, E>>& Values();
template <class E>
struct EnumNames;

std::string FormatNumber(double value);           // "1", "0.5", "133.12", "-0.0001"
std::string QuoteText(std::string_view text);     // "\"a \\\"b\\\"\""
std::string FormatVector(const float* v, int n);  // "1,2,3"
std::string JsonTypeName(const Json& j);          // "a number", "text", ...
// A float as JSON: its shortest decimal that reads back to the same float (0.1f as 0.1).
Json FloatJson(float value);
// {"ref": PATH} for a live object, null for none.
Json ObjectRefJson(const Object* object);
// The path of a live object, or "none".
std::string DumpObject(const Object* object);

template <>
struct FieldCodec<bool> {
  // Containers look at this flag before they call Remap on an element. A codec that sets it to
  // false needs no Remap at all.
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "bool"; }
  static void Read(const Json& j, bool& v, LoadContext& ctx) {
    // Besides true and false the integers 0 and 1 are taken, which is also how Dump prints a bool.
    // 2 or "true" is an error and leaves v unchanged.
    if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1))
      v = j.get<int64_t>() == 1;
    else
      ctx.Error("expected true or false, found " + JsonTypeName(j));
  }
  static std::string Dump(bool v) { return v ? "1" : "0"; }
  static Json Write(bool v) { return v; }
  static Json Schema() { return {{"type", "boolean"}}; }
};

template <>
struct FieldCodec<int> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "int"; }
  static void Read(const Json& j, int& v, LoadContext& ctx) {
    // The value is compared as 64 bits before it is narrowed: 3000000000 is reported, not wrapped.
    // A number written with a decimal point passes when it is whole, so 3.0 reads as 3 and 2.5 is
    // an error.
    if (j.is_number_integer() && j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX)
      v = static_cast<int>(j.get<int64_t>());
    else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
             std::abs(j.get<double>()) < 2147483647.0)
      v = static_cast<int>(j.get<double>());
    else
      ctx.Error("expected a whole number, found " + JsonTypeName(j));
  }
  static std::string Dump(int v) { return std::to_string(v); }
  static Json Write(int v) { return v; }
  static Json Schema() { return {{"type", "integer"}}; }
};

template <>
struct FieldCodec<float> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "float"; }
  static void Read(const Json& j, float& v, LoadContext& ctx) {
    // Whole numbers count as numbers too, so 2 reads as 2.0f.
    if (j.is_number() && std::isfinite(j.get<double>()))
      v = j.get<float>();
    else
      ctx.Error("expected a number, found " + JsonTypeName(j));
  }
  // A dump is rounded to four decimals, while Write keeps the exact float: 0.00001f dumps as "0"
  // but is still written as a small number.
  static std::string Dump(float v) { return FormatNumber(v); }
  static Json Write(float v) { return FloatJson(v); }
  static Json Schema() { return {{"type", "number"}}; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "text"; }
  static void Read(const Json& j, std::string& v, LoadContext& ctx) {
    // Nothing is converted to text: the number 5 is an error where "5" is expected.
    if (j.is_string())
      v = j.get<std::string>();
    else
      ctx.Error("expected text, found " + JsonTypeName(j));
  }
  static std::string Dump(const std::string& v) { return QuoteText(v); }
  static Json Write(const std::string& v) { return v; }
  static Json Schema() { return {{"type", "string"}}; }
};

// Shared by the Vec types through inheritance. The vector type is a template parameter of each
// method, so a type needs only operator[] on its components to be read and written.
template <int N>
struct VectorCodec {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "vector of " + std::to_string(N) + " numbers"; }
  template <class V>
  static void Read(const Json& j, V& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
      ctx.Error("expected an array of " + std::to_string(N) + " numbers, found " + JsonTypeName(j));
      return;
    }
    // Reads into a copy, so the field changes as a whole or not at all: [1, "x", 3] reports an
    // error and leaves all three components as they were.
    V out = v;
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) {
        ctx.Error("expected an array of " + std::to_string(N) + " numbers");
        return;
      }
      out[i] = j[i].get<float>();
    }
    v = out;
  }
  template <class V>
  static std::string Dump(const V& v) {
    // Reads N floats starting at the first, so the components must lie next to each other in
    // memory.
    return FormatVector(&v[0], N);
  }
  template <class V>
  static Json Write(const V& v) {
    Json out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(FloatJson(v[i]));
    return out;
  }
  static Json Schema() {
    // Equal minimum and maximum lengths fix the size at N, the same rule Read applies.
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", N}, {"maxItems", N}};
  }
};
template <>
struct FieldCodec<Vec2> : VectorCodec<2> {};
template <>
struct FieldCodec<Vec3> : VectorCodec<3> {};
template <>
struct FieldCodec<Vec4> : VectorCodec<4> {};

// Chosen for every enum type. Such a type needs an EnumNames specialisation, whose list serves for
// reading, printing and the schema.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "one of " + Names(); }
  static void Read(const Json& j, E& v, LoadContext& ctx) {
    // The first match wins. Names are compared exactly, upper and lower case included; an integer
    // must equal one of the listed values, so an enum can't be given a value outside its list.
    for (const auto& [name, value] : EnumNames<E>::Values()) {
      if ((j.is_string() && j.get<std::string>() == name) ||
          (j.is_number_integer() && j.get<int64_t>() == static_cast<int64_t>(value))) {
        v = value;
        return;
      }
    }
    ctx.Error("expected one of " + Names() + ", found " +
              (j.is_string() ? QuoteText(j.get<std::string>()) : JsonTypeName(j)));
  }
  static std::string Dump(E v) {
    // When two names share a value, the one listed first is printed, so the order in Values()
    // matters. A value without a name falls back to its number.
    for (const auto& [name, value] : EnumNames<E>::Values())
      if (value == v) return std::string(name);
    return std::to_string(static_cast<int64_t>(v));
  }
  static Json Write(E v) {
    for (const auto& [name, value] : EnumNames<E>::Values())
      if (value == v) return std::string(name);
    return static_cast<int64_t>(v);
  }
  static Json Schema() {
    Json names = Json::array();
    for (const auto& [name, value] : EnumNames<E>::Values()) names.push_back(std::string(name));
    return {{"enum", names}};
  }
  static std::string Names() {
    std::string out;
    for (const auto& [name, value] : EnumNames<E>::Values())
      out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
  }
};

// The one reference codec that can name a prefab as well as an object in the file. Its Read is in
// the source file because it doesn't depend on a template parameter.
template <>
struct FieldCodec<Ref<GameObject>> {
  static constexpr bool kHoldsRefs = true;
  static std::string Kind() { return "reference to an object"; }
  static void Read(const Json& j, Ref<GameObject>& v, LoadContext& ctx);
  static std::string Dump(const Ref<GameObject>& v) { return DumpObject(v.Get()); }
  // The map decides what the reference points to in the copy; this codec only passes the field on.
  static void Remap(Ref<GameObject>& v, const CloneMap& map) { map.Remap(v); }
  static Json Write(const Ref<GameObject>& v) { return ObjectRefJson(v.Get()); }
  static Json Schema();
};

// Reads {"ref": path[, "component": type]} into the first component of type C there.
// accept takes the component (or null for none) and says whether it is of the field's type.
void ReadComponentRef(const Json& j, std::string_view typeName,
                      std::function<bool(Component*)> accept, LoadContext& ctx);
// Takes a name, {"asset": NAME} or null. assign is called with null only for an explicit null; on
// a wrong shape or a failed load it isn't called, and the field keeps its value.
void ReadAssetRef(const Json& j, const std::type_info& type, std::function<void(Asset*)> assign,
                  LoadContext& ctx);
Json ComponentRefSchema(std::string_view typeName);
Json AssetRefSchema(const std::type_info& type);

// Covers every class derived from Component. The search on the object is shared code that knows
// only Component, so the C++ type test is passed in as a callback.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static constexpr bool kHoldsRefs = true;
  static std::string Kind() { return "reference to " + std::string(TypeNameOf(typeid(C))); }
  static void Read(const Json& j, Ref<C>& v, LoadContext& ctx) {
    // The lambda may run long after this call, when v itself is out of scope, so it holds the
    // address of the field.
    Ref<C>* target = &v;
    ReadComponentRef(
        j, TypeNameOf(typeid(C)),
        [target](Component* c) {
          // Casting null gives null, so a null component passes the test and clears the reference.
          // A component of another type returns false, which makes the caller try the next one on
          // the object.
          C* typed = dynamic_cast<C*>(c);
          if (c && !typed) return false;
          *target = Ref<C>(typed);
          return true;
        },
        ctx);
  }
  static std::string Dump(const Ref<C>& v) {
    const C* c = v.Get();
    // A component is shown by the path of the object it sits on.
    return c ? DumpObject(&c->gameObject()) : "none";
  }
  static void Remap(Ref<C>& v, const CloneMap& map) { map.Remap(v); }
  static Json Write(const Ref<C>& v) {
    const C* c = v.Get();
    return c ? ObjectRefJson(&c->gameObject()) : Json();
  }
  static Json Schema() { return ComponentRefSchema(TypeNameOf(typeid(C))); }
};

// Covers every class derived from Asset. Unlike the object and component codecs it sets the field
// during Read, with no deferred step.
template <class A>
struct FieldCodec<Ref<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
  // A copied object goes on using the same asset, so there is nothing to remap.
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return std::string(TypeNameOf(typeid(A))) + " asset"; }
  static void Read(const Json& j, Ref<A>& v, LoadContext& ctx) {
    Ref<A>* target = &v;
    // Clears the field if the loaded asset turns out not to be an A.
    ReadAssetRef(
        j, typeid(A), [target](Asset* a) { *target = Ref<A>(dynamic_cast<A*>(a)); }, ctx);
  }
  static std::string Dump(const Ref<A>& v) {
    const A* a = v.Get();
    // Quoted, so that an asset named none can't be confused with no asset.
    return a ? QuoteText(a->name()) : "none";
  }
  static Json Write(const Ref<A>& v) {
    const A* a = v.Get();
    return a ? Json(a->name()) : Json();
  }
  static Json Schema() { return AssetRefSchema(typeid(A)); }
};

// Nests to any depth: an array of arrays, or of records that hold arrays, uses the same code at
// each level.
template <class T>
struct FieldCodec<std::vector<T>> {
  // An array holds references exactly when its element type does.
  static constexpr bool kHoldsRefs = FieldCodec<T>::kHoldsRefs;
  static std::string Kind() { return "array of " + FieldCodec<T>::Kind(); }
  static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected an array, found " + JsonTypeName(j));
      return;
    }
    // Sized first: deferred references keep pointers to the elements.
    v.clear();
    v.resize(j.size());
    // An element that fails reports its error and keeps its default value, and the rest are still
    // read. The array always ends up with as many elements as the JSON has, so indices match those
    // in the file.
    for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(j[i], v[i], ctx);
  }
  static std::string Dump(const std::vector<T>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + FieldCodec<T>::Dump(v[i]);
    return out + "]";
  }
  static void Remap(std::vector<T>& v, const CloneMap& map) {
    // The condition must be decided at compile time: codecs without references, such as int's,
    // have no Remap, and the call wouldn't compile for them.
    if constexpr (FieldCodec<T>::kHoldsRefs)
      for (T& e : v) FieldCodec<T>::Remap(e, map);
  }
  // The constraint removes this method when the elements can't be written, so code that tests for
  // a writer sees the array as having none.
  static Json Write(const std::vector<T>& v) requires WritableField<T> {
    Json out = Json::array();
    for (const T& e : v) out.push_back(FieldCodec<T>::Write(e));
    return out;
  }
  static Json Schema() { return {{"type", "array"}, {"items", FieldSchema<T>()}}; }
  // An array of records offers the keys of its record type; an array of ints has no Keys.
  static std::vector<std::string> Keys() requires KeyedField<T> { return FieldCodec<T>::Keys(); }
};

// Plain records used as fields (a list of transformation entries, say). Specialise with
//   template <> struct RecordFields<R> { static void Describe(RecordBuilder<R>& r) {
//     r.Field("duration", &R::duration).Field("playerType", &R::playerType); } };
// A record reads from a JSON object; unknown keys are errors.
template <class R>
struct RecordFields;

// Collects a record's members as type-erased functions. Once Field has run, an entry no longer
// mentions the member's type, so members of different types fit in one vector.
template <class R>
class RecordBuilder {
 public:
  // What is known about one member, with each function taking the record it should work on.
  struct Entry {
    std::string name;
    std::string meaning;
    std::function<void(R&, const Json&, LoadContext&)> read;
    std::function<std::string(const R&)> dump;
    // Empty when the member's type holds no references; test it before calling.
    std::function<void(R&, const CloneMap&)> remap;
    std::function<Json(const R&)> write;  // null when the member's type has no writer
    std::function<Json()> schema;
  };
  // Builds an entry for the member pointer. The lambdas capture that pointer and no record, so one
  // entry serves every R. Returning the builder is what allows the calls to be chained.
  template <class M>
  RecordBuilder& Field(const char* name, M R::*member, const char* meaning = "") {
    Entry e;
    e.name = name;
    e.meaning = meaning;
    e.schema = [] { return FieldSchema<M>(); };
    // Decided at compile time, since Write may not exist for M. Without a writer the function
    // stays empty, and Entry users test for that.
    if constexpr (WritableField<M>)
      e.write = [member](const R& r) { return Json(FieldCodec<M>::Write(r.*member)); };
    e.read = [member](R& r, const Json& j, LoadContext& ctx) {
      FieldCodec<M>::Read(j, r.*member, ctx);
    };
    e.dump = [member](const R& r) { return FieldCodec<M>::Dump(r.*member); };
    if constexpr (FieldCodec<M>::kHoldsRefs)
      e.remap = [member](R& r, const CloneMap& map) { FieldCodec<M>::Remap(r.*member, map); };
    // The order of the Field calls becomes the order of the members in dumps and in Keys().
    entries.push_back(std::move(e));
    return *this;
  }
  std::vector<Entry> entries;
};

// Chosen when RecordFields<R> has a Describe; the void_t test makes the specialisation drop out
// for other types.
template <class R>
struct FieldCodec<R, std::void_t<decltype(&RecordFields<R>::Describe)>> {
  // Set for every record, even one without references; Remap then skips the members that have
  // nothing to do.
  static constexpr bool kHoldsRefs = true;
  static const std::vector<typename RecordBuilder<R>::Entry>& Entries() {
    // Describe runs once for each record type, on first use, and the entries are shared by all
    // later calls.
    static const auto entries = [] {
      RecordBuilder<R> b;
      RecordFields<R>::Describe(b);
      return b.entries;
    }();
    return entries;
  }
  static std::string Kind() { return std::string(TypeNameOf(typeid(R))) + " record"; }
  static void Read(const Json& j, R& v, LoadContext& ctx) {
    if (!j.is_object()) {
      ctx.Error("expected an object for a " + Kind() + ", found " + JsonTypeName(j));
      return;
    }
    // Goes by the keys in the file, so a member that isn't mentioned keeps the value it had. An
    // unknown key or a bad value is reported, and the remaining keys are still read.
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      for (const auto& e : Entries()) {
        if (e.name != key) continue;
        e.read(v, value, ctx);
        known = true;
        break;
      }
      if (!known) ctx.Error("unknown field '" + key + "' in a " + Kind());
    }
  }
  static std::string Dump(const R& v) {
    std::string out = "{";
    bool first = true;
    for (const auto& e : Entries()) {
      // Members are joined by commas without spaces: duration 2.5 and count 3 give
      // "{duration=2.5,count=3}".
      out += (first ? "" : ",") + e.name + "=" + e.dump(v);
      first = false;
    }
    return out + "}";
  }
  static void Remap(R& v, const CloneMap& map) {
    for (const auto& e : Entries())
      if (e.remap) e.remap(v, map);
  }
  static std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const auto& e : Entries()) keys.push_back(e.name);
    return keys;
  }
  // Every member, or null when one of them has no writer.
  static Json Write(const R& v) {
    Json out = Json::object();
    for (const auto& e : Entries()) {
      // One member without a writer makes the whole result null, so a caller never gets a record
      // with members silently left out.
      if (!e.write) return Json();
      out[e.name] = e.write(v);
    }
    return out;
  }
  static Json Schema() {
    Json properties = Json::object();
    for (const auto& e : Entries()) {
      Json p = e.schema();
      // A member's own meaning replaces the description its codec gave; without one, the codec's
      // stays.
      if (!e.meaning.empty()) p["description"] = e.meaning;
      properties[e.name] = std::move(p);
    }
    // Closed to other keys, just as Read reports unknown ones. Nothing is required, because
    // missing members are allowed.
    return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
  }
};

}  // namespace sb
