// Materials and textures: asset files, located errors, shared assets against per-renderer
// copies.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "platform/data/check_assets.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "render_fixture.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

class MaterialTest : public RenderTest {
 protected:
  MaterialTest() : root_(temp_.path()), source_(engine, root_ / "assets") {
    std::filesystem::create_directories(root_ / "assets");
    engine.scenes().SetSource(&source_);
  }
  void Write(const std::string& relative, const std::string& text) {
    const auto path = root_ / "assets" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A picture whose top half is one colour and bottom half another.
  void WriteTwoTonePng(const std::string& relative, glm::u8vec3 top, glm::u8vec3 bottom) {
    const int w = 4, h = 4;
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const glm::u8vec3 c = y < h / 2 ? top : bottom;
        px.insert(px.end(), {c.r, c.g, c.b, 255});
      }
    const auto path = root_ / "assets" / relative;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(stbi_write_png(path.string().c_str(), w, h, 4, px.data(), w * 4));
  }
  std::string LoadError(const std::string& scene) {
    std::string error;
    EXPECT_FALSE(engine.scenes().LoadSceneNow(scene, &error));
    return error;
  }

  testing::TempDir temp_{"sb_render"};
  std::filesystem::path root_;
  JsonSceneSource source_;
};

// Materials are only named here: the loader has to find materials/striped.json and
// materials/ground.json, which the test writes first. Tiles stands far behind Picture, yet it has
// to be drawn for its checker to be uploaded.
constexpr const char* kQuadScene = R"({"objects": [
  {"name": "Camera", "transform": {"position": [0, 0, -2]},
   "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0,0,0,1]}]},
  {"name": "Sun", "components": [{"type": "Light", "intensity": 0.8}]},
  {"name": "Settings", "components": [{"type": "RenderSettings", "ambientLight": [0.2,0.2,0.2,1]}]},
  {"name": "Picture", "transform": {"scale": [2, 2, 1]},
   "components": [{"type": "MeshRenderer", "mesh": "Quad", "materials": ["striped"]}]},
  {"name": "Tiles", "transform": {"position": [0, 0, 50]},
   "components": [{"type": "MeshRenderer", "mesh": "Plane", "materials": ["ground"]}]}
]})";

// The picture's top row shows at the top: v runs up the picture as it runs up the quad.
TEST_F(MaterialTest, SceneMaterialsShowTheirPngAndProceduralTextures) {
  WriteTwoTonePng("textures/stripe.png", {230, 20, 20}, {20, 20, 230});
  Write("materials/striped.json", R"({"mainTexture": "stripe", "smoothness": 0})");
  Write("textures/checker.json",
        R"({"procedural": "checker", "width": 64, "height": 64, "cells": 4,
            "colorA": [1, 1, 1], "colorB": [0, 0, 0], "filterMode": "Point"})");
  Write("materials/ground.json", R"({"mainTexture": "checker", "mainTextureScale": [4, 4]})");
  Write("scenes/Quad.json", kQuadScene);
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Quad", &error)) << error;

  auto* picture = engine.scenes().FindByPath("/Picture")->GetComponent<MeshRenderer>();
  Material* striped = picture->sharedMaterial();
  ASSERT_NE(striped, nullptr);
  ASSERT_NE(striped->mainTexture.Get(), nullptr);
  EXPECT_EQ(striped->mainTexture.Get()->width(), 4);
  auto* tiles = engine.scenes().FindByPath("/Tiles")->GetComponent<MeshRenderer>();
  EXPECT_EQ(tiles->sharedMaterial()->mainTextureScale, Vec2(4, 4));
  std::string why;
  const auto* checker = tiles->sharedMaterial()->mainTexture.Get()->Pixels(why);
  ASSERT_NE(checker, nullptr) << why;
  EXPECT_EQ((*checker)[0], 255);     // first cell colorA
  EXPECT_EQ((*checker)[16 * 4], 0);  // the next cell colorB

  Camera* camera = Camera::allCameras().front();
  EXPECT_EQ(renderer->textures().uploads(), 0);  // nothing sent before it is drawn
  Draw();
  const Frame f = Draw();
  EXPECT_EQ(renderer->textures().uploads(), 2);  // once each
  const Vec3 top = f.At(camera->WorldToScreenPoint({0, 0.5f, 0}));
  const Vec3 bottom = f.At(camera->WorldToScreenPoint({0, -0.5f, 0}));
  EXPECT_TRUE(Dominant(top, 0)) << top.x << "," << top.y << "," << top.z;
  EXPECT_TRUE(Dominant(bottom, 2));

  // --check names the renderer whose material shows the checker, and only that one.
  const std::vector<std::string> problems = CheckAssets(root_ / "assets");
  std::vector<std::string> checkers;
  for (const std::string& p : problems)
    if (p.find("checker pattern") != std::string::npos) checkers.push_back(p);
  ASSERT_EQ(checkers.size(), 1u);
  EXPECT_EQ(checkers[0],
            "assets/scenes/Quad.json: /Tiles: MeshRenderer: material ground shows texture "
            "checker, a checker pattern, which reads as a missing texture");
}

// A facade laid on by size: whole storeys up each wall, the picture's lowest row (the ground
// floor) only at the foot, its upper row on every storey above, on walls of any height.
TEST_F(MaterialTest, BoxMappedTexturesFitWholeRowsWithTheLowestAtTheFoot) {
  WriteTwoTonePng("textures/facade.png", {20, 20, 230}, {230, 20, 20});  // upper blue, ground red
  Write("materials/facade.json",
        R"({"mainTexture": "facade", "mainTextureTile": [8, 3.5], "mainTextureRows": 2,
            "smoothness": 0})");
  Write("scenes/Street.json", R"({"objects": [
    {"name": "Camera", "transform": {"position": [0, 6, -24]},
     "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0,0,0,1]}]},
    {"name": "Sun", "transform": {"euler": [0, 0, 0]}, "components": [{"type": "Light"}]},
    {"name": "Settings", "components": [{"type": "RenderSettings", "ambientLight": [0.4,0.4,0.4,1]}]},
    {"name": "Tall", "transform": {"position": [-5, 5.4, 0], "scale": [8, 10.8, 1]},
     "components": [{"type": "MeshRenderer", "materials": ["facade"]}]},
    {"name": "Low", "transform": {"position": [5, 3.3, 0], "scale": [8, 6.6, 1]},
     "components": [{"type": "MeshRenderer", "materials": ["facade"]}]}
  ]})");
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Street", &error)) << error;
  Camera* camera = Camera::allCameras().front();
  Draw();
  const Frame f = Draw();
  struct Case {
    float x, y;
    int channel;  // 0 red: the ground floor; 2 blue: a storey above
  };
  // 10.8 m holds three storeys of 3.6 m; 6.6 m two of 3.3 m.
  const std::vector<Case> cases = {{-5, 1.8f, 0}, {-5, 3.3f, 0}, {-5, 3.9f, 2},
                                   {-5, 5.4f, 2}, {-5, 9.0f, 2}, {5, 1.6f, 0},
                                   {5, 3.0f, 0},  {5, 3.6f, 2},  {5, 5.0f, 2}};
  for (const Case& c : cases) {
    const Vec3 at = f.At(camera->WorldToScreenPoint({c.x, c.y, -0.5f}));
    EXPECT_TRUE(Dominant(at, c.channel))
        << "at " << c.x << ", " << c.y << ": " << at.x << "," << at.y << "," << at.z;
  }
}

// Each problem names the file that has it and the field that led there.
TEST_F(MaterialTest, MissingOrBrokenTexturesAreLocatedErrors) {
  Write("materials/broken.json", R"({"mainTexture": "nope"})");
  Write("textures/bad.png", "not a picture at all");
  Write("materials/badpic.json", R"({"emissionMap": "bad"})");
  Write("textures/robots/cut.png", "\x89PNG");
  Write("materials/robots/cutpic.json", R"({"mainTexture": "robots/cut"})");
  Write("materials/odd.json", R"({"colour": [1, 0, 0]})");
  Write("materials/flat.json", R"({"mainTextureTile": [8, 0]})");
  Write("materials/rows.json", R"({"mainTextureRows": 0.5})");
  Write("materials/twice.json", R"({"smoothness": 0, "smoothness": 1})");
  Write("textures/wobbly.json", R"({"procedural": "waves"})");
  struct Case {
    std::string material, expected;
  };
  const std::vector<Case> cases = {
      {"broken",
       "assets/scenes/S_broken.json: /Thing: MeshRenderer.materials: Material broken: "
       "assets/materials/broken.json: mainTexture: no Texture nope (assets/textures/nope.png or "
       "assets/textures/nope.json is missing)"},
      {"badpic",
       "Material badpic: assets/materials/badpic.json: emissionMap: Texture bad: "
       "assets/textures/bad.png: not a readable image"},
      {"robots/cutpic",
       "Material robots/cutpic: assets/materials/robots/cutpic.json: mainTexture: Texture "
       "robots/cut: assets/textures/robots/cut.png: not a readable image"},
      {"odd", "assets/materials/odd.json: unknown field 'colour'"},
      {"flat", "assets/materials/flat.json: mainTextureTile: expected two sizes above 0"},
      {"rows", "assets/materials/rows.json: mainTextureRows: expected a whole number from 1"},
      {"twice", "assets/materials/twice.json: /: key \"smoothness\" appears twice"},
      {"missing", "no Material missing (assets/materials/missing.json is missing)"},
  };
  for (const Case& c : cases) {
    std::string scene = "S_" + c.material;
    std::replace(scene.begin(), scene.end(), '/', '_');
    Write("scenes/" + scene + ".json",
          R"({"objects": [{"name": "Thing", "components": [{"type": "MeshRenderer",
              "materials": [")" +
              c.material + R"("]}]}]})");
    const std::string error = LoadError(scene);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }

  // --check reports the broken files themselves.
  const std::vector<std::string> problems = CheckAssets(root_ / "assets");
  auto reported = [&](const std::string& part) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(reported("assets/textures/bad.png: /: not a readable image"));
  EXPECT_TRUE(reported("assets/textures/wobbly.json: /: procedural: expected"));
}

// As engines do: material() gives the renderer its own copy the first time; sharedMaterial()
// is the asset every user shows.
TEST_F(MaterialTest, OwnCopiesStayOnTheirRendererWhileSharedChangesShowEverywhere) {
  Material& shared = MakeMaterial("Paint", {0.9f, 0.1f, 0.1f, 1.0f});
  Camera& camera = AddCamera("Camera", {0, 0, -10});
  camera.clearFlags = CameraClearFlags::SolidColor;
  AddSun({0, 0, 0});
  MeshRenderer& left = AddPrimitive("Left", PrimitiveType::Box, {-2, 0, 0}, &shared);
  MeshRenderer& right = AddPrimitive("Right", PrimitiveType::Box, {2, 0, 0}, &shared);
  // A unit box around z = 0 has its near face at z = -0.5, which is what the camera at z = -10
  // sees. The points are taken once, as neither the camera nor these boxes move.
  const Vec3 leftAt = camera.WorldToScreenPoint({-2, 0, -0.5f});
  const Vec3 rightAt = camera.WorldToScreenPoint({2, 0, -0.5f});

  EXPECT_FALSE(left.hasOwnMaterial(0));
  // The call itself makes the copy and puts it in the slot, so even reading through material()
  // parts the renderer from the asset.
  Material& own = left.material();
  EXPECT_TRUE(left.hasOwnMaterial(0));
  EXPECT_EQ(&left.material(), &own);  // made once
  EXPECT_NE(&own, &shared);
  EXPECT_EQ(own.name(), "Paint (Instance)");
  own.color = {0.1f, 0.9f, 0.1f, 1.0f};
  EXPECT_EQ(shared.color, Vec4(0.9f, 0.1f, 0.1f, 1.0f));
  Frame f = Draw();
  EXPECT_TRUE(Dominant(f.At(leftAt), 1));
  EXPECT_TRUE(Dominant(f.At(rightAt), 0));

  shared.color = {0.1f, 0.1f, 0.9f, 1.0f};
  f = Draw();
  EXPECT_TRUE(Dominant(f.At(leftAt), 1));  // its own copy is no longer the asset
  EXPECT_TRUE(Dominant(f.At(rightAt), 2));
  EXPECT_EQ(right.sharedMaterial(), &shared);

  // A copy of the object shows what its original shows, and copies again when asked.
  GameObject& clone = engine.Instantiate(left.gameObject(), Vec3(0, 3, 0), Quat(1, 0, 0, 0));
  auto* cloned = clone.GetComponent<MeshRenderer>();
  // The clone takes over the copy as its shared material: own belongs to left, and the clone
  // doesn't count it as its own.
  EXPECT_EQ(cloned->sharedMaterial(), &own);
  EXPECT_FALSE(cloned->hasOwnMaterial(0));
  // Going through materials() also makes copies, so the white goes to a fresh one and own keeps
  // its green.
  cloned->materials()[0]->color = Vec4(1.0f);
  EXPECT_EQ(own.color, Vec4(0.1f, 0.9f, 0.1f, 1.0f));

  // The game's texture properties by name.
  Texture glow("glow", 1, 1, {255, 255, 255, 255});
  EXPECT_TRUE(own.SetTexture("_EmissionMap", Ref<Texture>(glow)));
  EXPECT_EQ(own.GetTexture("_EmissionMap").Get(), &glow);
  EXPECT_EQ(shared.GetTexture("_EmissionMap").Get(), nullptr);
  EXPECT_FALSE(own.SetTexture("_Nonexistent", Ref<Texture>(glow)));
}

// A picture named by a scene field (through its asset kind) and by materials is one texture
// where the field came first, and one upload either way.
// A variant's material swap recolours every renderer of the copy; an object's own override of
// its materials, and children the overrides add, keep what they name.
TEST_F(MaterialTest, AVariantSwapsMaterialsUnlessAnOverrideNamesItsOwn) {
  for (const char* name : {"red", "blue", "gold", "steel"})
    Write(std::string("materials/") + name + ".json", "{}");
  Write("prefabs/base.json", R"({"name": "Bot",
    "components": [{"type": "MeshRenderer", "materials": ["red", "steel"]}],
    "children": [{"name": "Arm", "components": [{"type": "MeshRenderer", "materials": ["red"]}]},
                 {"name": "Leg", "components": [{"type": "MeshRenderer", "materials": ["red"]}]}]})");
  Write("prefabs/blue.json", R"({"prefab": "base", "name": "BlueBot", "overrides": {
    "materials": {"red": "blue"},
    "objects": {"Leg": {"components": [{"type": "MeshRenderer", "materials": ["gold"]}]}},
    "children": [{"name": "Flag", "components": [{"type": "MeshRenderer", "materials": ["red"]}]}]}})");
  Write("scenes/Bots.json", R"({"objects": [{"prefab": "blue"}, {"prefab": "base"}]})");
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Bots", &error)) << error;
  auto names = [&](const char* path) {
    std::string out;
    for (const auto& m :
         engine.scenes().FindByPath(path)->GetComponent<MeshRenderer>()->sharedMaterials())
      out += (out.empty() ? "" : " ") + (m.Get() ? m.Get()->name() : std::string("none"));
    return out;
  };
  EXPECT_EQ(names("/BlueBot"), "blue steel");
  EXPECT_EQ(names("/BlueBot/Arm"), "blue");
  EXPECT_EQ(names("/BlueBot/Leg"), "gold");
  EXPECT_EQ(names("/BlueBot/Flag"), "red");
  EXPECT_EQ(names("/Bot/Arm"), "red");  // the base keeps its own

  Write("prefabs/bad.json", R"({"prefab": "base", "overrides": {"materials": {"red": 3}}})");
  Write("scenes/Bad.json", R"({"objects": [{"prefab": "bad"}]})");
  EXPECT_FALSE(engine.scenes().LoadSceneNow("Bad", &error));
  EXPECT_NE(error.find("overrides.materials"), std::string::npos) << error;
  EXPECT_NE(error.find("prefabs/bad.json"), std::string::npos) << error;
}

// A picture named by a scene field (through its asset kind) and by materials is one texture
// where the field came first, and one upload either way.
TEST_F(MaterialTest, AFileNamedByAFieldAndByAMaterialLoadsOnce) {
  WriteTwoTonePng("textures/stripe.png", {230, 20, 20}, {20, 20, 230});
  WriteTwoTonePng("textures/band.png", {20, 230, 20}, {20, 20, 230});
  Write("materials/striped.json", R"({"mainTexture": "stripe"})");
  Write("materials/banded.json", R"({"mainTexture": "band"})");
  const AssetKind* kind = AssetKinds::Find(typeid(Texture));
  ASSERT_NE(kind, nullptr);
  // Loads a texture straight through the asset kind, then gives it to Assets, which owns it from
  // then on; the returned pointer is borrowed. The cast holds because the kind was looked up for
  // Texture.
  auto loadByField = [&](const std::string& name) {
    std::string error;
    std::unique_ptr<Asset> made =
        kind->load(name, (root_ / "assets" / "textures" / (name + ".png")).string(), error);
    EXPECT_NE(made, nullptr) << error;
    return static_cast<Texture*>(&Assets::Add(std::move(made)));
  };
  Texture* fieldFirst = loadByField("stripe");  // before any material names it
  Write("scenes/Two.json", R"({"objects": [
    {"name": "Camera", "transform": {"position": [0, 0, -4]},
     "components": [{"type": "Camera", "clearFlags": "SolidColor"}]},
    {"name": "A", "transform": {"position": [-1, 0, 0]},
     "components": [{"type": "MeshRenderer", "mesh": "Quad", "materials": ["striped"]}]},
    {"name": "B", "transform": {"position": [1, 0, 0]},
     "components": [{"type": "MeshRenderer", "mesh": "Quad", "materials": ["banded"]}]}
  ]})");
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Two", &error)) << error;
  auto material = [&](const char* path) {
    return engine.scenes().FindByPath(path)->GetComponent<MeshRenderer>()->sharedMaterial();
  };
  // The same address, not merely equal pixels: the material took the texture already added to
  // Assets.
  EXPECT_EQ(material("/A")->mainTexture.Get(), fieldFirst);

  // The material came first here: the field's texture is an object of its own, but it draws
  // from the same upload.
  Texture* fieldLater = loadByField("band");
  // Guards the premise of the rest: were both one object, a single upload would prove nothing.
  ASSERT_NE(fieldLater, material("/B")->mainTexture.Get());
  Material byField("ByField");
  byField.mainTexture = Ref<Texture>(*fieldLater);
  // The separate texture must be drawn by some renderer to take part in the count, since uploads
  // happen on drawing.
  GameObject& c = engine.scenes().GetActiveScene().CreateObject("C");
  c.transform().SetPosition({0, 1.5f, 0});
  auto& r = c.AddComponent<MeshRenderer>();
  r.mesh = PrimitiveType::Quad;
  r.SetSharedMaterial(&byField);
  Draw();
  // Three texture objects are in use, but two of them come from band.png.
  EXPECT_EQ(renderer->textures().uploads(), 2);  // stripe and band, once each
}

}  // namespace
}  // namespace sb::testing
