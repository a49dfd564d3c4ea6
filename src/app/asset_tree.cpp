/*
 * Turns the scenes, prefabs, clips and materials under an assets folder into plain text lines, so
 * that what was really loaded can be read or compared. DumpAssetTree takes the four folders in
 * turn: NamesIn lists the files, a JsonSceneSource on a private Engine loads each one, and the
 * matching Dump function appends its lines. Anything that fails to load adds to the problems list
 * in place of lines, and the walk goes on with the next name. Numbers and names are put in a fixed
 * form and order, which keeps two dumps of the same assets comparable.
 */
#include "app/asset_tree.h"

#include <algorithm>
#include <set>

#include "platform/anim/animation_clip.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"
#include "platform/data/scene_loader.h"
#include "platform/render/material.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// "enemies/soldier" for every dir/enemies/soldier.json, sorted.
std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  // The error_code forms don't throw: an error while walking ends the loop, and the names found so
  // far are still returned.
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    // A file directly in the folder has an empty parent path, so only its stem remains;
    // generic_string keeps forward slashes on every platform.
    const fs::path relative = it->path().lexically_relative(dir);
    out.push_back((relative.parent_path() / relative.stem()).generic_string());
  }
  // Directory iteration has no specified order, so the sort is what makes the output repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// -0 and 0 act the same; angles read back from a rotation give either.
float Signless(float v) {
  // -0.0f == 0.0f is true, so either zero returns plain 0; a NaN compares unequal and passes
  // through unchanged.
  return v == 0.0f ? 0.0f : v;
}

std::string Exact(float v) {
  return FloatJson(Signless(v)).dump();
}

std::string Exact(const Vec3& v) {
  return FieldCodec<Vec3>::Write(Vec3(Signless(v.x), Signless(v.y), Signless(v.z))).dump();
}

// Writes depth first: the object, its components, then its children. Each line carries the full
// path, so the flat list still shows the hierarchy.
void DumpObject(const GameObject& o, std::vector<std::string>& lines) {
  const std::string path = o.Path();
  lines.push_back("object " + path + " active=" + (o.activeSelf() ? "1" : "0") + " tag=" + o.tag() +
                  " layer=" + std::to_string(o.layer()));
  for (const auto& c : o.components()) {
    std::string line = "component " + path + " ";
    // Transform is tested before the registry, so it gets this fixed set of local values and no
    // enabled flag.
    if (const auto* t = dynamic_cast<const Transform*>(c.get())) {
      line += "Transform position=" + Exact(t->localPosition()) +
              " euler=" + Exact(t->localEulerAngles()) + " scale=" + Exact(t->localScale());
    } else if (const TypeInfo* type = ComponentRegistry::Get().Of(*c)) {
      line += type->name + " enabled=" + (c->enabled() ? "1" : "0");
      // A field without a write function falls back to its own dump. A component type the registry
      // doesn't know gets only its name and enabled flag.
      for (const FieldInfo& f : type->fields)
        line += " " + f.name + "=" + (f.write ? f.write(*c).dump() : f.dump(*c));
    } else {
      line += std::string(c->TypeName()) + " enabled=" + (c->enabled() ? "1" : "0");
    }
    lines.push_back(std::move(line));
  }
  for (const auto& child : o.children()) DumpObject(*child, lines);
}

// The kind must match the alternative the argument holds, since std::get throws on a mismatch.
// None leaves the switch and gives "none".
std::string ArgText(const HandlerArg& arg) {
  switch (ArgKindOf(arg)) {
    case ArgKind::Int:
      return std::to_string(std::get<int>(arg));
    case ArgKind::Float:
      return Exact(std::get<float>(arg));
    case ArgKind::Bool:
      return std::get<bool>(arg) ? "true" : "false";
    case ArgKind::String:
      return QuoteText(std::get<std::string>(arg));
    case ArgKind::None:
      break;
  }
  return "none";
}

std::string PropertyName(ClipProperty p) {
  switch (p) {
    case ClipProperty::LocalPosition:
      return "localPosition";
    case ClipProperty::LocalEulerAngles:
      return "localEulerAngles";
    case ClipProperty::LocalScale:
      return "localScale";
  }
  return "?";
}

void DumpClip(const AnimationClip& clip, std::vector<std::string>& lines) {
  lines.push_back("clip " + clip.name() + " length=" + Exact(clip.length()) +
                  " wrapMode=" + FieldCodec<WrapMode>::Dump(clip.wrapMode()));
  for (const ClipTrack& t : clip.tracks()) {
    std::string line = "track " + QuoteText(t.path) + " " + PropertyName(t.property) +
                       (t.step ? " Step" : " Linear");
    for (const ClipKey& k : t.keys) line += " " + Exact(k.time) + ":" + Exact(k.value);
    lines.push_back(std::move(line));
  }
  // An event that names no component is shown as "any", so the line has the same number of parts
  // either way.
  for (const ClipEvent& e : clip.events())
    lines.push_back("event " + Exact(e.time) + " " + e.method + " " + ArgText(e.arg) + " " +
                    (e.component.empty() ? "any" : e.component));
}

void DumpMaterial(const Material& m, std::vector<std::string>& lines) {
  const auto texture = [](const Ref<Texture>& t) {
    return t.Get() ? QuoteText(t.Get()->name()) : std::string("none");
  };
  lines.push_back("material " + m.name() + " color=" + FieldCodec<Vec4>::Write(m.color).dump() +
                  " mainTexture=" + texture(m.mainTexture) +
                  " mainTextureScale=" + FieldCodec<Vec2>::Write(m.mainTextureScale).dump() +
                  " mainTextureOffset=" + FieldCodec<Vec2>::Write(m.mainTextureOffset).dump() +
                  " emissionMap=" + texture(m.emissionMap) +
                  " emissionColor=" + FieldCodec<Vec4>::Write(m.emissionColor).dump() +
                  " metallic=" + Exact(m.metallic) + " smoothness=" + Exact(m.smoothness) +
                  " mainTextureTile=" + FieldCodec<Vec2>::Write(m.mainTextureTile).dump() +
                  " mainTextureRows=" + std::to_string(m.mainTextureRows));
}

}  // namespace

std::vector<std::string> DumpAssetTree(const fs::path& assetsRoot,
                                       std::vector<std::string>& problems) {
  std::vector<std::string> lines;
  {
    // What this loads goes again at the end of the block; the game's own assets stay.
    const AssetsAddedMeanwhile loaded;
    // Destroyed in reverse order: the source first, then the engine it refers to, then the asset
    // guard above. The lines are strings of their own and outlive all three.
    Engine engine;
    JsonSceneSource source(engine, assetsRoot);
    for (const std::string& name : NamesIn(assetsRoot / "scenes")) {
      std::string error;
      std::unique_ptr<SceneData> data = source.Read(name, error);
      if (!data) {
        problems.push_back(error);
        continue;
      }
      Scene scene(name, -1);
      std::vector<std::string> built = source.BuildAll(*data, scene);
      // One build problem drops the whole scene, so a partly built one is never listed.
      if (!built.empty()) {
        problems.insert(problems.end(), built.begin(), built.end());
        continue;
      }
      lines.push_back("scene " + name);
      for (const GameObject* root : scene.rootObjects()) DumpObject(*root, lines);
    }
    for (const std::string& name : NamesIn(assetsRoot / "prefabs")) {
      // A list of its own tells this prefab's problems from those gathered earlier; any entry here
      // skips the dump, even when a root came back.
      std::vector<std::string> loaded;
      const GameObject* root = source.LoadPrefab(name, loaded);
      if (!root || !loaded.empty()) {
        problems.insert(problems.end(), loaded.begin(), loaded.end());
        continue;
      }
      lines.push_back("prefab " + name);
      DumpObject(*root, lines);
    }
    // Problems go straight to the shared list here, because a null result is enough to skip:
    // dynamic_cast of null is null.
    for (const std::string& name : NamesIn(assetsRoot / "clips"))
      if (const auto* clip = dynamic_cast<const AnimationClip*>(
              source.LoadAsset(typeid(AnimationClip), name, problems)))
        DumpClip(*clip, lines);
    for (const std::string& name : NamesIn(assetsRoot / "materials"))
      if (const auto* m =
              dynamic_cast<const Material*>(source.LoadAsset(typeid(Material), name, problems)))
        DumpMaterial(*m, lines);
  }
  // unique removes only neighbouring duplicates, so the sort must come first: b, a, b becomes a,
  // b, b and then a, b.
  std::sort(problems.begin(), problems.end());
  problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
  return lines;
}

}  // namespace sb
