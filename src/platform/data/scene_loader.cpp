/*
 * Builds scenes and prefabs out of JSON files, reporting everything wrong with a file instead of
 * stopping at the first mistake. JsonSceneSource finds and parses a file, then gives it a
 * FileLoader of its own, which creates the objects top down, parent before child, and fills in
 * their components. Prefabs and assets named on the way go back to the source, which remembers
 * them by name; a prefab is built as a template by a nested loader and then copied for each
 * instance. References to other objects wait in a list until the whole file is built, since they
 * may point forward. If any error was collected, the objects built are destroyed again.
 */
#include "platform/data/scene_loader.h"

#include <algorithm>
#include <set>

#include "platform/data/field_codecs.h"
#include "platform/data/json_file.h"

namespace sb {
namespace {

// Deeper hierarchies are surely a mistake, and the loader recurses once per level.
constexpr int kMaxDepth = 128;
// Build joins at most this many errors into its message: with 7 errors it shows the first 5, then
// "; and 2 more".
constexpr std::size_t kErrorsInMessage = 5;

// The parsed document, held between Parse and BuildAll. BuildAll casts back to this type, so scene
// data of another kind is refused with an error.
struct JsonSceneData final : SceneData {
  std::string file;  // as messages show it
  Json doc;
};

// Layer names that work without being declared. ReadLayers reports a file that gives one of them a
// different number.
constexpr std::pair<std::string_view, int> kBuiltinLayers[] = {
    {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};

// Used both to check keys and, in this order, to list them in the error message. "layers" is
// missing on purpose: BuildObject accepts it only at a prefab's root.
constexpr std::string_view kObjectKeys[] = {"name",      "active", "tag",        "layer",
                                            "transform", "rect",   "components", "children"};
// An instance has no "tag", "layer", "active" or "components" of its own; those changes go inside
// "overrides".
constexpr std::string_view kInstanceKeys[] = {"prefab", "name", "transform", "rect", "overrides"};

template <std::size_t N>
bool OneOf(std::string_view key, const std::string_view (&keys)[N]) {
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

template <std::size_t N>
std::string ListOf(const std::string_view (&keys)[N]) {
  std::string out;
  for (std::string_view k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
  return out;
}

// Names an object by its position while its name isn't known yet: index 2 below "/Root" gives
// "/Root/[2]", and the first root, whose parent path is empty, gives "/[0]".
std::string ChildLabel(const std::string& parentPath, std::size_t index) {
  return parentPath + "/[" + std::to_string(index) + "]";
}

// Why a name can't be an object's name, or empty when it can.
std::string BadObjectName(const std::string& name) {
  if (name.empty()) return "an object's name must not be empty";
  // '/' separates the names in a reference path, so a name holding one could not be reached by
  // Walk. The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
  // negative there and count as control characters.
  for (char c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20)
      return "an object's name must not hold '/' or control characters: " + Shown(name);
  return {};
}

// A number as written, anything else by its kind.
std::string ShownValue(const Json& v) {
  return v.is_number() ? v.dump() : JsonTypeName(v);
}

// Keeps the first of equal lines and the order of the rest. Repeats are normal: a prefab with
// errors adds the same lines each time a file places it.
void Dedupe(std::vector<std::string>& lines) {
  std::set<std::string_view> seen;
  std::vector<std::string> out;
  out.reserve(lines.size());
  // Lines are copied to the result, not moved, because moving would change the strings that the
  // views in the set still refer to.
  for (std::string& l : lines)
    if (seen.insert(l).second) out.push_back(l);  // views into lines, which stay put
  lines = std::move(out);
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

// A name becomes part of a file path. With no '.' or '/' allowed, it can't name a parent folder or
// carry an extension.
bool IsValidSceneName(std::string_view name) {
  return !name.empty() && name.size() <= 128 && std::all_of(name.begin(), name.end(), IsNameChar);
}

// One or more scene-style names joined by '/', at most 256 characters in all and 128 in each part.
// "ui/icons/ok" passes; "/ok", "ui/" and "ui//ok" fail, because each has an empty part.
bool IsValidAssetName(std::string_view name) {
  if (name.empty() || name.size() > 256) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    // For the last part slash is npos, and the huge count that results is cut down to the rest of
    // the name. After a trailing '/' start equals the size, which substr accepts and answers with
    // an empty part.
    const std::string_view part = name.substr(start, slash - start);
    if (!IsValidSceneName(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// Reads one file into objects, keeping where it is so that every message is located.
class FileLoader final : public LoadContext {
 public:
  // A loader serves one file: its location, layer names and pending references belong to that
  // file. The error list is the caller's and is only appended to, so it must outlive the loader.
  FileLoader(JsonSceneSource& source, std::string file, std::vector<std::string>& errors)
      : source_(source), file_(std::move(file)), errors_(errors) {}

  void BuildScene(const Json& doc, Scene& scene);
  GameObject* BuildPrefab(const Json& doc, Scene& templates);

  // Writes FILE: PATH: WHAT: MESSAGE, for example "FILE: /Root/Gun: transform.position: ...". The
  // location is whatever At set last, so callers must set it before anything that may report.
  void Error(const std::string& message) override {
    std::string line = file_ + ": " + (at_.path.empty() ? "/" : at_.path) + ": ";
    if (!at_.what.empty()) line += at_.what + ": ";
    errors_.push_back(line + message);
  }
  // Saves the current location and "./" base with the request, because both will have moved on by
  // the time ResolveDeferred handles it.
  void DeferObject(const std::string& path, std::function<void(GameObject*)> resolve) override {
    deferred_.push_back({path, std::move(resolve), at_, relativeBase_});
  }
  // A broken prefab leaves two kinds of lines: FindPrefab appends those from the prefab's own
  // file, and the refusal is added here at the place that asked for it.
  GameObject* Prefab(const std::string& name) override {
    std::string refusal;
    GameObject* t = source_.FindPrefab(name, errors_, refusal);
    if (!t) Error(refusal);
    return t;
  }
  Asset* LoadAsset(const std::type_info& type, const std::string& name) override {
    JsonSceneSource::AssetProblem problem;
    Asset* a = source_.FindAsset(type, name, problem);
    if (!a) Error(problem.message);
    return a;
  }

 private:
  // Where the loader is: an object's path and, within it, what is being read
  // ("Button.onClick", "transform.position", "overrides.active").
  struct Location {
    std::string path;
    std::string what;
  };
  struct Deferred {
    std::string path;
    std::function<void(GameObject*)> resolve;
    Location at;
    GameObject* base;  // what "./" starts from there; null where it means nothing
  };

  // Leaving out the second argument clears it, so At(path) also ends the section that was being
  // read.
  void At(std::string path, std::string what = {}) { at_ = {std::move(path), std::move(what)}; }
  void BuildNode(const Json& j, GameObject* parent, const std::string& parentPath,
                 std::size_t index, int depth);
  GameObject* BuildObject(const Json& j, GameObject* parent, const std::string& parentPath,
                          std::size_t index, int depth, bool prefabRoot);
  GameObject* PlaceInstance(const Json& j, GameObject* parent, const std::string& parentPath,
                            std::size_t index, bool variant = false);
  GameObject& Copy(const GameObject& original, GameObject* parent);
  void ReadLayers(const Json& doc);
  void ReadActive(GameObject& o, const Json& v);
  void ReadTag(GameObject& o, const Json& v);
  void ReadLayer(GameObject& o, const Json& v);
  void ReadTransform(Transform& t, const Json& j, const std::string& path);
  void ReadRect(GameObject& o, const Json& j, const std::string& path);
  void ReadComponents(GameObject& o, const Json& list, const std::string& path, bool override);
  void ReadFields(Component& c, const TypeInfo& type, const Json& j, const std::string& path);
  void ApplyOverride(GameObject& o, const Json& j, const std::string& path, bool top);
  void SwapMaterials(GameObject& o, const Json& map);
  void ResolveDeferred();
  // The object at a path ("A/B") below an object, or from the file's roots when from is null;
  // null with the reason when there is none or the path is ambiguous.
  GameObject* Walk(const GameObject* from, std::string_view path, std::string& why) const;

  JsonSceneSource& source_;
  std::string file_;
  std::vector<std::string>& errors_;
  // Where new objects are created: the scene being loaded, or the scene of templates for a prefab
  // file.
  Scene* scene_ = nullptr;
  GameObject* prefabRoot_ = nullptr;  // set while a prefab file resolves its references
  // True from the start of a prefab's build, while prefabRoot_ is known only at its end.
  // PlaceInstance needs to know the kind of file in between.
  bool prefabFile_ = false;
  // What a relative reference ("./Gun") starts from: a prefab file's root; in a scene, the
  // instance whose overrides are being read.
  GameObject* relativeBase_ = nullptr;
  std::vector<GameObject*> roots_;  // the scene's roots, while references resolve
  Location at_;
  std::vector<Deferred> deferred_;
  std::map<std::string, int, std::less<>> layers_;  // the file's own layer names
};

// Wrong keys or a missing "objects" don't end the build, so one run reports as much as possible.
// Only a document that isn't an object at all leaves nothing to go on with.
void FileLoader::BuildScene(const Json& doc, Scene& scene) {
  scene_ = &scene;
  At("/");
  if (!doc.is_object()) {
    Error("expected {\"objects\": [...]}, found " + JsonTypeName(doc));
    return;
  }
  for (const auto& [key, value] : doc.items())
    if (key != "objects" && key != "layers")
      Error("unknown key " + Shown(key) + " (a scene file has objects, layers)");
  // Comes before the objects, wherever "layers" stands in the file, because ReadLayer looks names
  // up in the table this fills.
  ReadLayers(doc);
  const auto objects = doc.find("objects");
  // ReadLayers leaves the location at a layer's name, so it is set back before "objects" is
  // checked.
  At("/");
  if (objects == doc.end()) {
    Error("missing key \"objects\"");
  } else if (!objects->is_array()) {
    Error("\"objects\" must be an array, found " + JsonTypeName(*objects));
  } else {
    for (std::size_t i = 0; i < objects->size(); ++i) BuildNode((*objects)[i], nullptr, "", i, 0);
  }
  ResolveDeferred();
}

// May return a root even though errors were reported; the caller has to check the error list and
// destroy the root in that case. Returns null when the document isn't an object or a variant's
// base can't be placed.
GameObject* FileLoader::BuildPrefab(const Json& doc, Scene& templates) {
  scene_ = &templates;
  At("/");
  if (!doc.is_object()) {
    Error("a prefab file holds one object, found " + JsonTypeName(doc));
    return nullptr;
  }
  prefabFile_ = true;
  ReadLayers(doc);
  // A variant: the file is an instance of its base prefab, with its overrides.
  GameObject* root = doc.contains("prefab") ? PlaceInstance(doc, nullptr, "", 0, true)
                                            : BuildObject(doc, nullptr, "", 0, 0, true);
  // Set only after the build. Until then Walk is called just from overrides, with a starting
  // object, and doesn't look at this.
  prefabRoot_ = root;
  // If a variant's base couldn't be placed, the root is null, but then no field has been read
  // either and nothing waits to be resolved.
  ResolveDeferred();
  return root;
}

void FileLoader::ReadLayers(const Json& doc) {
  const auto it = doc.find("layers");
  if (it == doc.end()) return;
  At("/", "layers");
  if (!it->is_object()) {
    Error("expected an object of layer names and numbers, found " + JsonTypeName(*it));
    return;
  }
  for (const auto& [name, value] : it->items()) {
    At("/", "layers." + name);
    // Only integers written without a sign or fraction count as unsigned, so -1 and 3.0 are
    // refused. The range is checked on the 64-bit value, before the cast to int could cut off a
    // large one.
    if (!value.is_number_unsigned() || value.get<uint64_t>() > 31) {
      Error("a layer is a whole number 0..31, found " + ShownValue(value));
      continue;
    }
    const int layer = static_cast<int>(value.get<uint64_t>());
    // A built-in name may be declared again with its own number: "UI": 5 passes, while "UI": 6 is
    // an error.
    for (const auto& [builtin, number] : kBuiltinLayers)
      if (builtin == name && number != layer)
        Error("the built-in layer " + Shown(name) + " is " + std::to_string(number));
    layers_[name] = layer;
  }
}

// Builds one entry of an "objects" or "children" array. The presence of "prefab" alone decides how
// it is read, so an entry with both "prefab" and "children" is an instance and gets an unknown key
// error for "children".
void FileLoader::BuildNode(const Json& j, GameObject* parent, const std::string& parentPath,
                           std::size_t index, int depth) {
  // Roots have depth 0, so levels 0 to 127 are built and an object at depth 128 is reported and
  // skipped along with everything below it.
  if (depth >= kMaxDepth) {
    At(ChildLabel(parentPath, index));
    Error("objects nested more than " + std::to_string(kMaxDepth) + " deep");
    return;
  }
  if (!j.is_object()) {
    At(ChildLabel(parentPath, index));
    Error("expected an object, found " + JsonTypeName(j));
    return;
  }
  if (j.contains("prefab"))
    PlaceInstance(j, parent, parentPath, index);
  else
    BuildObject(j, parent, parentPath, index, depth, false);
}

// Creates the object, then reads its settings, its components and last its children, which need it
// as their parent. Apart from creating the object, each step only reports its problems, so the
// result is never null.
GameObject* FileLoader::BuildObject(const Json& j, GameObject* parent,
                                    const std::string& parentPath, std::size_t index, int depth,
                                    bool prefabRoot) {
  At(ChildLabel(parentPath, index));
  // An object with a bad name is still built (under a stand-in name), so that the rest of it is
  // checked too.
  std::string name = "[" + std::to_string(index) + "]";
  const auto n = j.find("name");
  if (n == j.end()) {
    Error("missing key \"name\"");
  } else if (!n->is_string()) {
    Error("\"name\" must be text, found " + JsonTypeName(*n));
  } else if (std::string why = BadObjectName(n->get<std::string>()); !why.empty()) {
    Error(why);
  } else {
    name = n->get<std::string>();
  }

  GameObject& o = scene_->CreateObject(name, parent);
  // Must be set before components and children are read, because DeferObject stores the base at
  // the moment a reference is met.
  if (prefabRoot) relativeBase_ = &o;
  const std::string path = parentPath + "/" + name;
  At(path);
  // "layers" at a prefab's root belongs to the file and was already used by ReadLayers.
  for (const auto& [key, value] : j.items())
    if (!OneOf(key, kObjectKeys) && !(prefabRoot && key == "layers"))
      Error("unknown key " + Shown(key) + " (an object has " + ListOf(kObjectKeys) + ")");

  if (const auto v = j.find("active"); v != j.end()) ReadActive(o, *v);
  if (const auto v = j.find("tag"); v != j.end()) ReadTag(o, *v);
  if (const auto v = j.find("layer"); v != j.end()) ReadLayer(o, *v);
  const auto transform = j.find("transform");
  const auto rect = j.find("rect");
  if (transform != j.end() && rect != j.end()) {
    At(path);
    Error("an object has \"transform\" or \"rect\", not both");
  } else if (transform != j.end()) {
    ReadTransform(o.transform(), *transform, path);
  } else if (rect != j.end()) {
    ReadRect(o, *rect, path);
  }
  // Has to follow "rect": ReadComponents then finds the component that ReadRect made and fills it
  // in, where the other order would leave it to ReadRect to look for one.
  if (const auto v = j.find("components"); v != j.end()) ReadComponents(o, *v, path, false);
  if (const auto v = j.find("children"); v != j.end()) {
    if (!v->is_array()) {
      At(path);
      Error("\"children\" must be an array, found " + JsonTypeName(*v));
    } else {
      for (std::size_t i = 0; i < v->size(); ++i) BuildNode((*v)[i], &o, path, i, depth + 1);
    }
  }
  return &o;
}

// Copies the prefab's template and then lays the file's changes over it: first "transform" or
// "rect", then "overrides". Where both set the same value, the one in "overrides" therefore wins.
// Returns null, with the error reported, when there is nothing to copy.
GameObject* FileLoader::PlaceInstance(const Json& j, GameObject* parent,
                                      const std::string& parentPath, std::size_t index,
                                      bool variant) {
  At(ChildLabel(parentPath, index));
  for (const auto& [key, value] : j.items())
    if (!OneOf(key, kInstanceKeys) && !(variant && key == "layers"))
      Error("unknown key " + Shown(key) + " (a prefab instance has " + ListOf(kInstanceKeys) + ")");
  // Indexing a const Json requires the key to exist; both callers have checked that it does.
  const Json& prefab = j["prefab"];
  if (!prefab.is_string()) {
    Error("\"prefab\" must be a prefab's name, found " + JsonTypeName(prefab));
    return nullptr;
  }
  // Stays empty when the name is absent or unusable, and the copy then takes the prefab's own
  // name. A bad name is still reported, and the rest of the instance is still checked.
  std::string name;
  if (const auto n = j.find("name"); n != j.end()) {
    if (!n->is_string())
      Error("\"name\" must be text, found " + JsonTypeName(*n));
    else if (std::string why = BadObjectName(n->get<std::string>()); !why.empty())
      Error(why);
    else
      name = n->get<std::string>();
  }
  GameObject* original = Prefab(prefab.get<std::string>());
  if (!original) return nullptr;

  GameObject& copy = Copy(*original, parent);
  copy.SetName(name.empty() ? original->name() : name);
  const std::string path = parentPath + "/" + copy.name();
  // In a prefab file "./" stays the file's root, however deep the instance.
  if (!prefabFile_ || variant) relativeBase_ = &copy;
  const auto transform = j.find("transform");
  const auto rect = j.find("rect");
  if (transform != j.end() && rect != j.end()) {
    At(path);
    Error("an instance has \"transform\" or \"rect\", not both");
  } else if (transform != j.end()) {
    ReadTransform(copy.transform(), *transform, path);
  } else if (rect != j.end()) {
    ReadRect(copy, *rect, path);
  }
  if (const auto v = j.find("overrides"); v != j.end()) ApplyOverride(copy, *v, path, true);
  // Plain scene objects read after this have no "./" base, and ResolveDeferred reports a relative
  // path from them. References met in the overrides already hold their own copy of the base.
  if (!prefabFile_) relativeBase_ = nullptr;
  return &copy;
}

GameObject& FileLoader::Copy(const GameObject& original, GameObject* parent) {
  // The scene being built isn't live, so the copy gets no hooks. Instantiate places a copy
  // without a parent in the active scene, so a root copy is made under a stand-in first.
  Engine& engine = source_.engine_;
  if (parent) {
    GameObject& copy = engine.Instantiate(original, &parent->transform());
    return copy;
  }
  // Created in the scene being built, so the copy lands there too and not in the active scene.
  GameObject& holder = scene_->CreateObject("(instance)");
  GameObject& copy = engine.Instantiate(original, &holder.transform());
  // The copy must leave the holder before the holder is destroyed, or it would go with it.
  copy.transform().SetParent(nullptr, false);
  engine.DestroyImmediate(holder);
  return copy;
}

void FileLoader::ReadActive(GameObject& o, const Json& v) {
  if (v.is_boolean())
    o.SetActive(v.get<bool>());
  else
    Error("\"active\" must be true or false, found " + JsonTypeName(v));
}

void FileLoader::ReadTag(GameObject& o, const Json& v) {
  if (v.is_string())
    o.SetTag(v.get<std::string>());
  else
    Error("\"tag\" must be text, found " + JsonTypeName(v));
}

// Accepts a number 0..31 or a name. A whole number outside the range gets the range error; a
// fraction such as 2.5 is neither an integer nor text and gets the error about kinds.
void FileLoader::ReadLayer(GameObject& o, const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() <= 31)
      o.SetLayer(static_cast<int>(v.get<uint64_t>()));
    else
      Error("a layer number is 0..31, found " + ShownValue(v));
    return;
  }
  if (!v.is_string()) {
    Error("\"layer\" must be a number 0..31 or a layer's name, found " + JsonTypeName(v));
    return;
  }
  const std::string& name = v.get_ref<const std::string&>();
  // The file's own names are tried before the built-in ones. The order can't change a valid file's
  // result, as ReadLayers reports a built-in name declared with another number.
  if (const auto it = layers_.find(name); it != layers_.end()) {
    o.SetLayer(it->second);
    return;
  }
  for (const auto& [builtin, number] : kBuiltinLayers)
    if (builtin == name) {
      o.SetLayer(number);
      return;
    }
  Error("unknown layer " + Shown(name) + " (declare it in the file's \"layers\")");
}

// Sets only the parts that are given: an instance with just "position" keeps the prefab's rotation
// and scale.
void FileLoader::ReadTransform(Transform& t, const Json& j, const std::string& path) {
  At(path, "transform");
  if (!j.is_object()) {
    Error("expected {\"position\": [x,y,z], \"euler\": [x,y,z], \"scale\": [x,y,z]}, found " +
          JsonTypeName(j));
    return;
  }
  for (const auto& [key, value] : j.items()) {
    At(path, "transform." + key);
    // Each branch loads v with the current value before reading into it, so whatever the codec
    // leaves untouched keeps what the transform had.
    Vec3 v;
    if (key == "position") {
      v = t.localPosition();
      FieldCodec<Vec3>::Read(value, v, *this);
      t.SetLocalPosition(v);
    } else if (key == "euler") {
      v = t.localEulerAngles();
      FieldCodec<Vec3>::Read(value, v, *this);
      t.SetLocalEulerAngles(v);
    } else if (key == "scale") {
      v = t.localScale();
      FieldCodec<Vec3>::Read(value, v, *this);
      t.SetLocalScale(v);
    } else {
      Error("unknown key (a transform has position, euler, scale)");
    }
  }
  At(path);
}

// Fills in the object's rect component, adding one if it has none. On a prefab copy this edits the
// copied component, so fields that aren't mentioned keep the prefab's values.
void FileLoader::ReadRect(GameObject& o, const Json& j, const std::string& path) {
  At(path, "rect");
  const TypeInfo* type = ComponentRegistry::Get().Find(source_.rectTypeName());
  if (!type) {
    Error("no component type " + source_.rectTypeName() + " is registered to take a rect");
    return;
  }
  if (!j.is_object()) {
    Error("expected an object of " + type->name + " fields, found " + JsonTypeName(j));
    return;
  }
  Component* rect = nullptr;
  // Compares the exact dynamic type: a component of a class derived from the rect type doesn't
  // match.
  for (const auto& c : o.components())
    if (std::type_index(typeid(*c)) == type->type) {
      rect = c.get();
      break;
    }
  // Added only after the type and the JSON kind have been checked, so a malformed "rect" adds no
  // component.
  if (!rect) rect = &o.AddComponent(type->create());
  for (const auto& [key, value] : j.items()) {
    At(path, "rect." + key);
    const FieldInfo* field = type->FindField(key);
    if (!field) {
      std::string known;
      for (const FieldInfo& f : type->fields) known += (known.empty() ? "" : ", ") + f.name;
      Error("unknown field (a rect has " + known + ")");
      continue;
    }
    field->read(*rect, value, *this);
  }
  At(path);
}

// Has two modes. For an object, each entry adds a component, apart from the single ones; for an
// override, each entry edits a component that exists and none is ever added. A bad entry is
// reported and skipped, and the following ones are still read.
void FileLoader::ReadComponents(GameObject& o, const Json& list, const std::string& path,
                                bool override) {
  const std::string what = override ? "overrides.components" : "";
  At(path, what);
  if (!list.is_array()) {
    Error("\"components\" must be an array, found " + JsonTypeName(list));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    // Position is all that is known until the type is read; after that, messages use the type's
    // name, as in "Button.onClick".
    At(path, (override ? what : "components") + "[" + std::to_string(i) + "]");
    if (!c.is_object()) {
      Error("expected {\"type\": NAME, ...}, found " + JsonTypeName(c));
      continue;
    }
    const auto t = c.find("type");
    if (t == c.end() || !t->is_string()) {
      Error(t == c.end() ? "missing key \"type\""
                         : "\"type\" must be a component type's name, found " + JsonTypeName(*t));
      continue;
    }
    const std::string& typeName = t->get_ref<const std::string&>();
    const TypeInfo* type = ComponentRegistry::Get().Find(typeName);
    if (!type) {
      At(path);
      Error("unknown component type " + Shown(typeName));
      continue;
    }
    // An override reaches the object's component of that type at "index" (from 0; the first
    // when it isn't given): a second BoxCollider is {"type": "BoxCollider", "index": 1}.
    std::uint64_t index = 0;
    if (const auto ix = c.find(kComponentIndexKey); ix != c.end()) {
      if (!override) {
        At(path, type->name + "." + kComponentIndexKey);
        Error("\"index\" picks a component to override; it belongs in an instance's overrides");
        continue;
      }
      if (!ix->is_number_unsigned()) {
        At(path, type->name + "." + kComponentIndexKey);
        Error("expected a whole number from 0 (which " + type->name + " of the object), found " +
              ix->dump());
        continue;
      }
      index = ix->get<std::uint64_t>();
    }
    // Transform, and the rect component once "rect" made it, are one to an object.
    Component* target = nullptr;
    // Even outside overrides, an entry of such a type edits the component already on the object
    // when there is one. Index is 0 in that case, so the first match is taken.
    const bool single = type->type == typeid(Transform) || type->name == source_.rectTypeName();
    // Counts components of this type only, since the increment runs after the type has matched.
    // For index 1 the first collider compares 0 with 1 and is passed over, and the second compares
    // 1 with 1 and is taken. If none is taken, this ends as the number present.
    std::uint64_t found = 0;
    if (override || single)
      for (const auto& existing : o.components())
        if (std::type_index(typeid(*existing)) == type->type && found++ == index) {
          target = existing.get();
          break;
        }
    if (!target && override) {
      if (index == 0) {
        At(path, type->name);
        Error("the instance has no " + type->name + " to override");
      } else {
        At(path, type->name + "[" + std::to_string(index) + "]");
        Error("the instance has " + std::to_string(found) + " " + type->name +
              (found == 1 ? "" : "s") + " (index 0.." + std::to_string(found - 1) +
              "), none at index " + std::to_string(index));
      }
      continue;
    }
    // Other types are added once per entry, so listing BoxCollider twice gives the object two.
    if (!target) target = &o.AddComponent(type->create());
    ReadFields(*target, *type, c, path);
  }
  At(path);
}

void FileLoader::ReadFields(Component& c, const TypeInfo& type, const Json& j,
                            const std::string& path) {
  for (const auto& [key, value] : j.items()) {
    // Both keys were used by ReadComponents to choose the component and are not fields.
    if (key == "type" || key == kComponentIndexKey) continue;
    At(path, type.name + "." + key);
    // Handled ahead of the type's fields because it is a setting of Component itself; a field
    // registered under this name would never be reached.
    if (key == "enabled") {
      if (value.is_boolean())
        c.SetEnabled(value.get<bool>());
      else
        Error("expected true or false, found " + JsonTypeName(value));
      continue;
    }
    const FieldInfo* field = type.FindField(key);
    if (!field) {
      std::string known;
      for (const FieldInfo& f : type.fields) known += (known.empty() ? "" : ", ") + f.name;
      Error("unknown field (" + type.name + " has " + (known.empty() ? "no fields" : known) + ")");
      continue;
    }
    field->read(c, value, *this);
  }
  At(path);
}

// Called with top set for the instance itself and without it for the objects listed under
// "objects". Those inner overrides may hold neither "objects" nor "materials", so the recursion
// goes one level deep.
void FileLoader::ApplyOverride(GameObject& o, const Json& j, const std::string& path, bool top) {
  At(path, "overrides");
  if (!j.is_object()) {
    Error("expected an object, found " + JsonTypeName(j));
    return;
  }
  // A material swap applies to the prefab's own objects first, so that an object's own
  // override of its materials, and children the overrides add, keep what they say.
  if (const auto swap = j.find("materials"); swap != j.end() && top) {
    At(path, "overrides.materials");
    // All replacements are checked before any is applied, so one that isn't text means no material
    // is swapped.
    bool valid = swap->is_object();
    for (const auto& [from, to] : swap->items()) valid = valid && to.is_string();
    if (valid)
      SwapMaterials(o, *swap);
    else
      Error("expected {\"old material\": \"new material\", ...}, found " + JsonTypeName(*swap));
  }
  for (const auto& [key, value] : j.items()) {
    At(path, "overrides." + key);
    if (key == "materials" && top) {
      continue;
    } else if (key == "active") {
      ReadActive(o, value);
    } else if (key == "tag") {
      ReadTag(o, value);
    } else if (key == "layer") {
      ReadLayer(o, value);
    } else if (key == "transform") {
      ReadTransform(o.transform(), value, path);
    } else if (key == "rect") {
      ReadRect(o, value, path);
    } else if (key == "components") {
      ReadComponents(o, value, path, true);
    } else if (key == "children") {
      // Added after the prefab's own children; depth counts from here, a prefab being shallow.
      if (!value.is_array()) {
        Error("\"children\" must be an array, found " + JsonTypeName(value));
        continue;
      }
      // Taken once, before adding, because the count grows with each child. If the prefab has 3
      // children, the first added one is labelled "[3]" in messages.
      const std::size_t first = o.transform().childCount();
      for (std::size_t i = 0; i < value.size(); ++i) BuildNode(value[i], &o, path, first + i, 1);
    } else if (key == "objects" && top) {
      if (!value.is_object()) {
        Error("expected {\"Child/Path\": OVERRIDE, ...}, found " + JsonTypeName(value));
        continue;
      }
      for (const auto& [relative, inner] : value.items()) {
        std::string why;
        GameObject* target = Walk(&o, relative, why);
        if (!target) {
          // Set again for each failure, because an override applied earlier in this loop has moved
          // the location to its own object.
          At(path, "overrides.objects");
          Error("no object " + Shown(relative) + " in the instance: " + why);
          continue;
        }
        ApplyOverride(*target, inner, path + "/" + relative, false);
      }
    } else {
      Error(std::string("unknown key (an override has active, tag, layer, transform, rect, "
                        "components, children") +
            (top ? ", objects, materials)" : ")"));
    }
  }
  At(path);
}

// Every material field of every component in the copy that names a material of the map names
// its replacement instead; the others keep theirs.
void FileLoader::SwapMaterials(GameObject& o, const Json& map) {
  for (const std::unique_ptr<Component>& c : o.components()) {
    const TypeInfo* type = ComponentRegistry::Get().Of(*c);
    if (!type) continue;
    for (const FieldInfo& f : type->fields) {
      // Fields are recognised by their registered kind, and the swap goes through their JSON form:
      // written out, names replaced, read back. A field without a writer can't take part.
      if (!f.write || (f.kind != "Material asset" && f.kind != "array of Material asset")) continue;
      Json value = f.write(*c);
      bool changed = false;
      // Looks each name up once, so replacements don't chain: {"A": "B", "B": "A"} exchanges the
      // two. With {"Red": "Green"}, the array ["Red", "Blue", "Red"] becomes ["Green", "Blue",
      // "Green"].
      const auto swap = [&](Json& name) {
        if (!name.is_string()) return;
        const auto to = map.find(name.get<std::string>());
        if (to == map.end()) return;
        name = *to;
        changed = true;
      };
      if (value.is_array())
        for (Json& e : value) swap(e);
      else
        swap(value);
      // Reading back loads the replacement by name and reports a missing one at the current
      // location; fields without a match aren't written to at all.
      if (changed) f.read(*c, value, *this);
    }
  }
  // Goes down the whole copy, including objects that came from prefabs nested in the template.
  for (int i = 0; i < o.transform().childCount(); ++i)
    SwapMaterials(o.transform().GetChild(i)->gameObject(), map);
}

void FileLoader::ResolveDeferred() {
  if (!prefabRoot_) roots_ = scene_->rootObjects();  // they stay as they are from here on
  // A resolver may defer again, so the list may grow while it is walked.
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    // Moved out of the list and reached by index, because a resolver that defers again may make
    // the vector reallocate and invalidate references and iterators.
    Deferred d = std::move(deferred_[i]);
    // Errors from here and from the resolver then point to where the reference was written, not to
    // where loading ended.
    at_ = d.at;
    std::string why;
    GameObject* o = nullptr;
    // True for "." and for paths beginning with "./". "./Gun" walks "Gun" from the base, and
    // "/Root/Child" walks "Root/Child" from the roots.
    const bool relative = d.path == "." || d.path.rfind("./", 0) == 0;
    if (relative && !d.base)
      why = "a path from \"./\" belongs in a prefab or in an instance's overrides";
    else if (d.path == ".")
      o = d.base;
    else if (relative)
      o = Walk(d.base, std::string_view(d.path).substr(2), why);
    else if (d.path.empty() || d.path.front() != '/')
      why = "a path starts at the root, as in \"/Root/Child\", or at \"./\" in a prefab";
    else
      o = Walk(nullptr, std::string_view(d.path).substr(1), why);
    if (o)
      d.resolve(o);
    else
      Error("unresolved reference " + Shown(d.path) + ": " + why);
  }
  deferred_.clear();
  At("/");
}

// Takes the path one name at a time and requires exactly one match at each step. For "Body/Gun" it
// finds the single child "Body", makes it current, cuts the path to "Gun" and returns the match,
// as no '/' is left. Two children named "Gun" make the path ambiguous, and neither is returned.
GameObject* FileLoader::Walk(const GameObject* from, std::string_view path,
                             std::string& why) const {
  const GameObject* current = from;
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    GameObject* found = nullptr;
    int count = 0;
    auto look = [&](GameObject* o) {
      if (o->name() != part) return;
      found = found ? found : o;
      ++count;
    };
    if (current) {
      for (const auto& c : current->children()) look(c.get());
    } else if (prefabRoot_) {
      // The scene of templates also holds the roots of other prefabs, which a path in this file
      // must not reach.
      look(prefabRoot_);
    } else {
      for (GameObject* root : roots_) look(root);
    }
    if (count != 1) {
      if (count > 1)
        why = std::to_string(count) + " objects named " + Shown(part) + " under " +
              (current ? current->Path() : std::string("the scene's root")) +
              ", so the path is ambiguous";
      else if (part.empty())
        why = "the path has an empty name";
      else if (current)
        why = current->Path() + " has no child " + Shown(part);
      else if (prefabRoot_)
        why = "a prefab's paths start at its root, /" + prefabRoot_->name();
      else
        why = "no root object " + Shown(part);
      return nullptr;
    }
    if (slash == std::string_view::npos) return found;
    path = path.substr(slash + 1);
    current = found;
  }
}

JsonSceneSource::JsonSceneSource(Engine& engine, std::filesystem::path assetsRoot)
    : engine_(engine), root_(std::move(assetsRoot)), displayRoot_(DisplayRoot(root_)) {}

JsonSceneSource::~JsonSceneSource() = default;

// generic_string writes '/' on every platform, so messages look the same everywhere.
std::string JsonSceneSource::DisplayPath(const std::filesystem::path& relative) const {
  return displayRoot_ + "/" + relative.generic_string();
}

// Returns null with one located message when the name is invalid, the file can't be read or the
// JSON doesn't parse. Nothing is built yet, so mistakes in the scene's content show up only in
// Build.
std::unique_ptr<SceneData> JsonSceneSource::Read(const std::string& name, std::string& error) {
  if (!IsValidSceneName(name)) {
    error = "invalid scene name " + Shown(name) + " (letters, digits, _ and - only)";
    return nullptr;
  }
  const std::filesystem::path relative = "scenes/" + name + ".json";
  std::string text;
  if (!ReadTextFile(root_ / relative, text)) {
    error = DisplayPath(relative) + ": /: no such scene file";
    return nullptr;
  }
  return Parse(DisplayPath(relative), text, error);
}

std::unique_ptr<SceneData> JsonSceneSource::Parse(std::string file, std::string_view text,
                                                  std::string& error) {
  auto data = std::make_unique<JsonSceneData>();
  if (!ParseJson(file, text, data->doc, error)) return nullptr;
  data->file = std::move(file);
  return data;
}

// On failure the error text is replaced by a summary of the first lines; on success it is left as
// it was.
bool JsonSceneSource::Build(const SceneData& data, Scene& scene, std::string& error) {
  const std::vector<std::string> errors = BuildAll(data, scene);
  if (errors.empty()) return true;
  error.clear();
  for (std::size_t i = 0; i < errors.size() && i < kErrorsInMessage; ++i)
    error += (i ? "; " : "") + errors[i];
  if (errors.size() > kErrorsInMessage)
    error += "; and " + std::to_string(errors.size() - kErrorsInMessage) + " more";
  return false;
}

std::vector<std::string> JsonSceneSource::BuildAll(const SceneData& data, Scene& scene) {
  const auto* d = dynamic_cast<const JsonSceneData*>(&data);
  if (!d) return {"the scene data wasn't read by a JsonSceneSource"};
  std::vector<std::string> errors;
  FileLoader loader(*this, d->file, errors);
  loader.BuildScene(d->doc, scene);
  if (errors.empty()) return errors;
  Dedupe(errors);
  // Destroys every root the scene has, not just those made here, so the scene handed in should
  // hold nothing that must survive a failed load.
  for (GameObject* root : scene.rootObjects()) engine_.DestroyImmediate(*root);
  return errors;
}

// The counterpart of FileLoader::Prefab for callers outside a file: each failure leaves at least
// one line in errors.
GameObject* JsonSceneSource::LoadPrefab(const std::string& name, std::vector<std::string>& errors) {
  std::string refusal;
  // FindPrefab appends lines only when the prefab's file has errors. For an invalid name or a
  // missing file the count is unchanged, and the refusal is turned into a line instead.
  const std::size_t before = errors.size();
  GameObject* t = FindPrefab(name, errors, refusal);
  if (!t && errors.size() == before)
    errors.push_back(DisplayPath("prefabs/" + name + ".json") + ": /: " + refusal);
  return t;
}

// Returns the prefab's template, loading it on first use. A known entry is either still loading,
// which means a cycle, or has a living root, or has remembered errors; if none of these holds, it
// is loaded again. The refusal is set whenever the result is null.
GameObject* JsonSceneSource::FindPrefab(const std::string& name, std::vector<std::string>& errors,
                                        std::string& refusal) {
  if (!IsValidAssetName(name)) {
    refusal = "invalid prefab name " + Shown(name) +
              " (letters, digits, _ and - in parts separated by /)";
    return nullptr;
  }
  if (const auto it = prefabs_.find(name); it != prefabs_.end()) {
    const PrefabEntry& e = it->second;
    if (e.loading) {
      std::string chain;
      // Starts the chain at the repeated name, leaving out whatever led there: with X, A and B
      // loading, a request for A gives "A -> B -> A".
      const auto from = std::find(loadingPrefabs_.begin(), loadingPrefabs_.end(), name);
      for (auto p = from; p != loadingPrefabs_.end(); ++p) chain += *p + " -> ";
      refusal = "prefab " + name + " contains itself or is based on itself: " + chain + name;
      return nullptr;
    }
    if (GameObject* root = e.root.Get()) return root;
    if (!e.errors.empty()) {
      errors.insert(errors.end(), e.errors.begin(), e.errors.end());
      refusal = "prefab " + name + " has errors";
      return nullptr;
    }
    // Its template went with the engine's templates: load it again.
  }
  const std::filesystem::path relative = "prefabs/" + name + ".json";
  const std::string file = DisplayPath(relative);
  std::string text;
  // A missing file isn't remembered: there may be any number of such names.
  if (!ReadTextFile(root_ / relative, text)) {
    refusal = "no prefab " + name + " (" + file + " is missing)";
    return nullptr;
  }

  PrefabEntry& entry = prefabs_[name];  // stays put while others are added
  // Clears what is left of an entry whose template is gone.
  entry = PrefabEntry{};
  // Marked before building, because an instance inside the file may ask for this same name, and
  // without the mark that would recurse without end.
  entry.loading = true;
  loadingPrefabs_.push_back(name);
  std::vector<std::string> fileErrors;
  GameObject* root = nullptr;
  Json doc;
  std::string parseError;
  if (ParseJson(file, text, doc, parseError)) {
    FileLoader loader(*this, file, fileErrors);
    root = loader.BuildPrefab(doc, engine_.scenes().templates());
  } else {
    fileErrors.push_back(parseError);
  }
  // Nested loads push and pop in pairs, so the last name here is this prefab's own.
  loadingPrefabs_.pop_back();
  entry.loading = false;
  if (fileErrors.empty() && root) {
    entry.root = Ref<GameObject>(root);
    return root;
  }
  // A tree built from a file with errors isn't kept among the templates.
  if (root) engine_.DestroyImmediate(*root);
  Dedupe(fileErrors);
  // Later requests are answered with these lines, without reading and building the file again for
  // every instance.
  entry.errors = fileErrors;
  errors.insert(errors.end(), fileErrors.begin(), fileErrors.end());
  refusal = "prefab " + name + " has errors";
  return nullptr;
}

Asset* JsonSceneSource::LoadAsset(const std::type_info& type, const std::string& name,
                                  std::vector<std::string>& errors) {
  AssetProblem problem;
  Asset* a = FindAsset(type, name, problem);
  if (!a) {
    // A file that was found but failed to load is named as the place of the error. Problems
    // without a file, such as an invalid name, are placed at the assets folder.
    if (!problem.file.empty())
      errors.push_back(problem.file + ": /: " + problem.detail);
    else
      errors.push_back(displayRoot_ + ": /: " + problem.message);
  }
  return a;
}

// Returns the asset of this type and name, loading it if it isn't held already. On failure,
// message is filled in for use at any location, while file and detail are set only when an
// existing file couldn't be loaded.
Asset* JsonSceneSource::FindAsset(const std::type_info& type, const std::string& written,
                                  AssetProblem& problem) {
  const AssetKind* kind = AssetKinds::Find(type);
  const std::string kindName(TypeNameOf(type));
  if (!kind) {
    problem.message = "no asset kind is registered for " + kindName;
    return nullptr;
  }
  // "audio/whoosh" and "whoosh" name the same file of a kind kept in assets/audio.
  std::string name = written;
  // Requires at least one character after the '/', which also keeps the index in range. With
  // folder "audio", "audio/whoosh" becomes "whoosh"; "audiobook" stays whole, and "audio/" stays
  // too and then fails the name check.
  if (name.size() > kind->folder.size() + 1 &&
      name.compare(0, kind->folder.size(), kind->folder) == 0 && name[kind->folder.size()] == '/')
    name.erase(0, kind->folder.size() + 1);
  if (!IsValidAssetName(name)) {
    problem.message = "invalid asset name " + Shown(written) +
                      " (letters, digits, _ and - in parts separated by /)";
    return nullptr;
  }
  // Made from the shortened name, so both spellings share an entry. The type is part of the key
  // because assets of different kinds may have the same name.
  const auto key = std::make_pair(std::type_index(type), name);
  if (const auto it = assets_.find(key); it != assets_.end()) {
    // If the asset has gone and no problem was recorded, control falls through and the file is
    // loaded again.
    if (Asset* a = it->second.asset.Get()) return a;
    if (!it->second.problem.message.empty()) {
      problem = it->second.problem;
      return nullptr;
    }
  }
  std::filesystem::path relative;
  // The first extension with an existing file wins, so their order in the kind decides between
  // files that share a name.
  for (const std::string& ext : kind->extensions) {
    const std::filesystem::path candidate = std::filesystem::path(kind->folder) / (name + ext);
    // With an error code, a path that can't be examined counts as missing instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(root_ / candidate, ec)) {
      relative = candidate;
      break;
    }
  }
  if (relative.empty()) {
    std::string looked;
    for (const std::string& ext : kind->extensions)
      looked += (looked.empty() ? "" : " or ") + DisplayPath(kind->folder + "/" + name + ext);
    problem.message =
        "no " + kindName + " " + name + " (" +
        (looked.empty() ? "its kind has no file extensions" : looked + " is missing") + ")";
    return nullptr;  // not remembered, like a missing prefab
  }
  std::string loadError;
  std::unique_ptr<Asset> made = kind->load(name, (root_ / relative).string(), loadError);
  if (!made) {
    problem.file = DisplayPath(relative);
    problem.detail = loadError.empty() ? "could not be loaded" : loadError;
    problem.message = kindName + " " + name + ": " + problem.file + ": " + problem.detail;
    assets_[key] = AssetEntry{{}, problem};
    return nullptr;
  }
  // Assets takes ownership; the entry keeps only a Ref, which is why the lookup above has to check
  // that the asset still exists.
  Asset& added = Assets::Add(std::move(made));
  assets_[key] = AssetEntry{Ref<Asset>(&added), {}};
  return &added;
}

}  // namespace sb
