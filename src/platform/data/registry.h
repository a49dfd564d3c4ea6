#pragma once
// The component registry: each component type declares once, in its own .cpp, its name as scene
// files write it, its designer fields and its public handlers:
//
//   SB_REGISTER(TypeWriter) {
//     t.Field("delay", &TypeWriter::delay, "seconds between two letters")
//      .Field("audioSource", &TypeWriter::audioSource, "plays a tick per letter")
//      .Handler("TypeText", &TypeWriter::TypeText);
//   }
//
// The last argument of Field, its meaning in one line, is what `shiftbot --describe`, the
// component reference in docs/ASSETS.md and the JSON Schema show a designer.
//
// The scene loader, Instantiate (reference remapping), --check, the script runner's `call` and
// `dump` all work from this one table. Field types read and write through FieldCodec<T>
// (field_codecs.h); a module that adds a field type specialises FieldCodec for it.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace sb {

using Json = nlohmann::json;
class Asset;

// What a field reader needs from the loader. Errors are reported with the file, object path and
// field the loader is at; references are resolved once every object of the file exists.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual void Error(const std::string& message) = 0;
  // Calls resolve with the object at path ("/Root/Child", or relative to the file's root in a
  // prefab) after all objects exist; reports an unresolved reference if there is none.
  virtual void DeferObject(const std::string& path, std::function<void(GameObject*)> resolve) = 0;
  // A template (prefab) by name ("enemies/soldier"), loaded once; null and an error if missing.
  virtual GameObject* Prefab(const std::string& name) = 0;
  // A data asset by kind and name ("audio/whoosh"); null and an error if missing.
  virtual Asset* LoadAsset(const std::type_info& type, const std::string& name) = 0;
};

using HandlerArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };
ArgKind ArgKindOf(const HandlerArg& arg);  // the kind a bound argument holds

struct FieldInfo {
  std::string name;
  std::string kind;     // for messages: "int", "reference to Button", "array of AudioClip"
  std::string meaning;  // one line for designers; empty when the registration gives none
  std::function<void(Component&, const Json&, LoadContext&)> read;
  std::function<std::string(const Component&)> dump;       // value as `dump` prints it
  std::function<void(Component&, const CloneMap&)> remap;  // null when the type holds no refs
  // The value as a file would write it, exactly (floats as their shortest decimal); null when
  // the field's type has no writer. References write as {"ref": PATH}.
  std::function<Json(const Component&)> write;
  std::function<Json()> schema;   // the JSON Schema of the value
  std::vector<std::string> keys;  // for a record (or a list of them): its keys in their order
};

struct HandlerInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const HandlerArg&)> invoke;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  // What `dump` prints for the type ("k=v k=v"); when unset, every field by its name.
  std::function<std::string(const Component&)> dumpState;

  // A component as a file that leaves every field out gets it: where the defaults come from.
  const Component& Prototype() const;

  const FieldInfo* FindField(std::string_view field) const;
  // Handlers may share a name with different argument kinds; the bound argument picks one.
  const HandlerInfo* FindHandler(std::string_view handler, ArgKind arg) const;
  bool HasHandler(std::string_view handler) const;

 private:
  mutable std::shared_ptr<Component> prototype_;
};

template <class T>
class TypeBuilder;

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();

  template <class T>
  void Register(std::string name, void (*describe)(TypeBuilder<T>&));

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const std::type_info& type) const;
  const TypeInfo* Of(const Component& c) const { return Find(typeid(c)); }
  std::vector<const TypeInfo*> All() const;  // sorted by name

 private:
  TypeInfo& Add(TypeInfo info);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class T, class Enable = void>
struct FieldCodec;  // Read(const Json&, T&, LoadContext&), Dump(const T&), Remap(T&, map), Kind(),
                    // and, where the type has them, Write(const T&) -> Json and Schema() -> Json

template <class T>
concept WritableField = requires(const T& v) {
  { FieldCodec<T>::Write(v) } -> std::convertible_to<Json>;
};
template <class T>
concept DescribedField = requires {
  { FieldCodec<T>::Schema() } -> std::convertible_to<Json>;
};
template <class T>
concept KeyedField = requires {
  { FieldCodec<T>::Keys() } -> std::convertible_to<std::vector<std::string>>;
};
// The schema of a field type: its own, or any value with the type's kind as description.
template <class T>
Json FieldSchema() {
  if constexpr (DescribedField<T>)
    return FieldCodec<T>::Schema();
  else
    return Json{{"description", FieldCodec<T>::Kind()}};
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& Field(const char* name, M T::*member, const char* meaning = "") {
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<M>::Kind();
    f.meaning = meaning;
    f.schema = [] { return FieldSchema<M>(); };
    if constexpr (KeyedField<M>) f.keys = FieldCodec<M>::Keys();
    if constexpr (WritableField<M>) {
      f.write = [member](const Component& c) {
        return Json(FieldCodec<M>::Write(static_cast<const T&>(c).*member));
      };
    }
    f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
      FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
    };
    f.dump = [member](const Component& c) {
      return FieldCodec<M>::Dump(static_cast<const T&>(c).*member);
    };
    if constexpr (FieldCodec<M>::kHoldsRefs) {
      f.remap = [member](Component& c, const CloneMap& map) {
        FieldCodec<M>::Remap(static_cast<T&>(c).*member, map);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Replaces the field listing in `dump` with the type's visible state.
  TypeBuilder& DumpState(std::string (*describe)(const T&)) {
    info_.dumpState = [describe](const Component& c) { return describe(static_cast<const T&>(c)); };
    return *this;
  }

  TypeBuilder& Handler(const char* name, void (T::*fn)()) {
    return Add(name, ArgKind::None,
               [fn](Component& c, const HandlerArg&) { (static_cast<T&>(c).*fn)(); });
  }
  TypeBuilder& Handler(const char* name, void (T::*fn)(int)) {
    return Add(name, ArgKind::Int, [fn](Component& c, const HandlerArg& a) {
      (static_cast<T&>(c).*fn)(std::get<int>(a));
    });
  }
  TypeBuilder& Handler(const char* name, void (T::*fn)(float)) {
    return Add(name, ArgKind::Float, [fn](Component& c, const HandlerArg& a) {
      (static_cast<T&>(c).*fn)(std::get<float>(a));
    });
  }
  TypeBuilder& Handler(const char* name, void (T::*fn)(bool)) {
    return Add(name, ArgKind::Bool, [fn](Component& c, const HandlerArg& a) {
      (static_cast<T&>(c).*fn)(std::get<bool>(a));
    });
  }
  TypeBuilder& Handler(const char* name, void (T::*fn)(const std::string&)) {
    return Add(name, ArgKind::String, [fn](Component& c, const HandlerArg& a) {
      (static_cast<T&>(c).*fn)(std::get<std::string>(a));
    });
  }

 private:
  TypeBuilder& Add(const char* name, ArgKind arg,
                   std::function<void(Component&, const HandlerArg&)> invoke) {
    info_.handlers.push_back({name, arg, std::move(invoke)});
    return *this;
  }
  TypeInfo& info_;
};

template <class T>
void ComponentRegistry::Register(std::string name, void (*describe)(TypeBuilder<T>&)) {
  TypeInfo info;
  info.name = std::move(name);
  info.type = typeid(T);
  info.create = [] { return std::unique_ptr<Component>(new T()); };
  TypeInfo& added = Add(std::move(info));
  TypeBuilder<T> builder(added);
  describe(builder);
  bool holdsRefs = false;
  for (const FieldInfo& f : added.fields) holdsRefs |= static_cast<bool>(f.remap);
  if (holdsRefs) {
    RegisterRefRemapper(typeid(T), [](Component& c, const CloneMap& map) {
      if (const TypeInfo* t = Get().Find(typeid(c)))
        for (const FieldInfo& f : t->fields)
          if (f.remap) f.remap(c, map);
    });
  }
}

// A kind of data asset that fields reference by name: audio clips, sprites, animation clips.
// The loader finds "NAME" as assets/FOLDER/NAME + one of the extensions, loads it once and keeps
// it in Assets.
struct AssetKind {
  const std::type_info* type = nullptr;
  std::string folder;
  std::vector<std::string> extensions;
  // Makes the asset from its file; null with an error message on failure.
  std::function<std::unique_ptr<Asset>(const std::string& name, const std::string& path,
                                       std::string& error)>
      load;
};

class AssetKinds {
 public:
  static void Register(AssetKind kind);
  static const AssetKind* Find(const std::type_info& type);
  static std::vector<const AssetKind*> All();
};

// Registers the kind of data asset Type when its library loads, in a .cpp, as SB_REGISTER does
// a component: the folder under assets/, then the file endings it tries, in order. The body
// makes the asset from its file, null with a message in error on failure:
//   SB_REGISTER_ASSET_KIND(Sprite, "textures", ".png") { return LoadSprite(name, path, error); }
#define SB_REGISTER_ASSET_KIND(Type, folder, ...)                                                  \
  static std::unique_ptr<::sb::Asset> sbLoadAsset_##Type(                                          \
      const std::string& name, const std::string& path, std::string& error);                       \
  [[maybe_unused]] static const bool sbAssetKindRegistered_##Type =                                \
      (::sb::AssetKinds::Register(                                                                 \
           ::sb::AssetKind{&typeid(Type), folder, {__VA_ARGS__}, &sbLoadAsset_##Type}),            \
       true);                                                                                      \
  static std::unique_ptr<::sb::Asset> sbLoadAsset_##Type([[maybe_unused]] const std::string& name, \
                                                         [[maybe_unused]] const std::string& path, \
                                                         [[maybe_unused]] std::string& error)

// Calls a registered handler by name on the component of the named type on target, as a button
// bound to it would. Returns false (and logs) when the type, handler or argument doesn't fit.
bool InvokeHandler(GameObject& target, std::string_view componentType, std::string_view handler,
                   const HandlerArg& arg);

}  // namespace sb

#define SB_REGISTER(Type)                                                               \
  static void sbDescribe_##Type(::sb::TypeBuilder<Type>& t);                            \
  [[maybe_unused]] static const bool sbRegistered_##Type =                              \
      (::sb::ComponentRegistry::Get().Register<Type>(#Type, &sbDescribe_##Type), true); \
  static void sbDescribe_##Type([[maybe_unused]] ::sb::TypeBuilder<Type>& t)
