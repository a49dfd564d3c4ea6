/*
 * Keeps the tables of component types and asset kinds, and calls handlers by name. Static
 * initialisers in other .cpp files fill both tables, so each is created inside a function on first
 * use, whichever initialiser runs first, and is never destroyed. InvokeHandler brings the
 * component side together: type by name, handler by name and argument kind, then the component on
 * the object.
 */
#include "platform/data/registry.h"

#include "platform/core/log.h"

namespace sb {

ComponentRegistry& ComponentRegistry::Get() {
  static auto* registry = new ComponentRegistry();
  return *registry;
}

TypeInfo& ComponentRegistry::Add(TypeInfo info) {
  // On the heap, so its address holds when ownership moves into byName_. Register goes on adding
  // fields and handlers through the returned reference.
  auto owned = std::make_unique<TypeInfo>(std::move(info));
  TypeInfo& ref = *owned;
  byType_[ref.type] = &ref;
  byName_[ref.name] = std::move(owned);
  return ref;
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* ComponentRegistry::Find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> ComponentRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : byName_) out.push_back(info.get());
  return out;
}

const Component& TypeInfo::Prototype() const {
  // Built on the first request and then shared by later ones.
  if (!prototype_) prototype_ = std::shared_ptr<Component>(create());
  return *prototype_;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::FindHandler(std::string_view handler, ArgKind arg) const {
  const HandlerInfo* byName = nullptr;
  for (const HandlerInfo& h : handlers) {
    if (h.name != handler) continue;
    // An exact match wins wherever it stands in the list, so a handler of another kind is only
    // remembered.
    if (h.arg == arg) return &h;
    byName = byName ? byName : &h;
  }
  // An int bound to a float handler is fine; anything else must match.
  if (byName && byName->arg == ArgKind::Float && arg == ArgKind::Int) return byName;
  return nullptr;
}

bool TypeInfo::HasHandler(std::string_view handler) const {
  for (const HandlerInfo& h : handlers)
    if (h.name == handler) return true;
  return false;
}

namespace {
std::map<std::type_index, AssetKind>& assetKinds() {
  static auto* kinds = new std::map<std::type_index, AssetKind>();
  return *kinds;
}
}  // namespace

void AssetKinds::Register(AssetKind kind) {
  // Dereferences kind.type, which must be set. Registering a type again replaces its entry.
  const std::type_index key(*kind.type);
  assetKinds()[key] = std::move(kind);
}

const AssetKind* AssetKinds::Find(const std::type_info& type) {
  auto it = assetKinds().find(std::type_index(type));
  return it == assetKinds().end() ? nullptr : &it->second;
}

std::vector<const AssetKind*> AssetKinds::All() {
  std::vector<const AssetKind*> out;
  for (const auto& [type, kind] : assetKinds()) out.push_back(&kind);
  return out;
}

ArgKind ArgKindOf(const HandlerArg& arg) {
  // The numbers follow the order of the alternatives in HandlerArg. Reordering the variant means
  // changing them here and the index test in InvokeHandler.
  switch (arg.index()) {
    case 1:
      return ArgKind::Int;
    case 2:
      return ArgKind::Float;
    case 3:
      return ArgKind::Bool;
    case 4:
      return ArgKind::String;
    default:
      return ArgKind::None;
  }
}

bool InvokeHandler(GameObject& target, std::string_view componentType, std::string_view handler,
                   const HandlerArg& arg) {
  const TypeInfo* type = ComponentRegistry::Get().Find(componentType);
  if (!type) {
    Log::Error("no component type named '" + std::string(componentType) + "'");
    return false;
  }
  const HandlerInfo* h = type->FindHandler(handler, ArgKindOf(arg));
  if (!h) {
    Log::Error("'" + std::string(componentType) + "' has no handler '" + std::string(handler) +
               "' for this argument");
    return false;
  }
  Component* component = nullptr;
  // Compares the exact dynamic type, so a subclass doesn't match; the first match is called.
  for (const auto& c : target.components())
    if (std::type_index(typeid(*c)) == type->type) {
      component = c.get();
      break;
    }
  if (!component) {
    Log::Error(target.Path() + " has no " + std::string(componentType));
    return false;
  }
  // A float handler reads its argument with std::get<float>, which throws on an int, so a bound 2
  // is turned into 2.0f in a copy.
  HandlerArg actual = arg;
  if (h->arg == ArgKind::Float && arg.index() == 1) actual = static_cast<float>(std::get<int>(arg));
  h->invoke(*component, actual);
  return true;
}

}  // namespace sb
