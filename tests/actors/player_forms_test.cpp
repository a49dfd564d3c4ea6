/*
 * Checks what a player form does on its own: passing damage to the shared health, putting on the
 * chosen skin, and turning player input into jet flight, shots and camera zoom. The scenes are
 * built in code, without asset files. The skin tests create their object inactive, fill in its
 * fields and only then activate it, because activation is what applies the skin. The jet tests
 * instead set keys, buttons and axes on the input state, run frames, and read the result from the
 * jet, its weapons and the camera.
 */
#include <memory>
#include <string>
#include <vector>

#include "actors/manage_material.h"
#include "actors/player_controller.h"
#include "actors/player_controller_manager.h"
#include "actors/player_health.h"
#include "gameplay/gameplay_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/kits/jet/jet_view.h"
#include "platform/kits/jet/jet_weapon_controller.h"
#include "platform/kits/weapons/launcher.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/tween/tween_engine.h"
#include "testing/engine_fixture.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

// Textures made in code, kept alive by the test.
class TextureBox {
 public:
  // Makes a 1x1 white texture; its four bytes are the one RGBA pixel. The box keeps ownership, and
  // because it stores pointers, the returned address stays valid when the vector grows. The box
  // has to outlive the use of its textures.
  Texture* Make(const std::string& name) {
    textures_.push_back(std::make_unique<Texture>(name, 1, 1, std::vector<uint8_t>(4, 255)));
    return textures_.back().get();
  }

 private:
  std::vector<std::unique_ptr<Texture>> textures_;
};

// A gameplay controller with a model, as the forms find it in a gameplay scene. The model is
// handed over after activation, so the run's set-up (levels, forms, objective) stays out.
GameplayController& Gameplay(GameObject& object) {
  GameplayModel& model = object.AddComponent<GameplayModel>();
  GameplayController& gameplay = object.AddComponent<GameplayController>();
  gameplay.gameplayModel = model;
  return gameplay;
}

// ---- PlayerHealth ----

using PlayerHealthTest = testing::EngineTest;

// HP decides whether a hit counts, not how much of it. The first hit of 30 exceeds the 20 left,
// yet the full 30 reaches the shared health (100 to 70) and HP drops to -10 without being clamped.
// From then on hits are ignored on both sides.
TEST_F(PlayerHealthTest, PassesEachHitOnUntilHpRunsOut) {
  GameplayController& gameplay = Gameplay(Create("Gameplay"));
  gameplay.currentHealth = 100;
  PlayerHealth& health = Create("Animal").AddComponent<PlayerHealth>();
  health.HP = 20;
  health.ApplyDamage(30);
  EXPECT_EQ(health.HP, -10);
  EXPECT_EQ(gameplay.currentHealth, 70);
  health.ApplyDamage(30);
  EXPECT_EQ(health.HP, -10);
  EXPECT_EQ(gameplay.currentHealth, 70);
}

// ---- ManageMaterial ----

class ManageMaterialTest : public testing::EngineTest {
 protected:
  // The preference store is a process-wide service, so the one installed before is kept and put
  // back in the destructor. Otherwise later tests would read from a destroyed store. The member
  // order matters too: store is declared ahead of previous_, so it exists when Install receives
  // its address.
  ManageMaterialTest() : previous_(Services::Install(&store)) {
    GameObject& object = Create("Skins");
    object.SetActive(false);
    manager = &object.AddComponent<ManageMaterial>();
    // Two materials per array; five skins, texture names "robo3.1" for robot 3's second one.
    Fill("robo", manager->robomaterials,
         [&](std::vector<Ref<Texture>> t) { manager->roboMaterial.push_back({std::move(t)}); });
    Fill("car", manager->carmaterials,
         [&](std::vector<Ref<Texture>> t) { manager->carMaterial.push_back({std::move(t)}); });
    Fill("mini", manager->minirobomaterials, [&](std::vector<Ref<Texture>> t) {
      manager->smallroboMaterial.push_back({std::move(t)});
    });
  }
  ~ManageMaterialTest() override { Services::Install(previous_); }

  // Fills one kind's two material slots and its five texture sets. The add callback lets one loop
  // serve three arrays, since the caller wraps each set in the element its own array needs. Set 0
  // belongs to robot 1, so "robo3.1" is found at index 2, texture 1.
  template <class Add>
  void Fill(const std::string& kind, std::vector<Ref<Material>>& slots, Add add) {
    for (int m = 0; m < 2; ++m) {
      materials_.push_back(std::make_unique<Material>(kind + "Mat" + std::to_string(m)));
      materials_.back()->mainTexture = original;
      slots.push_back(materials_.back().get());
    }
    for (int robot = 1; robot <= 5; ++robot) {
      std::vector<Ref<Texture>> set;
      for (int m = 0; m < 2; ++m)
        set.push_back(textures.Make(kind + std::to_string(robot) + "." + std::to_string(m)));
      add(std::move(set));
    }
  }
  // The main textures' names of one array, "-" for none.
  static std::vector<std::string> Names(const std::vector<Ref<Material>>& materials) {
    std::vector<std::string> out;
    for (const Ref<Material>& m : materials) {
      const Texture* t = m.Get()->mainTexture.Get();
      out.push_back(t ? t->name() : "-");
    }
    return out;
  }

  MemoryPreferenceStore store;
  TextureBox textures;
  // This initializer calls textures.Make, so the member must stay declared after textures.
  Texture* original = textures.Make("original");
  ManageMaterial* manager;

 private:
  PreferenceStore* previous_;
  std::vector<std::unique_ptr<Material>> materials_;
};

// The saved number counts from one: 3 picks the set at index 2 and gives "robo3.0" and "robo3.1".
// Both 0 and 6 lie outside the five sets and must leave the materials as they were.
TEST_F(ManageMaterialTest, SelectedRobotsSkinGoesOnTheSharedMaterialsWhenActivated) {
  struct Case {
    int selectedRat;
    std::string skin;  // "" keeps the original textures
  };
  for (const Case& c : {Case{0, ""}, Case{3, "3"}, Case{6, ""}, Case{1, "1"}, Case{5, "5"}}) {
    SCOPED_TRACE(c.selectedRat);
    // The materials outlive a case and would keep its skin. Without this reset, number 6 would
    // still show robot 3's textures and its expectation of "original" would fail.
    for (const auto* list :
         {&manager->robomaterials, &manager->carmaterials, &manager->minirobomaterials})
      for (const Ref<Material>& m : *list) m.Get()->mainTexture = original;
    store.SetInt(pref_keys::kSelectedRat, c.selectedRat);
    manager->gameObject().SetActive(true);
    auto expect = [&](const std::string& kind) -> std::vector<std::string> {
      if (c.skin.empty()) return {"original", "original"};
      return {kind + c.skin + ".0", kind + c.skin + ".1"};
    };
    EXPECT_EQ(Names(manager->robomaterials), expect("robo"));
    EXPECT_EQ(Names(manager->carmaterials), expect("car"));
    EXPECT_EQ(Names(manager->minirobomaterials), expect("mini"));
    // Switching off lets the next turn of the loop activate the object again, so this also shows
    // that the skin is applied on every activation and not only on the first.
    manager->gameObject().SetActive(false);
  }
}

// The skin is written into the material itself and not into the renderers. Two objects that the
// manager knows nothing about therefore change together, simply by using that material.
TEST_F(ManageMaterialTest, EveryObjectOnTheSharedMaterialShowsTheSkin) {
  MeshRenderer& a = Create("A").AddComponent<MeshRenderer>();
  MeshRenderer& b = Create("B").AddComponent<MeshRenderer>();
  a.SetSharedMaterial(manager->robomaterials[0].Get());
  b.SetSharedMaterial(manager->robomaterials[0].Get());
  store.SetInt(pref_keys::kSelectedRat, 2);
  manager->gameObject().SetActive(true);
  EXPECT_EQ(a.sharedMaterial()->mainTexture.Get()->name(), "robo2.0");
  EXPECT_EQ(b.sharedMaterial()->mainTexture.Get()->name(), "robo2.0");
}

// Robot 2 uses index 1. The car array now holds only index 0, so both car materials keep their
// texture. The robot set has one texture for two materials, so the first changes and the second
// does not. The untouched mini set is applied in full.
TEST_F(ManageMaterialTest, ShortTextureSetsAndMissingSkinsLeaveTheRestAlone) {
  manager->carMaterial.resize(1);                   // robot 2 has no car skin
  manager->roboMaterial[1].robotextures.resize(1);  // and only one robot texture
  store.SetInt(pref_keys::kSelectedRat, 2);
  manager->gameObject().SetActive(true);
  EXPECT_EQ(Names(manager->robomaterials), (std::vector<std::string>{"robo2.0", "original"}));
  EXPECT_EQ(Names(manager->carmaterials), (std::vector<std::string>{"original", "original"}));
  EXPECT_EQ(Names(manager->minirobomaterials), (std::vector<std::string>{"mini2.0", "mini2.1"}));
}

// ---- PlayerController.SetPlayerMaterial ----

class SkinTest : public testing::EngineTest {
 protected:
  // Two renderers with two slots each share one material asset with a bystander that is not part
  // of the form. The bystander shows whether dressing the form leaks into the asset.
  SkinTest() {
    shared.mainTexture = textures.Make("shared");
    shared.emissionMap = textures.Make("sharedGlow");
    GameObject& object = Create("Robot");
    object.SetActive(false);
    form = &object.AddComponent<PlayerController>();
    for (int i = 0; i < 2; ++i) {
      MeshRenderer& r = Create("Part" + std::to_string(i), &object).AddComponent<MeshRenderer>();
      r.SetSharedMaterials({&shared, &shared});  // two slots each
      form->playerRenderers.push_back(&r);
    }
    other = &Create("Bystander").AddComponent<MeshRenderer>();
    other->SetSharedMaterial(&shared);
  }

  static std::string Name(const Ref<Texture>& t) { return t.Get() ? t.Get()->name() : "-"; }

  TextureBox textures;
  Material shared{"Robot"};
  PlayerController* form;
  MeshRenderer* other;
};

// Unlike the shared-material skins above, this one must go on copies that belong to the form's
// renderers. The expected names show where each texture ends up.
TEST_F(SkinTest, ActivationPutsTheSkinOnTheFormsOwnMaterialCopies) {
  Texture* main = textures.Make("main");
  Texture* metal = textures.Make("metal");
  Texture* glow = textures.Make("glow");
  struct Case {
    const char* name;
    MaterialGroup skin;
    int playerIndex;
    std::string main, emission;  // what every slot shows afterwards
  };
  // A skin lists its main, metallic and emissive textures in that order. Both optional ones land
  // in the emission map, and the emissive one wins when both are set. With two skins the valid
  // indexes are 0 and 1, so index 2 changes nothing.
  const std::vector<Case> cases = {
      {"main only", {main, {}, {}}, 1, "main", "sharedGlow"},
      {"metallic", {main, metal, {}}, 1, "main", "metal"},
      {"emissive", {main, {}, glow}, 1, "main", "glow"},
      {"both: emissive stays", {main, metal, glow}, 1, "main", "glow"},
      {"index equal to the skin count", {main, metal, glow}, 2, "shared", "sharedGlow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Ref<MeshRenderer>& r : form->playerRenderers)
      for (Material* m : r.Get()->materials()) {
        m->mainTexture = shared.mainTexture;
        m->emissionMap = shared.emissionMap;
      }
    // The tested skin stands at index 1 behind a different one, so a controller that ignored
    // playerIndex would show "skin0" and fail.
    form->materialGroups = {{textures.Make("skin0"), {}, {}}, c.skin};
    form->playerIndex = c.playerIndex;
    form->gameObject().SetActive(true);
    for (const Ref<MeshRenderer>& r : form->playerRenderers) {
      const std::vector<Material*> slots = r.Get()->materials();
      ASSERT_EQ(slots.size(), 2u);
      for (const Material* m : slots) {
        EXPECT_EQ(Name(m->mainTexture), c.main);
        EXPECT_EQ(Name(m->emissionMap), c.emission);
        EXPECT_NE(m, &shared);
      }
    }
    form->gameObject().SetActive(false);
  }
  // The asset and the objects that share it are as they were.
  EXPECT_EQ(Name(shared.mainTexture), "shared");
  EXPECT_EQ(Name(shared.emissionMap), "sharedGlow");
  EXPECT_EQ(other->sharedMaterial(), &shared);
  // The bystander still draws with the asset itself and was never given a copy.
  EXPECT_FALSE(other->hasOwnMaterial(0));
}

// ---- PlayerControllerManager ----

class JetInputTest : public testing::EngineTest {
 protected:
  // A jet with its weapons, engine sound and input reader, plus a camera that follows it. The
  // input and tween systems are added in the initializer list because the two reference members
  // must be bound there.
  JetInputTest()
      : input(engine.AddSystem<InputSystem>().state()), tweens(engine.AddSystem<TweenEngine>()) {
    engine.AddSystem<AudioSystem>();
    GameObject& gameplayObject = Create("Gameplay");
    gameplay = &Gameplay(gameplayObject);

    GameObject& jetObject = Create("Jet");
    jetObject.transform().SetPosition(Vec3(0.0f, 100.0f, 0.0f));
    jet = &jetObject.AddComponent<JetFlightController>();
    weapons = &jetObject.AddComponent<JetWeaponController>();
    engineSound = &jetObject.AddComponent<AudioSource>();
    // The reader is added after the flight controller, the weapons and the audio source, which it
    // is expected to find on its own object.
    reader = &jetObject.AddComponent<PlayerControllerManager>();

    GameObject& cameraObject = Create("FlyingCamera");
    camera = &cameraObject.AddComponent<Camera>();
    camera->fieldOfView = 60.0f;
    JetView& view = cameraObject.AddComponent<JetView>();
    view.target = &jetObject.transform();
    // The same view is set in two places: the gameplay model's flying camera and the jet's own
    // view. The last test removes the gameplay object and depends on the second one.
    gameplay->gameplayModel.Get()->FlyingCamera = view;
    jet->view = view;
    // The projectile is created in the template scene, so it serves as a pattern for shots and is
    // not an object of the running scene.
    shot = &engine.scenes().templates().CreateObject("Shot");
  }

  // Adds launchers below the jet with a fire rate of zero, which removes the wait between shots.
  // That is what lets the tests expect one shot per frame.
  void Weapons(int count) {
    for (int i = 0; i < count; ++i) {
      Launcher& l = Create("Gun" + std::to_string(i), &jet->gameObject()).AddComponent<Launcher>();
      l.projectile = shot;
      l.fireRate = 0.0f;
      weapons->weapons.push_back(&l);
    }
  }
  int Shots(int weapon) const { return weapons->weapons[weapon].Get()->shotCount(); }

  InputState& input;
  TweenEngine& tweens;
  GameplayController* gameplay;
  JetFlightController* jet;
  JetWeaponController* weapons;
  AudioSource* engineSound;
  PlayerControllerManager* reader;
  Camera* camera;
  GameObject* shot;
};

TEST_F(JetInputTest, RegistersItselfSoTheKitsOwnReaderStaysQuiet) {
  EXPECT_TRUE(jet->hasPlayerController());
  EXPECT_EQ(reader->flight.Get(), jet);
  EXPECT_EQ(reader->jetSource.Get(), engineSound);
}

// The index moves up by one for each press and wraps at the end: two weapons give 1, 0, 1 and
// three give 1, 2, 0.
TEST_F(JetInputTest, Fire2CyclesTheWeaponsAndFire1ShootsTheCurrentOne) {
  struct Case {
    int weapons;
    std::vector<int> afterEachPress;
  };
  for (const Case& c : {Case{2, {1, 0, 1}}, Case{3, {1, 2, 0}}}) {
    SCOPED_TRACE(c.weapons);
    // Launchers from the previous case are destroyed, the list is emptied and the index returns to
    // 0, so both the count and the starting weapon are known.
    for (const Ref<Launcher>& l : weapons->weapons) engine.DestroyImmediate(l.Get()->gameObject());
    weapons->weapons.clear();
    weapons->currentWeapon = 0;
    Weapons(c.weapons);
    for (int expected : c.afterEachPress) {
      input.TapButton("Fire2");
      Frames(2);
      EXPECT_EQ(weapons->currentWeapon, expected);
      // Shots are counted from here because the weapon may have fired on an earlier turn: with two
      // weapons, index 1 comes up twice.
      const int before = Shots(expected);
      input.SetButton("Fire1", true);
      Frames(3);
      input.SetButton("Fire1", false);
      // One more frame with the button up. A shot fired after the release would make the total
      // exceed three.
      Frames(1);
      EXPECT_EQ(Shots(expected), before + 3);  // once per frame while held
    }
  }
}

TEST_F(JetInputTest, LeftShiftBoostsWhileHeldAndTweensTheFieldOfView) {
  Frames(2);
  // The speed before boosting is kept for comparison, so the test needs no fixed figure for how
  // fast a boosted jet flies.
  const float cruise = jet->speed();
  input.SetKey(Key::LeftShift, true);
  Frames(1);
  EXPECT_FLOAT_EQ(engineSound->pitch(), 2.0f);
  Frames(14);  // a quarter of a second
  // Fifteen frames are 0.25 s, halfway through a tween of half a second, so the angle must lie
  // strictly between 60 and 80. The pitch, in contrast, jumps to 2 within the first frame.
  EXPECT_GT(camera->fieldOfView, 60.0f);
  EXPECT_LT(camera->fieldOfView, 80.0f);
  Frames(30);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
  EXPECT_FLOAT_EQ(engineSound->pitch(), 2.0f);
  EXPECT_TRUE(jet->isBoosting());
  EXPECT_GT(jet->speed(), cruise);

  input.SetKey(Key::LeftShift, false);
  Frames(1);
  EXPECT_FLOAT_EQ(engineSound->pitch(), 1.0f);  // at once
  EXPECT_LT(camera->fieldOfView, 80.0f);        // the tween back has begun
  EXPECT_GT(camera->fieldOfView, 60.0f);
  // With the frame above, this makes 32 frames, just over the half second the way back takes.
  Frames(31);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
  EXPECT_FALSE(jet->isBoosting());
}

// The tap starts the widening and the release follows almost at once. The tween back to 60 must
// prevail; a widening tween left running could finish later and leave the camera at 80.
TEST_F(JetInputTest, AQuickTapEndsOnTheNormalFieldOfView) {
  input.TapKey(Key::LeftShift);
  Frames(60);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(JetInputTest, FieldOfViewTweenRunsOnGameTime) {
  engine.time().SetTimeScale(0.5f);
  input.SetKey(Key::LeftShift, true);
  Frames(31);  // half a second of real time is a quarter of game time
  EXPECT_LT(camera->fieldOfView, 79.0f);
  // At half speed the first 31 frames amount to about 0.26 s of game time, roughly the middle of
  // the tween. These 31 bring it to about 0.52 s, just past its end.
  Frames(31);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
}

// The horizontal axis reaches the jet unchanged, while the vertical one is negated: an input of 1
// arrives as -1. The same horizontal value also turns the yaw, so over the 60 frames, one second,
// half input adds half of yawSpeed.
TEST_F(JetInputTest, AxesSteerAndTurnTheYawAndSimpleControlIsCopied) {
  reader->SimpleControl = true;
  input.SetAxis("Horizontal", 0.5f);
  input.SetAxis("Vertical", 1.0f);
  Frames(1);
  EXPECT_TRUE(jet->SimpleControl);
  EXPECT_FLOAT_EQ(jet->axis().x, 0.5f);
  EXPECT_FLOAT_EQ(jet->axis().y, -1.0f);
  const float yaw = jet->yaw;
  Frames(60);
  EXPECT_NEAR(jet->yaw - yaw, 0.5f * jet->yawSpeed, 0.5f);
}

// Active is the reader's own switch, and only the input depends on it. Every control is used at
// once and each value must keep its starting state, while the jet still covers more than five
// units in half a second.
TEST_F(JetInputTest, InactiveReaderIgnoresInputWhileTheJetFliesOn) {
  Weapons(2);
  reader->Active = false;
  Frames(2);
  const Vec3 start = jet->transform().position();
  input.TapButton("Fire2");
  input.SetButton("Fire1", true);
  input.SetKey(Key::LeftShift, true);
  input.TapKey(Key::C);
  input.SetAxis("Horizontal", 1.0f);
  Frames(30);
  EXPECT_EQ(weapons->currentWeapon, 0);
  EXPECT_EQ(Shots(0), 0);
  EXPECT_FLOAT_EQ(jet->yaw, 0.0f);
  EXPECT_FALSE(jet->isBoosting());
  EXPECT_FLOAT_EQ(engineSound->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
  EXPECT_EQ(jet->view.Get()->currentView, 0);
  EXPECT_GT(glm::distance(jet->transform().position(), start), 5.0f);
}

TEST_F(JetInputTest, CSwitchesTheView) {
  input.TapKey(Key::C);
  Frames(2);
  EXPECT_EQ(jet->view.Get()->currentView, 1);
}

// With the gameplay object gone there is no model to supply the flying camera, so the reader has
// to use the camera on the jet's own view. Forty frames, about 0.67 s, are enough for the whole
// tween.
TEST_F(JetInputTest, OutsideAGameplaySceneTheViewsCameraWidens) {
  engine.DestroyImmediate(gameplay->gameObject());
  input.SetKey(Key::LeftShift, true);
  Frames(40);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
}

}  // namespace
}  // namespace sb
