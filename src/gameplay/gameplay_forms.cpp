// Forms: the sequence of a level, conversions on demand, the transformation camera flight and
// the form cameras and controls.

#include <algorithm>
#include <string>

#include "gameplay/gameplay_controller.h"
#include "gameplay/spawn_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"

namespace sb {
namespace {

// Switches the player between forms, either along the level's own list or on a button press. Both
// ChangePlayer versions store the pose for the next form and call PlayTransformation, which hides
// the old form, shows the transformation object and normally spawns the new form at once with its
// physics held. A temporary camera then flies in two legs, and FinishTransformation hands the
// view, the physics and the buttons to the new form. The once-round orbit replaces flight and
// spawn when isFinished is set. isTransforming blocks new button conversions meanwhile, and
// currentPlayerController is the shared link to the live form.
constexpr float kSlamAfterTransformSeconds = 2.0f;
// The three shares add up to 1, so the flight lasts as long as the transformation object is shown.
// A duration of 5 seconds splits into 1.5 of flight, 2 of hold and 1.5 of flight.
constexpr float kFirstLegShare = 0.3f;
constexpr float kHoldShare = 0.4f;
constexpr float kSecondLegShare = 0.3f;
constexpr float kOrbitTimeScale = 0.5f;
constexpr float kFormsNormalFixedStep = 0.02f;
constexpr float kOrbitFieldOfView = 100.0f;

void SetKinematic(const GameObject& form, bool kinematic) {
  if (Rigidbody* body = form.GetComponent<Rigidbody>()) body->isKinematic = kinematic;
}

// Drops pitch and roll so that a form always starts upright: a jet at (30, 90, 10) hands over (0,
// 90, 0).
Vec3 YawOnly(const Vec3& euler) {
  return Vec3(0.0f, euler.y, 0.0f);
}

// Groups belong to the form being left, so the answer depends on the form passed in. The first
// group of a type wins, and the pointer leads into the form's own list, so it must not outlive the
// form.
const PlayerGroup* FindGroup(const PlayerController* form, PlayerType type) {
  if (!form) return nullptr;
  for (const PlayerGroup& group : form->transformationGroups)
    if (group.playerType == type) return &group;
  return nullptr;
}

Tween FieldOfView(Camera& camera, float end, float seconds) {
  return tween::To(
      camera, [](const Camera& c) { return c.fieldOfView; },
      [](Camera& c, float v) { c.fieldOfView = v; }, end, seconds);
}

}  // namespace

void GameplayController::ChangePlayer() {
  LevelController* level = currentLevelController.Get();
  const LevelModel* levelModel = level ? level->levelModel.Get() : nullptr;
  if (!levelModel) {
    // A scene without its level must not count as a completed one (and pay for it).
    Log::Error("GameplayController on " + gameObject().Path() + ": no level to take forms from");
    return;
  }
  // Moved only after the level check, so an error leaves the sequence where it was. With three
  // forms in the list, indices 0 to 2 are played and the next step completes the level.
  currentPlayer += 1;
  // Stores where the old form stands before it is hidden, because SpawnPlayer places the new one
  // there. On the first call there is no form yet and nothing is stored.
  UpdatePlayerTransform();
  const int count = static_cast<int>(levelModel->players.size());
  if (currentPlayer >= count) {
    LevelComplete();
    return;
  }
  const PlayerType next = levelModel->players[static_cast<std::size_t>(currentPlayer)];

  if (currentPlayer > 0) {
    if (!PlayTransformation(currentPlayerType, next)) {
      currentPlayer -= 1;  // the sequence did not move on: the player kept their form
      return;
    }
  } else {
    if (SpawnController* spawner = SpawnController::Instance()) {
      // Only the first form starts at a random marker; later ones take over the pose of the form
      // before them. Without a marker the level's spawn transform stays as it is.
      if (Transform* marker = spawner->GetRandomSpawnPoint()) {
        if (Collider* collider = marker->gameObject().GetComponent<Collider>())
          collider->SetEnabled(false);
        level->SetSpawnTransform(marker->position(), marker->eulerAngles());
      }
    }
    SpawnPlayer(next);
    SetConversionUI();
    // SpawnPlayer leaves the body kinematic for the length of a camera flight. The first form has
    // no flight, so it is released here instead of in FinishTransformation.
    if (const PlayerController* form = currentPlayerController.Get())
      SetKinematic(form->gameObject(), false);
    SetGameplayUIAlpha(1.0f);
    UpdateTarget();
    ShowLaunchersHUD(false);
  }
  // SpawnPlayer has normally set this already, but the final orbit spawns nothing, and then the
  // type is taken over here.
  currentPlayerType = next;
}

void GameplayController::ChangePlayer(PlayerType newPlayerType) {
  const GameplayModel* model = gameplayModel.Get();
  const CanvasGroup* hud = model ? model->gameplayUI.Get() : nullptr;
  // The HUD is hidden for the flight, and its alpha is remembered so that a refused conversion can
  // put it back. After a flight FinishTransformation sets it to 1.
  const float hudAlpha = hud ? hud->alpha() : 1.0f;
  SetGameplayUIAlpha(0.0f);

  UpdatePlayerTransform();
  const PlayerController* form = currentPlayerController.Get();
  if (LevelController* level = currentLevelController.Get(); level && form) {
    const Transform& pose = form->transform();
    // The offset comes from the old form's group for the new type, so it must be read before
    // SpawnPlayer replaces currentPlayerController. It is added along the world axes and does not
    // turn with the form.
    level->SetSpawnTransform(pose.position() + GetOffset(newPlayerType), pose.eulerAngles());
  }

  if (!PlayTransformation(currentPlayerType, newPlayerType)) {
    SetGameplayUIAlpha(hudAlpha);
    return;
  }
  currentPlayerType = newPlayerType;
}

// A button pressed again mid-flight, or for the form already shown, starts nothing.
void GameplayController::MakeMeARobot() {
  if (!isTransforming && currentPlayerType != PlayerType::Robot) ChangePlayer(PlayerType::Robot);
}
void GameplayController::MakeMeACar() {
  if (!isTransforming && currentPlayerType != PlayerType::Car) ChangePlayer(PlayerType::Car);
}
void GameplayController::MakeMeAnAnimal() {
  if (!isTransforming && currentPlayerType != PlayerType::Animal) ChangePlayer(PlayerType::Animal);
}
void GameplayController::MakeMeAJet() {
  if (!isTransforming && currentPlayerType != PlayerType::Flying) ChangePlayer(PlayerType::Flying);
}

void GameplayController::TweenTransformation(PlayerType currentType, PlayerType nextType) {
  PlayTransformation(currentType, nextType);
}

bool GameplayController::PlayTransformation(PlayerType currentType, PlayerType nextType) {
  // Remembered so that a refused conversion puts the flag back as it was, and does not clear it
  // for a transformation that is already running.
  const bool wasTransforming = isTransforming;
  isTransforming = true;
  GameObject* oldForm = GetPlayer(currentType);
  GameObject* newForm = GetPlayer(nextType);
  const PlayerController* oldController =
      oldForm ? oldForm->GetComponent<PlayerController>() : nullptr;
  if (!oldController || !newForm || !newForm->GetComponent<PlayerController>()) return true;

  // Checked before anything changes, so a conversion the scene does not set up leaves the
  // player in their form instead of hiding it with nothing to replace it.
  const PlayerGroup* group = FindGroup(oldController, nextType);
  GameObject* transformationObject = group ? group->playerObject.Get() : nullptr;
  Camera* transformationCamera =
      transformationObject ? transformationObject->GetComponentInChildren<Camera>(true) : nullptr;
  Camera* oldCamera = GetCurrentCamera(currentType);
  if (!transformationCamera || !oldCamera) {
    Log::Error("Transformation from " + std::string(ToString(currentType)) + " to " +
               std::string(ToString(nextType)) + " not set.");
    isTransforming = wasTransforming;
    return false;
  }
  const float d = group->duration;

  SetConversionUI();
  // Counted from the start of the transformation, whatever the group's duration is.
  After(kSlamAfterTransformSeconds, [this] { Slam(); });
  // The pose is taken while the old form is still the current one; SpawnPlayer further down
  // replaces it.
  const FormPose pose = HideCurrentForm(*oldForm);
  const Ref<Camera> newCamera(GetCurrentCamera(nextType));
  ShowTransformation(*transformationObject, *transformationCamera, pose);
  // Made from the old camera before that one is switched off, so the picture continues from the
  // same place and angle.
  GameObject& flightCamera = CreateFlightCamera(*oldCamera);
  if (!isFinished) {
    oldCamera->SetEnabled(false);
    FlyToTheTransformation(
        {Ref<GameObject>(&flightCamera), Ref<Camera>(transformationCamera), newCamera, d});
  } else {
    OrbitTheForm(flightCamera, pose.position, d);
  }
  const Ref<GameObject> transformationRef(transformationObject);
  // Holds a reference and not a pointer, since the object may be gone by the time the delay ends.
  After(d, [transformationRef] { SetActive(transformationRef, false); });

  if (!isFinished) SpawnPlayer(nextType);
  // SpawnPlayer has just switched this camera on. It goes off again so that the flight camera
  // keeps the view until FinishTransformation. Robot and Animal share one camera, so here the old
  // and the new can be the same.
  if (Camera* c = newCamera.Get()) c->SetEnabled(false);
  return true;
}

GameplayController::FormPose GameplayController::HideCurrentForm(const GameObject& oldForm) {
  FormPose pose{oldForm.transform().position(), oldForm.transform().eulerAngles()};
  // The live form's pose is preferred, and the object passed in only serves when there is no
  // current controller.
  if (PlayerController* current = currentPlayerController.Get()) {
    pose = {current->transform().position(), current->transform().eulerAngles()};
    current->gameObject().SetActive(false);
  }
  return pose;
}

void GameplayController::ShowTransformation(GameObject& transformation, Camera& view,
                                            const FormPose& pose) {
  // Placed before the flight begins, because the first leg reads the world pose of the camera
  // inside this object.
  transformation.transform().SetPosition(pose.position);
  transformation.transform().SetEulerAngles(YawOnly(pose.euler));
  transformation.SetActive(true);
  view.SetEnabled(false);
}

GameObject& GameplayController::CreateFlightCamera(const Camera& oldCamera) {
  const GameplayModel* model = gameplayModel.Get();
  GameObject& temporary = gameObject().scene()->CreateObject("TransformationCamera");
  temporary.transform().SetPosition(oldCamera.transform().position());
  temporary.transform().SetEulerAngles(oldCamera.transform().eulerAngles());
  Camera& flight = temporary.AddComponent<Camera>();
  flight.farClipPlane = farClipPlane;
  // With no model the mask is -1, which has all bits set and so draws every layer.
  flight.cullingMask = model ? model->TransformationCameraLayers : -1;
  flight.fieldOfView = oldCamera.fieldOfView;
  return temporary;
}

// The flight goes in two legs: to the transformation's own view, then, after a hold while the
// transformation plays, to the new form's camera, whose pose is read when the first leg ends
// (the new form has been placed by then).
void GameplayController::FlyToTheTransformation(CameraFlight flight) {
  GameObject* flying = flight.camera.Get();
  const Camera* view = flight.transformationView.Get();
  if (!flying || !view) return;
  const float legSeconds = kFirstLegShare * flight.seconds;
  Transform& t = flying->transform();
  // Rotation and movement run side by side, and the callback follows once both are done. The
  // sequence is tied to the flying object, and the callback checks that the controller is still
  // alive before it touches it.
  tween::NewSequence()
      .Append(tween::Rotate(t, view->transform().eulerAngles(), legSeconds))
      .Join(tween::Move(t, view->transform().position(), legSeconds))
      .AppendCallback([this, self = Ref<GameplayController>(this), flight] {
        if (self.Alive()) FlyToTheNewForm(flight);
      })
      .SetTarget(*flying);
}

void GameplayController::FlyToTheNewForm(CameraFlight flight) {
  GameObject* flying = flight.camera.Get();
  const Camera* target = flight.newCamera.Get();
  if (!flying || !target) return;
  const float hold = kHoldShare * flight.seconds;
  const float legSeconds = kSecondLegShare * flight.seconds;
  Transform& t = flying->transform();
  Sequence leg = tween::NewSequence();
  if (Camera* c = flying->GetComponent<Camera>())
    leg.Insert(hold, FieldOfView(*c, target->fieldOfView, legSeconds));
  leg.Insert(hold, tween::Rotate(t, target->transform().eulerAngles(), legSeconds))
      .Insert(hold, tween::Move(t, target->transform().position(), legSeconds))
      .AppendCallback([this, self = Ref<GameplayController>(this), flight] {
        if (self.Alive()) FinishTransformation(flight);
      })
      .SetTarget(*flying);
}

// The last transformation of a level turns the camera once around the form, in slow motion.
void GameplayController::OrbitTheForm(GameObject& flightCamera, const Vec3& formPosition,
                                      float seconds) {
  GameObject& pivot = gameObject().scene()->CreateObject("TransformationOrbit");
  pivot.transform().SetPosition(formPosition);
  // The camera keeps its world pose while it becomes a child of the pivot, so turning the pivot
  // swings it around the form at its present distance.
  flightCamera.transform().SetParent(&pivot.transform(), true);
  // The step shrinks with the time scale, 0.5 * 0.02 = 0.01, so physics still runs 50 steps in a
  // real second and slow motion does not look jerky.
  SetTimeScale(kOrbitTimeScale, kOrbitTimeScale * kFormsNormalFixedStep);
  const Ref<GameObject> pivotRef(&pivot);
  // 360 degrees is the same heading as 0, so the mode is what makes the pivot travel the full
  // circle and not stay where it is.
  tween::Rotate(pivot.transform(), Vec3(0.0f, 360.0f, 0.0f), seconds, RotateMode::FastBeyond360)
      .OnComplete([this, self = Ref<GameplayController>(this), pivotRef] {
        if (self.Alive()) SetTimeScale(1.0f, kFormsNormalFixedStep);
        // The flight camera is a child of the pivot and goes with it, so it needs no Destroy of
        // its own. The pivot is removed even if the controller is gone.
        if (GameObject* p = pivotRef.Get()) Engine::Current().Destroy(*p);
      });
  if (Camera* flight = flightCamera.GetComponent<Camera>())
    FieldOfView(*flight, kOrbitFieldOfView, seconds);
}

void GameplayController::FinishTransformation(const CameraFlight& flight) {
  // The flight's camera is not reused: each transformation makes its own.
  if (GameObject* temporary = flight.camera.Get()) Engine::Current().Destroy(*temporary);
  if (Camera* c = flight.transformationView.Get()) c->SetEnabled(true);
  if (Camera* c = flight.newCamera.Get()) c->SetEnabled(true);
  // SpawnPlayer made this body kinematic, so the new form starts to move and fall only now that
  // the player can see it.
  if (const PlayerController* form = currentPlayerController.Get())
    SetKinematic(form->gameObject(), false);
  // currentPlayerController is the new form by now, so the buttons change to the conversions that
  // this form offers.
  SetConversionUI();
  SetGameplayUIAlpha(1.0f);
  // Cleared last, when view, physics and buttons belong to the new form, because the conversion
  // buttons and pointer fire open again with it.
  isTransforming = false;
}

void GameplayController::SpawnPlayer(PlayerType targetPlayerType) {
  // Set before the helpers below run, since SetCamera decides by this type and not by an argument.
  currentPlayerType = targetPlayerType;
  GameObject* form = GetPlayer(targetPlayerType);
  if (!form) {
    Log::Error("No form object of type " + std::string(ToString(targetPlayerType)) +
               " in the scene's playersList");
    return;
  }
  if (const LevelController* level = currentLevelController.Get())
    if (const Transform* spawn = level->GetSpawnTransform()) {
      form->transform().SetPosition(spawn->position());
      form->transform().SetEulerAngles(YawOnly(spawn->eulerAngles()));
    }
  form->SetActive(true);
  // Must come before SetUI, which reads the roll button and the minimap target from this
  // controller.
  currentPlayerController = form->GetComponent<PlayerController>();
  SetKinematic(*form, true);
  ListenToFormHealth(*form);

  SetHealth();
  // Switches off the objects of all the forms, and the switch below turns on those of the new one.
  // The other way round, the new form would lose its controls.
  SetUI(false);
  SetCamera();

  const GameplayModel* model = gameplayModel.Get();
  if (!model) return;
  Camera* camera = GetCurrentCamera(targetPlayerType);
  switch (targetPlayerType) {
    case PlayerType::Robot:
    case PlayerType::Animal:
      if (camera) camera->SetEnabled(true);
      if (ThirdPersonCamera* follow = model->CharacterCamera.Get())
        follow->SetTarget(&form->transform());
      for (const Ref<GameObject>& o : model->CharacterObjects) SetActive(o, true);
      break;
    case PlayerType::Car:
      if (camera) camera->SetEnabled(true);
      if (VehicleCameraRig* rig = model->CarCamera.Get()) rig->SetTarget(form);
      for (const Ref<GameObject>& o : model->CarObjects) SetActive(o, true);
      break;
    case PlayerType::Flying:
      if (camera) camera->SetEnabled(true);
      // One view serves every robot's jet: it follows whichever was spawned.
      if (JetView* view = model->FlyingCamera.Get()) view->target = &form->transform();
      for (const Ref<GameObject>& o : model->FlyingObjects) SetActive(o, true);
      break;
  }
}

void GameplayController::ListenToFormHealth(GameObject& form) {
  // Each hit the form's own controller takes goes to the shared health once.
  if (ThirdPersonCharacter* character = form.GetComponent<ThirdPersonCharacter>()) {
    // The same form object can be spawned many times in a level. Without this removal a second
    // spawn would add a second listener, and a hit of 10 would cost 20.
    character->onDamaged.RemoveListeners(*this);
    Ref<GameplayController> self(this);
    character->onDamaged.AddListener(*this, [self](const DamageRecord& damage) {
      if (GameplayController* c = self.Get()) c->TakeDamage(damage.amount);
    });
  }
  if (JetFlightController* jet = form.GetComponent<JetFlightController>()) {
    jet->onDamaged.RemoveListeners(*this);
    Ref<GameplayController> self(this);
    jet->onDamaged.AddListener(*this, [self](int damage) {
      if (GameplayController* c = self.Get()) c->TakeDamage(damage);
    });
  }
}

GameObject* GameplayController::GetPlayer(PlayerType playerType) const {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return nullptr;
  const auto it = model->players.find(playerType);
  if (it == model->players.end()) return nullptr;
  PlayerController* last = nullptr;
  for (const Ref<PlayerController>& entry : it->second) {
    PlayerController* form = entry.Get();
    if (!form) continue;
    // An exact match with the chosen robot wins; otherwise the last live entry is used. With
    // indices 0, 1 and 2 listed and a player ID of 5, the form with index 2 is returned. Null
    // means that the type has no live form at all.
    if (form->playerIndex == currentPlayerID) return &form->gameObject();
    last = form;
  }
  return last ? &last->gameObject() : nullptr;
}

void GameplayController::UpdatePlayerTransform() {
  const PlayerController* form = currentPlayerController.Get();
  LevelController* level = currentLevelController.Get();
  if (!form || !level) return;
  level->SetSpawnTransform(form->transform().position(), form->transform().eulerAngles());
}

Vec3 GameplayController::GetOffset(PlayerType targetType) const {
  const PlayerGroup* group = FindGroup(currentPlayerController.Get(), targetType);
  return group ? group->OffSet : Vec3(0.0f);
}

bool GameplayController::IsConversionAvailable(PlayerType targetType) const {
  return FindGroup(currentPlayerController.Get(), targetType) != nullptr;
}

void GameplayController::SetConversionUI() {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return;
  const auto set = [this](const Ref<Button>& button, PlayerType type) {
    // Availability follows the current form's groups. With no current form nothing is found, and
    // all four buttons are disabled.
    if (Button* b = button.Get()) b->interactable = IsConversionAvailable(type);
  };
  set(model->ConvertToCarButton, PlayerType::Car);
  set(model->ConvertToRobotButton, PlayerType::Robot);
  set(model->ConvertToFlyButton, PlayerType::Flying);
  set(model->ConvertToAnimalButton, PlayerType::Animal);
}

void GameplayController::SetUI(bool value) {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return;
  for (const auto* group : {&model->CarObjects, &model->CharacterObjects, &model->FlyingObjects})
    for (const Ref<GameObject>& o : *group) SetActive(o, value);
  if (const PlayerController* form = currentPlayerController.Get()) {
    // The roll button follows the form's own isRoll and ignores the value passed in, so
    // SetUI(false) can still show it.
    SetActive(form->rollButton, form->isRoll);
    if (Minimap* map = model->MiniMap.Get()) map->SetTarget(&form->gameObject());
  }
}

void GameplayController::SetCamera() {
  if (currentPlayerType != PlayerType::Robot && currentPlayerType != PlayerType::Animal) return;
  // The animal uses the "Robot" state too, because both forms share the character camera.
  if (const GameplayModel* model = gameplayModel.Get())
    if (ThirdPersonCamera* camera = model->CharacterCamera.Get()) camera->SetState("Robot");
}

// Can return a camera that is switched off, which the callers rely on to switch it back on. Null
// means that the rig or its camera is not set, so each use needs a check.
Camera* GameplayController::GetCurrentCamera(PlayerType currentType) const {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return nullptr;
  switch (currentType) {
    case PlayerType::Robot:
    case PlayerType::Animal:
      if (const ThirdPersonCamera* c = model->CharacterCamera.Get())
        return c->gameObject().GetComponent<Camera>();
      return nullptr;
    case PlayerType::Car:
      if (const VehicleCameraRig* rig = model->CarCamera.Get())
        for (const auto& child : rig->gameObject().children())
          if (Camera* camera = child->GetComponentInChildren<Camera>(true)) return camera;
      return nullptr;
    case PlayerType::Flying:
      if (const JetView* view = model->FlyingCamera.Get())
        return view->gameObject().GetComponent<Camera>();
      return nullptr;
  }
  return nullptr;
}

Transform* GameplayController::GetCurrentCameraTransform(PlayerType currentType) const {
  Camera* camera = GetCurrentCamera(currentType);
  return camera ? &camera->transform() : nullptr;
}

void GameplayController::DisableCameras() {
  // Nothing here records which cameras were on. LevelEndManager switches the current form's camera
  // back on if none is drawing when an end window opens.
  for (Camera* camera : Camera::allCameras()) camera->SetEnabled(false);
}

void GameplayController::ShowTransformationOnComplete() {
  const GameplayModel* model = gameplayModel.Get();
  if (model) SetActive(model->UIWarningLevelBoss, false);
  // A player who is already a robot needs no last transformation, so the level completes at once
  // and without the fade.
  if (currentPlayerType == PlayerType::Robot) {
    LevelComplete();
    return;
  }
  const PlayerController* form = currentPlayerController.Get();
  // Read before ChangePlayer, because the duration belongs to the form being left and SpawnPlayer
  // replaces the current controller.
  const float r = form ? form->GetTransformationDuration(PlayerType::Robot) : 0.0f;
  // A robot entry shorter than the fade's lead fades at once.
  After(std::max(0.0f, r - 0.5f), [this] { FadeLevelComplete(); });
  // The completion is already scheduled at this point, so the level still ends if this conversion
  // is refused.
  ChangePlayer(PlayerType::Robot);
}

}  // namespace sb
