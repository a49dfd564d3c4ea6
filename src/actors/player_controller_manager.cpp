/*
 * Translates the player's input into jet commands once per frame: weapons, view, steering and
 * boost. Awake must come first, since it finds the jet and the engine sound on the same object,
 * and Update does nothing without the jet. The weapon, view and camera lookups each try a
 * preferred source and then a fallback, and a missing one drops only its own effect.
 */
#include "actors/player_controller_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/input/input.h"
#include "platform/kits/jet/jet_view.h"
#include "platform/kits/jet/jet_weapon_controller.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_engine.h"
#include "vocabulary/level_link.h"

namespace sb {
namespace {

constexpr float kBoostFieldOfView = 80.0f;
constexpr float kNormalFieldOfView = 60.0f;
constexpr float kFieldOfViewSeconds = 0.5f;
constexpr float kBoostPitch = 2.0f;
constexpr float kNormalPitch = 1.0f;

}  // namespace

void PlayerControllerManager::Awake() {
  flight = Ref<JetFlightController>(gameObject().GetComponent<JetFlightController>());
  jetSource = Ref<AudioSource>(gameObject().GetComponent<AudioSource>());
  fovTween_ = {};  // a copy's handle would still name its original's tween
  // Gives the jet a way back to this component.
  if (JetFlightController* jet = flight.Get()) jet->RegisterPlayerController(*this);
}

void PlayerControllerManager::Update() {
  JetFlightController* jet = flight.Get();
  // Turning Active off skips everything below, including the return of the field of view and
  // engine pitch to normal.
  if (!jet || !Active) return;

  JetWeaponController* weapons = Weapons(*jet);
  // GetButton is true for as long as the button is held, so firing is requested every frame;
  // switching weapon or view happens once per press.
  if (Input::GetButton("Fire1") && weapons) weapons->LaunchCurrentWeapon();
  // The player's own bindings ("SwitchWeapon", "View", "Boost") do what the fixed keys do.
  if ((Input::GetButtonDown("Fire2") || Input::GetButtonDown("SwitchWeapon")) && weapons)
    weapons->SwitchToNextWeapon();
  if (Input::GetKeyDown(Key::C) || Input::GetButtonDown("View"))
    if (JetView* view = View(*jet)) view->SwitchView();

  jet->SimpleControl = SimpleControl;

  const float h = Input::GetAxis("Horizontal");
  const float v = Input::GetAxis("Vertical");
  // The vertical axis is negated for the jet: a full push of 1 arrives as -1.
  jet->AxisControl(Vec2(h, -v));
  // Scaled by frame time so that the turn rate does not depend on the frame rate: h of 0.5 over
  // 0.02 seconds at a yawSpeed of 40 adds 0.4.
  jet->yaw += h * GameTime().deltaTime() * jet->yawSpeed;

  const bool boosting = Input::GetKey(Key::LeftShift) || Input::GetButton("Boost");
  // Rebuilds last frame's state from this frame's events: an input was held before if it is down
  // but not newly pressed, or was just released. Pressing "Boost" while Shift is already held
  // therefore starts no second tween.
  const bool wasBoosting = (Input::GetKey(Key::LeftShift) && !Input::GetKeyDown(Key::LeftShift)) ||
                           Input::GetKeyUp(Key::LeftShift) ||
                           (Input::GetButton("Boost") && !Input::GetButtonDown("Boost")) ||
                           Input::GetButtonUp("Boost");
  if (boosting && !wasBoosting) TweenFieldOfView(*jet, kBoostFieldOfView);
  if (!boosting && wasBoosting) TweenFieldOfView(*jet, kNormalFieldOfView);

  if (AudioSource* engineSound = jetSource.Get())
    engineSound->SetPitch(boosting ? kBoostPitch : kNormalPitch);
  // Requested on every boosted frame, whereas the field of view changes only at the start and end
  // of a boost.
  if (boosting) jet->SpeedUp();
}

JetWeaponController* PlayerControllerManager::Weapons(JetFlightController& jet) const {
  if (JetWeaponController* weapons = jet.weapons.Get()) return weapons;
  return gameObject().GetComponent<JetWeaponController>();
}

// The jet's own view comes first, then the level's flying view; null when there is neither.
JetView* PlayerControllerManager::View(const JetFlightController& jet) const {
  if (JetView* view = jet.view.Get()) return view;
  const LevelLink* level = LevelLink::Current();
  return level ? level->FlyingView() : nullptr;
}

Camera* PlayerControllerManager::JetCamera(const JetFlightController& jet) const {
  if (const LevelLink* level = LevelLink::Current())
    if (const Transform* camera = level->FormCamera(PlayerType::Flying))
      if (Camera* c = camera->gameObject().GetComponent<Camera>()) return c;
  // Outside a gameplay scene: the camera of the view that follows this jet.
  const JetView* view = View(jet);
  return view ? view->gameObject().GetComponent<Camera>() : nullptr;
}

void PlayerControllerManager::TweenFieldOfView(const JetFlightController& jet, float fieldOfView) {
  Camera* camera = JetCamera(jet);
  // Without a camera the method leaves before the kill, so the old handle stays untouched.
  if (!camera) return;
  // A quick press and release: the new tween takes over from the one still running.
  fovTween_.Kill();
  // Starts from the camera's current value: a release at 70 eases from 70 to 60, still over the
  // full half second.
  fovTween_ = tween::To(
      *camera, [](const Camera& c) { return c.fieldOfView; },
      [](Camera& c, float value) { c.fieldOfView = value; }, fieldOfView, kFieldOfViewSeconds);
}

SB_REGISTER(PlayerControllerManager) {
  t.Field("flight", &PlayerControllerManager::flight, "found on the same object when created")
      .Field("Active", &PlayerControllerManager::Active,
             "passes the player's input on each frame; off, the jet flies on without input")
      .Field("SimpleControl", &PlayerControllerManager::SimpleControl,
             "flies the jet with simple controls")
      .Field("jetSource", &PlayerControllerManager::jetSource,
             "the engine sound, found on the same object when created");
}

}  // namespace sb
