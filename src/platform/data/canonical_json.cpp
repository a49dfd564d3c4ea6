#include "platform/data/canonical_json.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"

namespace sb {
namespace {

using Ordered = nlohmann::ordered_json;

// How a kind of file is laid out: its line width; the key (if any) whose list of objects may
// hang from its object's first line (a clip's track opens with its path and property, and its
// keys follow one a line); and whether an instance without overrides keeps to one line however
// long, so that a scene's layout reads one placed prefab a line.
struct Layout {
  std::size_t width = 100;
  std::string_view hangingList;
  bool instancesOnOneLine = false;
};

Layout LayoutOf(DataFileKind kind) {
  switch (kind) {
    case DataFileKind::Scene:
    case DataFileKind::Prefab:
      return {100, {}, true};
    case DataFileKind::Clip:
      return {100, "keys", false};
    case DataFileKind::Schema:
      return {160, {}, false};  // read by editors more than by people: a field's definition a line
    case DataFileKind::Other:
      break;
  }
  return {};
}

// An instance ("prefab" and "name") that changes nothing inside the copy.
bool IsPlainInstance(const Ordered& v) {
  return v.is_object() && v.contains("prefab") && v.contains("name") && !v.contains("overrides");
}

// Key orders; keys not listed follow by name.
constexpr std::string_view kSceneKeys[] = {"layers", "objects"};
constexpr std::string_view kObjectKeyOrder[] = {"name",      "prefab",     "active",    "tag",
                                                "layer",     "layers",     "transform", "rect",
                                                "overrides", "components", "children"};
constexpr std::string_view kInstanceKeyOrder[] = {"prefab",    "name", "layers",
                                                  "transform", "rect", "overrides"};
constexpr std::string_view kTransformKeys[] = {"position", "euler", "scale"};
constexpr std::string_view kOverrideKeys[] = {"active",    "tag",     "layer",
                                              "transform", "rect",    "components",
                                              "children",  "objects", "materials"};
constexpr std::string_view kClipKeys[] = {"length", "wrapMode", "tracks", "events"};
constexpr std::string_view kTrackKeys[] = {"path", "property", "interpolation", "keys"};
constexpr std::string_view kKeyKeys[] = {"time", "value"};
constexpr std::string_view kEventKeys[] = {"time", "method", "arg", "component"};
constexpr std::string_view kRefKeys[] = {"ref", "component", "prefab", "asset"};
constexpr std::string_view kBindingKeys[] = {"target", "component", "method", "arg"};

// The object's keys: those of order first, in its order, then the rest by name.
template <class Keys>
std::vector<std::string> KeysInOrder(const nlohmann::json& j, const Keys& order) {
  std::vector<std::string> keys;
  for (std::string_view k : order)
    if (j.contains(k)) keys.emplace_back(k);
  for (const auto& [key, value] : j.items())
    if (std::find(std::begin(order), std::end(order), key) == std::end(order)) keys.push_back(key);
  return keys;
}

// A value below the level this writer knows: keys by name, except references and bindings, which
// read best in their own order, and the records of a field (order: their keys), in theirs.
Ordered Plain(const nlohmann::json& j, const std::vector<std::string>* order = nullptr) {
  if (j.is_array()) {
    Ordered out = Ordered::array();
    for (const auto& e : j) out.push_back(Plain(e, order));
    return out;
  }
  if (!j.is_object()) return Ordered(j);
  std::vector<std::string> keys;
  if (order && !order->empty())
    keys = KeysInOrder(j, *order);
  else if (j.contains("target") && j.contains("method"))
    keys = KeysInOrder(j, kBindingKeys);
  else
    keys = KeysInOrder(j, kRefKeys);
  Ordered out = Ordered::object();
  for (const std::string& k : keys) out[k] = Plain(j[k]);
  return out;
}

// Reading a value into a component, only to compare it with the default: nothing is looked up.
class ProbeContext final : public LoadContext {
 public:
  void Error(const std::string&) override { failed = true; }
  void DeferObject(const std::string&, std::function<void(GameObject*)>) override { looked = true; }
  GameObject* Prefab(const std::string&) override {
    looked = true;
    return nullptr;
  }
  Asset* LoadAsset(const std::type_info&, const std::string&) override {
    looked = true;
    return nullptr;
  }
  bool failed = false;
  bool looked = false;
};

// True when a file that leaves the field out loads the same component.
bool IsDefault(const TypeInfo& type, const FieldInfo& field, const nlohmann::json& value) {
  if (!field.write) return false;
  std::unique_ptr<Component> probe = type.create();
  ProbeContext ctx;
  field.read(*probe, value, ctx);
  if (ctx.failed || ctx.looked) return false;
  return field.write(*probe) == field.write(type.Prototype());
}

bool IsNumbers(const nlohmann::json& j, std::initializer_list<double> values) {
  if (!j.is_array() || j.size() != values.size()) return false;
  std::size_t i = 0;
  for (double v : values) {
    if (!j[i].is_number() || j[i].get<double>() != v) return false;
    ++i;
  }
  return true;
}

class Canonicalizer {
 public:
  Ordered Document(const nlohmann::json& doc, DataFileKind kind) {
    if (!doc.is_object()) return Plain(doc);
    switch (kind) {
      case DataFileKind::Scene: {
        Ordered out = Ordered::object();
        for (const std::string& k : KeysInOrder(doc, kSceneKeys)) {
          if (k == "objects" && doc[k].is_array()) {
            Ordered list = Ordered::array();
            for (const auto& o : doc[k]) list.push_back(Node(o));
            out[k] = std::move(list);
          } else {
            out[k] = Plain(doc[k]);
          }
        }
        return out;
      }
      case DataFileKind::Prefab:
        return Node(doc);
      case DataFileKind::Clip:
        return Clip(doc);
      case DataFileKind::Schema:
      case DataFileKind::Other:
        break;
    }
    return Plain(doc);
  }

 private:
  // An object or an instance (a variant, at a prefab file's root).
  Ordered Node(const nlohmann::json& j) {
    if (!j.is_object()) return Plain(j);
    const bool instance = j.contains("prefab");
    Ordered out = Ordered::object();
    for (const std::string& k :
         instance ? KeysInOrder(j, kInstanceKeyOrder) : KeysInOrder(j, kObjectKeyOrder)) {
      const nlohmann::json& v = j[k];
      if (instance) {
        if (k == "transform" && v.is_object())
          out[k] = Ordered(Transform(v, false));
        else if (k == "rect" && v.is_object())
          out[k] = Rect(v, false);
        else if (k == "overrides" && v.is_object()) {
          if (!v.empty()) out[k] = Override(v, true);
        } else
          out[k] = Plain(v);
        continue;
      }
      if (k == "active" && v == true) continue;
      if (k == "tag" && v == "Untagged") continue;
      if (k == "layer" && v == 0) continue;  // "Default" may be the file's own name
      if (k == "transform" && v.is_object()) {
        Ordered t = Transform(v, true);
        if (!t.empty()) out[k] = std::move(t);
      } else if (k == "rect" && v.is_object()) {
        out[k] = Rect(v, true);  // even empty: it makes the object a rect
      } else if (k == "components" && v.is_array()) {
        if (v.empty()) continue;
        Ordered list = Ordered::array();
        for (const auto& c : v) list.push_back(ComponentEntry(c, true));
        out[k] = std::move(list);
      } else if (k == "children" && v.is_array()) {
        if (v.empty()) continue;
        Ordered list = Ordered::array();
        for (const auto& c : v) list.push_back(Node(c));
        out[k] = std::move(list);
      } else {
        out[k] = Plain(v);
      }
    }
    return out;
  }

  Ordered Transform(const nlohmann::json& j, bool dropDefaults) {
    Ordered out = Ordered::object();
    for (const std::string& k : KeysInOrder(j, kTransformKeys)) {
      if (dropDefaults && ((k == "position" && IsNumbers(j[k], {0, 0, 0})) ||
                           (k == "euler" && IsNumbers(j[k], {0, 0, 0})) ||
                           (k == "scale" && IsNumbers(j[k], {1, 1, 1}))))
        continue;
      out[k] = Plain(j[k]);
    }
    return out;
  }

  Ordered Rect(const nlohmann::json& j, bool dropDefaults) {
    const TypeInfo* type = ComponentRegistry::Get().Find("RectTransform");
    return Fields(type, j, dropDefaults, {});
  }

  // A component entry {"type": ..., ...}; defaults go only where the component is made new.
  Ordered ComponentEntry(const nlohmann::json& c, bool dropDefaults) {
    if (!c.is_object()) return Plain(c);
    const auto t = c.find("type");
    const TypeInfo* type = t != c.end() && t->is_string()
                               ? ComponentRegistry::Get().Find(t->get<std::string>())
                               : nullptr;
    // A Transform or RectTransform entry merges onto the object's own, which "transform" or
    // "rect" may already have set: there a default value is a change.
    if (type && (type->name == "Transform" || type->name == "RectTransform")) dropDefaults = false;
    Ordered out = Ordered::object();
    if (t != c.end()) out["type"] = Plain(*t);
    if (const auto i = c.find(kComponentIndexKey); i != c.end())
      out[kComponentIndexKey] = Plain(*i);
    if (const auto e = c.find("enabled"); e != c.end() && !(dropDefaults && *e == true))
      out["enabled"] = Plain(*e);
    Ordered fields = Fields(type, c, dropDefaults, {"type", kComponentIndexKey, "enabled"});
    for (auto& [k, v] : fields.items()) out[k] = std::move(v);
    return out;
  }

  // The keys of j that are the type's fields, in the registry's order, then the others by name.
  Ordered Fields(const TypeInfo* type, const nlohmann::json& j, bool dropDefaults,
                 std::initializer_list<std::string_view> skip) {
    Ordered out = Ordered::object();
    std::vector<std::string> known;
    if (type)
      for (const FieldInfo& f : type->fields)
        if (j.contains(f.name)) {
          known.push_back(f.name);
          const nlohmann::json& v = j[f.name];
          if (dropDefaults && IsDefault(*type, f, v)) continue;
          out[f.name] = Plain(v, &f.keys);
        }
    for (const auto& [k, v] : j.items()) {
      if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
      if (std::find(known.begin(), known.end(), k) != known.end()) continue;
      out[k] = Plain(v);
    }
    return out;
  }

  Ordered Override(const nlohmann::json& j, bool top) {
    Ordered out = Ordered::object();
    for (const std::string& k : KeysInOrder(j, kOverrideKeys)) {
      const nlohmann::json& v = j[k];
      if (k == "components" && v.is_array()) {
        Ordered list = Ordered::array();
        for (const auto& c : v) list.push_back(ComponentEntry(c, false));
        out[k] = std::move(list);
      } else if (k == "children" && v.is_array()) {
        Ordered list = Ordered::array();
        for (const auto& c : v) list.push_back(Node(c));
        out[k] = std::move(list);
      } else if (k == "transform" && v.is_object()) {
        out[k] = Transform(v, false);
      } else if (k == "rect" && v.is_object()) {
        out[k] = Rect(v, false);
      } else if (k == "objects" && top && v.is_object()) {
        Ordered objects = Ordered::object();
        for (const auto& [path, inner] : v.items())
          objects[path] = inner.is_object() ? Override(inner, false) : Plain(inner);
        out[k] = std::move(objects);
      } else {
        out[k] = Plain(v);
      }
    }
    return out;
  }

  Ordered Clip(const nlohmann::json& j) {
    Ordered out = Ordered::object();
    for (const std::string& k : KeysInOrder(j, kClipKeys)) {
      const nlohmann::json& v = j[k];
      if (k == "wrapMode" && v == "Once") continue;
      if ((k == "tracks" || k == "events") && v.is_array()) {
        if (v.empty()) continue;
        Ordered list = Ordered::array();
        for (const auto& e : v)
          list.push_back(k == "tracks" ? Track(e) : Ordered(Keyed(e, kEventKeys)));
        out[k] = std::move(list);
      } else {
        out[k] = Plain(v);
      }
    }
    return out;
  }

  Ordered Track(const nlohmann::json& j) {
    if (!j.is_object()) return Plain(j);
    Ordered out = Ordered::object();
    for (const std::string& k : KeysInOrder(j, kTrackKeys)) {
      const nlohmann::json& v = j[k];
      if (k == "interpolation" && v == "Linear") continue;
      if (k == "keys" && v.is_array()) {
        Ordered list = Ordered::array();
        for (const auto& key : v) list.push_back(Keyed(key, kKeyKeys));
        out[k] = std::move(list);
      } else {
        out[k] = Plain(v);
      }
    }
    return out;
  }

  template <class Keys>
  Ordered Keyed(const nlohmann::json& j, const Keys& order) {
    if (!j.is_object()) return Plain(j);
    Ordered out = Ordered::object();
    for (const std::string& k : KeysInOrder(j, order)) out[k] = Plain(j[k]);
    return out;
  }
};

// Layout ----------------------------------------------------------------------------------------

std::string Scalar(const Ordered& v) {
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::string OneLine(const Ordered& v) {
  if (v.is_array()) {
    std::string out = "[";
    bool first = true;
    for (const auto& e : v) {
      out += (first ? "" : ", ") + OneLine(e);
      first = false;
    }
    return out + "]";
  }
  if (v.is_object()) {
    if (v.empty()) return "{}";
    std::string out = "{";
    bool first = true;
    for (const auto& [k, e] : v.items()) {
      out += (first ? "" : ", ") + Scalar(Ordered(k)) + ": " + OneLine(e);
      first = false;
    }
    return out + "}";
  }
  return Scalar(v);
}

// A list of objects anywhere inside: such a value is always spread one element a line.
bool HoldsObjectList(const Ordered& v) {
  if (v.is_array()) {
    for (const auto& e : v)
      if (e.is_object() || HoldsObjectList(e)) return true;
    return false;
  }
  if (v.is_object())
    for (const auto& [k, e] : v.items())
      if (HoldsObjectList(e)) return true;
  return false;
}

bool AllScalars(const Ordered& v) {
  return std::all_of(v.begin(), v.end(), [](const Ordered& e) { return e.is_primitive(); });
}

// True when v is an object whose last value, under layout.hangingList, is a list of objects
// and whose other values fit on its first line after used columns; head is that first line.
bool Hangs(const Ordered& v, const Layout& layout, std::size_t used, std::string& head) {
  if (layout.hangingList.empty() || !v.is_object() || v.empty()) return false;
  const auto last = std::prev(v.end());
  if (last.key() != layout.hangingList || !last->is_array() || last->empty()) return false;
  head = "{";
  for (auto it = v.begin(); it != last; ++it) {
    if (HoldsObjectList(*it)) return false;
    head += Scalar(Ordered(it.key())) + ": " + OneLine(*it) + ", ";
  }
  head += Scalar(Ordered(last.key())) + ": [";
  return used + head.size() <= layout.width;
}

// Appends v, whose first line already has used columns; the closing line is at indent.
void Emit(const Ordered& v, std::size_t indent, std::size_t used, const Layout& layout,
          std::string& out) {
  const std::size_t kWidth = layout.width;
  const bool container = v.is_array() || v.is_object();
  if (!container || v.empty()) {
    out += OneLine(v);
    return;
  }
  if (!HoldsObjectList(v)) {
    const std::string line = OneLine(v);
    if (used + line.size() + 1 <= kWidth ||  // + 1: the comma that may follow
        (layout.instancesOnOneLine && IsPlainInstance(v))) {
      out += line;
      return;
    }
  }
  const std::string inner(indent + 2, ' ');
  if (std::string head; Hangs(v, layout, used, head)) {
    out += head + "\n";
    bool first = true;
    for (const auto& e : v.back()) {
      if (!first) out += ",\n";
      out += inner;
      Emit(e, indent + 2, inner.size(), layout, out);
      first = false;
    }
    out += "\n" + std::string(indent, ' ') + "]}";
    return;
  }
  if (v.is_array() && AllScalars(v)) {
    // Filled like a paragraph: a long list of numbers stays a few lines.
    out += "[\n" + inner;
    std::size_t column = inner.size();
    bool first = true;
    for (const auto& e : v) {
      const std::string s = Scalar(e);
      if (!first) {
        if (column + 2 + s.size() + 1 > kWidth) {
          out += ",\n" + inner;
          column = inner.size();
        } else {
          out += ", ";
          column += 2;
        }
      }
      out += s;
      column += s.size();
      first = false;
    }
    out += "\n" + std::string(indent, ' ') + "]";
    return;
  }
  out += v.is_array() ? "[\n" : "{\n";
  bool first = true;
  if (v.is_array()) {
    for (const auto& e : v) {
      if (!first) out += ",\n";
      out += inner;
      Emit(e, indent + 2, inner.size(), layout, out);
      first = false;
    }
  } else {
    for (const auto& [k, e] : v.items()) {
      if (!first) out += ",\n";
      const std::string key = Scalar(Ordered(k)) + ": ";
      out += inner + key;
      Emit(e, indent + 2, inner.size() + key.size(), layout, out);
      first = false;
    }
  }
  out += "\n" + std::string(indent, ' ') + (v.is_array() ? "]" : "}");
}

// The first line where two texts differ, from 1.
std::size_t FirstDifferentLine(std::string_view a, std::string_view b) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return line;
    if (a[i] == '\n') ++line;
  }
  return line;
}

}  // namespace

DataFileKind KindOfDataFile(const nlohmann::json& doc) {
  if (!doc.is_object()) return DataFileKind::Other;
  if (doc.contains("$schema")) return DataFileKind::Schema;
  if (doc.contains("objects")) return DataFileKind::Scene;
  for (const char* k : {"tracks", "length", "wrapMode", "events"})
    if (doc.contains(k)) return DataFileKind::Clip;
  for (const char* k : {"name", "prefab", "components", "children"})
    if (doc.contains(k)) return DataFileKind::Prefab;
  return DataFileKind::Other;
}

std::string CanonicalText(const nlohmann::json& doc, DataFileKind kind) {
  const Ordered canonical = Canonicalizer().Document(doc, kind);
  std::string out;
  Emit(canonical, 0, 0, LayoutOf(kind), out);
  return out + "\n";
}

std::string CanonicalText(const nlohmann::json& doc) {
  return CanonicalText(doc, KindOfDataFile(doc));
}

bool CanonicalFileText(const std::filesystem::path& path, std::string& canonical, std::string& text,
                       std::string& error) {
  const std::string file = path.string();
  if (!ReadTextFile(path, text)) {
    error = file + ": /: can't read the file";
    return false;
  }
  nlohmann::json doc;
  if (!ParseJson(file, text, doc, error)) return false;
  try {
    canonical = CanonicalText(doc);
  } catch (const nlohmann::json::exception& e) {  // text that isn't UTF-8
    error = file + ": /: " + e.what();
    return false;
  }
  return true;
}

int FormatFiles(const std::vector<std::string>& files, bool check, std::ostream& out) {
  int status = 0;
  for (const std::string& file : files) {
    std::string canonical, text, error;
    if (!CanonicalFileText(file, canonical, text, error)) {
      out << error << "\n";
      status = 1;
      continue;
    }
    if (canonical == text) continue;
    if (check) {
      out << file << ": not in canonical form from line " << FirstDifferentLine(text, canonical)
          << " (shiftbot --format " << file << " rewrites it)\n";
      status = 1;
      continue;
    }
    // Written beside it and renamed over it, so that a failed write leaves the file as it was.
    const std::filesystem::path target = file;
    std::filesystem::path temporary = target;
    temporary += ".format-tmp";
    {
      std::ofstream o(temporary, std::ios::binary | std::ios::trunc);
      o << canonical;
      o.close();
      if (!o) {
        out << file << ": can't write " << temporary.string() << "\n";
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        status = 1;
        continue;
      }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
      out << file << ": can't replace the file: " << ec.message() << "\n";
      std::filesystem::remove(temporary, ec);
      status = 1;
    }
  }
  out.flush();
  return status;
}

}  // namespace sb
