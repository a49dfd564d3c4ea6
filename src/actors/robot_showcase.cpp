#include "actors/robot_showcase.h"

#include <vector>

#include "actors/player_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "vocabulary/pref_keys.h"

namespace sb {

namespace {

// Every component of the model but its renderers: off before the copy first shows, gone at the
// frame's end, so no weapon, sound or controller of the played robot runs on the stage.
void KeepRenderersOnly(GameObject& root) {
  Engine& engine = Engine::Current();
  std::vector<GameObject*> pending{&root};
  while (!pending.empty()) {
    GameObject* object = pending.back();
    pending.pop_back();
    for (std::size_t i = 1; i < object->components().size(); ++i) {  // 0 is the transform
      Component& c = *object->components()[i];
      if (ComponentAs<MeshRenderer>(&c)) continue;
      c.SetEnabled(false);
      engine.Destroy(c);
    }
    for (const auto& child : object->children()) pending.push_back(child.get());
  }
}

}  // namespace

void RobotShowcase::Awake() {
  if (!shown.Get()) Build();
}

GameObject* RobotShowcase::Chosen() const {
  if (robots.empty()) return robot.Get();
  const int index = Services::prefs().GetInt(pref_keys::kPlayerId, 0);
  const bool known = index >= 0 && index < static_cast<int>(robots.size());
  return robots[known ? static_cast<std::size_t>(index) : 0].Get();
}

void RobotShowcase::Build() {
  const std::string where = gameObject().Path() + ": RobotShowcase: ";
  GameObject* prefab = Chosen();
  if (!prefab) {
    Log::Warning(where + "no robot prefab to show");
    return;
  }
  Transform* formInPrefab = prefab->transform().Find(form);
  if (!formInPrefab || !formInPrefab->Find(model)) {
    Log::Warning(where + "the robot has no " + QuoteText(form + "/" + model));
    return;
  }
  if (formInPrefab->gameObject().activeSelf()) {
    // A copy of an active form would wake its controllers here before they could be removed.
    Log::Warning(where + "the form " + QuoteText(form) + " starts active in the robot's prefab");
    return;
  }
  Engine& engine = Engine::Current();
  // The form is copied whole, and stays inactive, so that its own skin code dresses the model.
  GameObject& formCopy = engine.Instantiate(formInPrefab->gameObject(), &transform());
  if (PlayerController* controller = formCopy.GetComponent<PlayerController>())
    controller->SetPlayerMaterial();
  GameObject& copy = formCopy.transform().Find(model)->gameObject();
  KeepRenderersOnly(copy);
  copy.transform().SetParent(&transform(), false);
  engine.DestroyImmediate(formCopy);
  shown = Ref<GameObject>(&copy);
}

SB_REGISTER(RobotShowcase) {
  t.Field("robot", &RobotShowcase::robot, "the played robot's prefab, as {\"prefab\": NAME}")
      .Field("robots", &RobotShowcase::robots,
             "every robot's prefab in the shop's order; when set, the one in play shows (saved "
             "\"PLAYER_ID\"; the first for an unknown index) and robot is not used")
      .Field("form", &RobotShowcase::form, "the form whose model shows, by its path in the prefab")
      .Field("model", &RobotShowcase::model, "the model to show, by its path inside the form");
}

}  // namespace sb
