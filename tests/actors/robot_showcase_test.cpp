#include "actors/robot_showcase.h"

#include <memory>
#include <string>
#include <vector>

#include "actors/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "testing/engine_fixture.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

// Stands for the played robot's weapons and controllers: counts the hooks it gets.
class Busy final : public ComponentOf<Busy> {
 public:
  static inline int enables = 0;
  static inline int updates = 0;
  void OnEnable() override { ++enables; }
  void Update() override { ++updates; }
};

// A robot prefab as the levels place it: a form, inactive until a level picks it, whose
// controller dresses the chest in the robot's skin; a model with a gun and a pivoted arm.
class RobotShowcaseTest : public testing::EngineTest {
 protected:
  RobotShowcaseTest() {
    Busy::enables = Busy::updates = 0;
    Scene& templates = engine.scenes().templates();
    prefab = &templates.CreateObject("Robot");
    form = &templates.CreateObject("Robot", prefab);
    form->SetActive(false);
    GameObject& body = templates.CreateObject("Body", form);
    chest = &templates.CreateObject("ChestPlate", &body).AddComponent<MeshRenderer>();
    chest->SetSharedMaterial(&panel);
    GameObject& shoulder = templates.CreateObject("ShoulderR", &body);
    shoulder.transform().SetLocalPosition({0.5f, 1.6f, 0.0f});
    GameObject& gun = templates.CreateObject("Gun", &shoulder);
    gun.AddComponent<Busy>();
    templates.CreateObject("Barrel", &gun).AddComponent<MeshRenderer>().SetSharedMaterial(&panel);
    form->AddComponent<Busy>();
    PlayerController& controller = form->AddComponent<PlayerController>();
    controller.playerIndex = 1;
    controller.materialGroups = {{Ref<Texture>(&skin1), {}, {}}, {Ref<Texture>(&skin2), {}, {}}};
    controller.playerRenderers = {Ref<MeshRenderer>(chest)};
  }

  RobotShowcase& Stage() {
    GameObject& stage = Create("Stage");
    stage.SetActive(false);
    RobotShowcase& showcase = stage.AddComponent<RobotShowcase>();
    showcase.robot = Ref<GameObject>(prefab);
    return showcase;
  }

  Texture skin1{"skin1", 1, 1, std::vector<uint8_t>(4, 255)};
  Texture skin2{"skin2", 1, 1, std::vector<uint8_t>(4, 255)};
  Material panel{"panel"};
  GameObject* prefab = nullptr;
  GameObject* form = nullptr;
  MeshRenderer* chest = nullptr;
};

TEST_F(RobotShowcaseTest, TheStageShowsTheFormsModelInItsSkinWithOnlyItsRenderersAtWork) {
  RobotShowcase& showcase = Stage();
  showcase.gameObject().SetActive(true);
  Frames(3);

  // Only the model, named as in the prefab so the played robot's clips find it.
  const GameObject& stage = showcase.gameObject();
  ASSERT_EQ(stage.children().size(), 1u);
  GameObject* model = showcase.shown.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name(), "Body");
  EXPECT_TRUE(model->activeInHierarchy());
  EXPECT_EQ(stage.transform().Find("Body/ShoulderR")->localPosition(), Vec3(0.5f, 1.6f, 0.0f));

  // The skin the form wears in play, on the copy's own material; the prefab's stays as it was.
  MeshRenderer* shownChest =
      model->transform().Find("ChestPlate")->gameObject().GetComponent<MeshRenderer>();
  ASSERT_NE(shownChest, nullptr);
  EXPECT_EQ(shownChest->materials().front()->GetTexture("_MainTex").Get(), &skin2);
  EXPECT_EQ(panel.GetTexture("_MainTex").Get(), nullptr);
  EXPECT_FALSE(chest->hasOwnMaterial(0));

  // The gun's barrel still draws; the gun's behaviour never ran and is gone.
  GameObject& gun = model->transform().Find("ShoulderR/Gun")->gameObject();
  EXPECT_NE(gun.transform().Find("Barrel")->gameObject().GetComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(gun.GetComponent<Busy>(), nullptr);
  EXPECT_EQ(Busy::enables, 0);
  EXPECT_EQ(Busy::updates, 0);
  EXPECT_FALSE(form->activeSelf());
}

TEST_F(RobotShowcaseTest, AStageThatCannotBeBuiltStaysEmptyAndSaysWhy) {
  struct Case {
    const char* what;
    std::string formPath;
    std::string modelPath;
    bool noPrefab;
    bool formActive;
    const char* says;
  };
  const Case cases[] = {
      {"no prefab", "Robot", "Body", true, false, "no robot prefab to show"},
      {"no such form", "Jet", "Body", false, false, "the robot has no \"Jet/Body\""},
      {"no such model", "Robot", "Wings", false, false, "the robot has no \"Robot/Wings\""},
      {"an active form", "Robot", "Body", false, true, "starts active in the robot's prefab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->SetActive(c.formActive);
    RobotShowcase& showcase = Stage();
    showcase.form = c.formPath;
    showcase.model = c.modelPath;
    if (c.noPrefab) showcase.robot = Ref<GameObject>();
    showcase.gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(showcase.gameObject().children().empty());
    EXPECT_EQ(showcase.shown.Get(), nullptr);
    EXPECT_TRUE(log.AnyContaining(c.says));
    EXPECT_EQ(Busy::enables, 0);
    form->SetActive(false);
  }
}

// The level's saved choice picks the robot: the second robot for "PLAYER_ID" 1, the first when
// the index is missing or names no robot.
TEST_F(RobotShowcaseTest, WithEveryRobotListedTheOneInPlayShows) {
  MemoryPreferenceStore store;
  PreferenceStore* previous = Services::Install(&store);
  Scene& templates = engine.scenes().templates();
  GameObject& second = templates.CreateObject("Robot2");
  GameObject& secondForm = templates.CreateObject("Robot", &second);
  secondForm.SetActive(false);
  GameObject& secondBody = templates.CreateObject("Body", &secondForm);
  templates.CreateObject("Antenna", &secondBody).AddComponent<MeshRenderer>();

  struct Case {
    const char* what;
    int playerId;  // -2: not saved
    bool second;
  };
  const Case cases[] = {
      {"nothing saved", -2, false}, {"the first", 0, false}, {"the second", 1, true},
      {"past the list", 5, false},  {"negative", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.playerId == -2)
      store.DeleteKey(pref_keys::kPlayerId);
    else
      store.SetInt(pref_keys::kPlayerId, c.playerId);
    RobotShowcase& showcase = Stage();
    showcase.robot = Ref<GameObject>();
    showcase.robots = {Ref<GameObject>(prefab), Ref<GameObject>(&second)};
    showcase.gameObject().SetActive(true);
    Frames(1);
    const Transform& stage = showcase.gameObject().transform();
    EXPECT_EQ(stage.Find("Body/Antenna") != nullptr, c.second);
    EXPECT_EQ(stage.Find("Body/ChestPlate") != nullptr, !c.second);
  }
  Services::Install(previous);
}

}  // namespace
}  // namespace sb
