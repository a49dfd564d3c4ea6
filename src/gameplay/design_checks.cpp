/*
 * Checks scene and prefab data for gaps that would load without complaint but break a run: too few
 * enemy markers, levels that can't be reached, short texture sets, helpers that are absent.
 * CheckDesign looks at one file at a time, while CheckCompanions needs all scenes together,
 * because an earlier scene can serve a later one. Both are registered during static initialisation
 * and only append lines to a shared problem list, so one run reports as many problems as it can
 * find.
 */
#include "gameplay/design_checks.h"

#include <algorithm>

#include "actors/manage_material.h"
#include "actors/player_controller.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/gameplay_model.h"
#include "gameplay/level.h"
#include "gameplay/spawn_controller.h"
#include "menus/consent_script.h"
#include "menus/daily_bonus.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "services/daily_bonus_time.h"
#include "ui/type_writer.h"

namespace sb {
namespace {

// Gives each problem the form "FILE: PATH: message". It holds references only, so it must not
// outlive the file or the list it was made with.
class Reporter {
 public:
  Reporter(const CheckedFile& file, std::vector<std::string>& problems)
      : file_(file), problems_(problems) {}
  void At(const GameObject& object, const std::string& message) {
    problems_.push_back(file_.file + ": " + object.Path() + ": " + message);
  }
  // For something absent from the whole file, where no object can be named: "/" takes the place of
  // the path and the line keeps its shape.
  void AtFile(const std::string& message) { problems_.push_back(file_.file + ": /: " + message); }

 private:
  const CheckedFile& file_;
  std::vector<std::string>& problems_;
};

// Indexed("transformationGroups", 2) gives "transformationGroups[2]".
std::string Indexed(const std::string& field, std::size_t i) {
  return field + "[" + std::to_string(i) + "]";
}

// The transformation camera flies through a camera inside the transformation object.
void CheckTransformationObjects(const CheckedFile& file, Reporter& report) {
  for (const PlayerController* form : ComponentsIn<PlayerController>(file)) {
    for (std::size_t i = 0; i < form->transformationGroups.size(); ++i) {
      // Built before the tests because both messages below begin with it.
      const std::string field =
          "PlayerController." + Indexed("transformationGroups", i) + ".playerObject";
      const GameObject* object = form->transformationGroups[i].playerObject.Get();
      if (!object)
        report.At(form->gameObject(), field + ": none; the transformation needs an object to show");
      else if (!object->GetComponentInChildren<Camera>(true))
        report.At(form->gameObject(),
                  field + ": " + object->Path() +
                      " holds no camera; the transformation camera flies through one inside it");
    }
  }
}

// A spawner's enemy markers: its direct children with a collider.
int MarkerCount(const SpawnController& spawner) {
  // A child with several colliders is still one marker, and colliders deeper down are not counted.
  int count = 0;
  for (const auto& child : spawner.gameObject().children())
    if (child->GetComponent<Collider>()) ++count;
  return count;
}

// Each marker spawns at most once per run, so a level needs one per enemy it counts.
void CheckSpawnMarkers(const CheckedFile& file, Reporter& report) {
  const std::vector<SpawnController*> spawners = ComponentsIn<SpawnController>(file);
  // A file with levels but no spawner, such as a prefab, has nothing to compare; for gameplay
  // scenes CheckStorableLevels reports the missing spawner.
  if (spawners.empty()) return;
  // The first spawner found is the one every level of the file is measured against.
  const SpawnController& spawner = *spawners.front();
  const int markers = MarkerCount(spawner);
  for (const LevelModel* level : ComponentsIn<LevelModel>(file)) {
    const int total = level->TotalEnemiesCount();
    // Spare markers are fine: with 12 enemies to count, 12 or 15 markers pass and 10 are reported.
    if (markers >= total) continue;
    report.At(level->gameObject(),
              "LevelModel.targetEnemyCount: the level counts " + std::to_string(total) +
                  " enemies (targetEnemyCount + bossEnemyCount) but the spawner " +
                  spawner.gameObject().Path() + " has " + std::to_string(markers) +
                  " markers; each spawns once, so the level could never be won");
  }
}

// A run reads "Selected Level" into mode 0 unchecked (kGameplaySceneNames says which indices).
void CheckStorableLevels(const CheckedFile& file, Reporter& report) {
  // Follows the references from controller to model, mode 0, its ModeModel and the levels. A
  // broken link is reported and ends the check, as nothing behind it can be reached.
  const std::vector<GameplayController*> controllers = ComponentsIn<GameplayController>(file);
  if (controllers.empty()) {
    report.AtFile("a gameplay scene needs a GameplayController");
    return;
  }
  // Stands before the walk along the references, so a missing spawner is reported even when one of
  // those is broken.
  if (ComponentsIn<SpawnController>(file).empty())
    report.AtFile("a gameplay scene needs a SpawnController (its levels configure it)");
  const GameplayController& controller = *controllers.front();
  const GameplayModel* model = controller.gameplayModel.Get();
  if (!model) {
    report.At(controller.gameObject(), "GameplayController.gameplayModel: none");
    return;
  }
  // An empty mode list counts the same as an empty first entry.
  const ModeController* mode = model->modes.empty() ? nullptr : model->modes[0].Get();
  if (!mode) {
    report.At(model->gameObject(),
              "GameplayModel.modes[0]: none; the run reads mode 0 unless \"MODE_ID\" is stored");
    return;
  }
  const ModeModel* levels = mode->modeModel.Get();
  if (!levels) {
    report.At(mode->gameObject(), "ModeController.modeModel: none");
    return;
  }
  // Gathers all the missing indices into one message, such as "3, 7", instead of one problem each.
  std::string missing;
  for (int i = 0; i <= kLastLevelNextPlays; ++i) {
    const auto index = static_cast<std::size_t>(i);
    // A list that is too short gives null here, so its absent indices are reported and not read
    // past the end.
    const LevelController* level =
        index < levels->levelControllers.size() ? levels->levelControllers[index].Get() : nullptr;
    // A controller without a LevelModel is as good as no level.
    if (level && level->levelModel) continue;
    missing += (missing.empty() ? "" : ", ") + std::to_string(i);
  }
  if (!missing.empty())
    report.At(levels->gameObject(),
              "ModeModel.levelControllers: no level (with a LevelModel) for index " + missing +
                  "; a fresh install, the robot shop and the Next button store \"Selected "
                  "Level\" 0.." +
                  std::to_string(kLastLevelNextPlays) + " for any gameplay scene");
}

// Texture i of a set goes to material i of its paired array, so a short set leaves materials
// without their texture.
template <class Set>
void CheckTextureSets(const ManageMaterial& skins, Reporter& report, const std::string& setField,
                      const std::vector<Set>& sets, std::vector<Ref<Texture>> Set::*textures,
                      const std::string& texturesField, const std::vector<Ref<Material>>& materials,
                      const std::string& materialsField) {
  for (std::size_t k = 0; k < sets.size(); ++k) {
    // The member pointer picks the texture list out of the set, which lets one function serve the
    // robot, car and small robot sets although their types and field names differ.
    const std::size_t count = (sets[k].*textures).size();
    // Only the counts are compared: 2 textures for 3 materials are reported, 4 for 3 pass, and an
    // empty material array accepts any set. An entry that is itself null is not noticed.
    if (count >= materials.size()) continue;
    report.At(skins.gameObject(),
              "ManageMaterial." + Indexed(setField, k) + "." + texturesField + ": " +
                  std::to_string(count) + (count == 1 ? " texture" : " textures") + " for the " +
                  std::to_string(materials.size()) + " materials of " + materialsField);
  }
}

void CheckSkins(const CheckedFile& file, Reporter& report) {
  for (const ManageMaterial* m : ComponentsIn<ManageMaterial>(file)) {
    CheckTextureSets(*m, report, "roboMaterial", m->roboMaterial, &RoboMaterial::robotextures,
                     "robotextures", m->robomaterials, "robomaterials");
    CheckTextureSets(*m, report, "carMaterial", m->carMaterial, &CarMaterial::cartextures,
                     "cartextures", m->carmaterials, "carmaterials");
    CheckTextureSets(*m, report, "smallroboMaterial", m->smallroboMaterial,
                     &SmallroboMaterial::srobotextures, "srobotextures", m->minirobomaterials,
                     "minirobomaterials");
  }
}

// Components that exist once their object is loaded active (an inactive one never wakes).
template <class T>
bool LoadsActive(const CheckedFile& file) {
  // One active component is enough, and a file with none gives false. activeInHierarchy also takes
  // the parents into account, so an active object under an inactive one doesn't count.
  const std::vector<T*> all = ComponentsIn<T>(file);
  return std::any_of(all.begin(), all.end(),
                     [](const T* t) { return t->gameObject().activeInHierarchy(); });
}

// A component that relies on another one: the daily bonus reads the time since the last claim
// from a TimeManagement, which keeps its object across loads, so one in an earlier scene of the
// build list serves; the objective is typed by the scene's own TypeWriter.
struct Companion {
  // Only a label for the message; which components are looked for is decided by the two functions
  // below.
  std::string type;
  std::vector<std::string> (*users)(const CheckedFile&);  // paths of the components that rely
  bool (*present)(const CheckedFile&);
  // True when the needed component survives scene loads, so that one from an earlier scene is
  // still there.
  bool earlierScenesServe;
  std::string message;
};

// Lists inactive components too, unlike LoadsActive: one that starts inactive can be activated
// later, as the consent screen does with the daily bonus.
template <class T>
std::vector<std::string> PathsOf(const CheckedFile& file) {
  std::vector<std::string> out;
  for (const T* t : ComponentsIn<T>(file)) out.push_back(t->gameObject().Path());
  return out;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<Companion>& Companions() {
  static const std::vector<Companion> companions = {
      {"DailyBonus", &PathsOf<DailyBonus>, &LoadsActive<TimeManagement>, true,
       "no TimeManagement in this scene or an earlier one of the build list; the daily bonus "
       "could never measure the time since the last claim, so no bonus after the first would "
       "be offered"},
      {"GameplayController", &PathsOf<GameplayController>, &LoadsActive<TypeWriter>, false,
       "no TypeWriter in the scene; the level's objective would never be typed"},
  };
  return companions;
}

// Relies on the scenes coming in build order, since "earlier" means earlier in this vector. With a
// TimeManagement in scene 0, a DailyBonus in scene 1 passes; the same bonus in a scene outside the
// build list (a negative buildIndex) needs one of its own.
void CheckCompanions(const std::vector<CheckedFile>& scenes, std::vector<std::string>& problems) {
  for (const Companion& companion : Companions()) {
    bool servedEarlier = false;  // by a scene before this one in the build list
    for (const CheckedFile& scene : scenes) {
      const bool here = companion.present(scene);
      const bool served =
          here || (companion.earlierScenesServe && servedEarlier && scene.buildIndex >= 0);
      if (!served)
        for (const std::string& path : companion.users(scene))
          problems.push_back(scene.file + ": " + path + ": " + companion.type + ": " +
                             companion.message);
      // Set after this scene has been judged. A scene outside the build list never counts, as the
      // game doesn't pass through it on the way to another.
      if (here && scene.buildIndex >= 0) servedEarlier = true;
    }
  }
}

// The consent screen starts the daily bonus by activating the object its field names.
void CheckConsent(const CheckedFile& file, Reporter& report) {
  for (const ConsentScript* consent : ComponentsIn<ConsentScript>(file)) {
    // The DailyBonus must sit on the named object itself; one on a child is not accepted.
    const GameObject* bonus = consent->DailyBonus.Get();
    if (!bonus)
      report.At(consent->gameObject(),
                "ConsentScript.DailyBonus: none; the consent would never start the daily bonus");
    else if (!bonus->GetComponent<DailyBonus>())
      report.At(consent->gameObject(), "ConsentScript.DailyBonus: " + bonus->Path() +
                                           " holds no DailyBonus; the consent would start none");
  }
}

// The comma expression registers both checks while the constant is initialised, before main, so no
// other code has to call them.
[[maybe_unused]] const bool registered =
    (AddAssetCheck(&CheckDesign), AddBuildCheck(&CheckCompanions), true);

}  // namespace

// Takes the same path as CheckStorableLevels but reports nothing: any missing link gives null,
// which callers have to expect.
const ModeModel* LevelsOfFirstMode(const CheckedFile& file) {
  const std::vector<GameplayController*> controllers = ComponentsIn<GameplayController>(file);
  if (controllers.empty()) return nullptr;
  const GameplayModel* model = controllers.front()->gameplayModel.Get();
  const ModeController* mode = model && !model->modes.empty() ? model->modes[0].Get() : nullptr;
  return mode ? mode->modeModel.Get() : nullptr;
}

void CheckDesign(const CheckedFile& file, std::vector<std::string>& problems) {
  Reporter report(file, problems);
  CheckTransformationObjects(file, report);
  CheckSpawnMarkers(file, report);
  CheckSkins(file, report);
  CheckConsent(file, report);
  // Matched by scene name. A prefab is left out even under such a name, because it is not a whole
  // scene and may rightly lack a controller or spawner.
  if (!file.prefab && std::find(kGameplaySceneNames.begin(), kGameplaySceneNames.end(),
                                file.name) != kGameplaySceneNames.end())
    CheckStorableLevels(file, report);
}

}  // namespace sb
