/*
 * Copies a coin marker into the canvas, flies it to this object and, on landing, has the start
 * screen refresh its coin label. A spawn works out a world position for the copy, then sets its
 * rect to the canvas point from StartPoint and hands it to MoveCoins. From there a tween carries
 * the coin, and CoinArrived finishes the job in its completion callback, so callers get control
 * back while the coin is still in the air.
 */
#include "menus/coin_animation_manager.h"

#include "menus/main_menu_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace sb {

// The handler named "SpawnCoins" binds SpawnCoinsAtPointer, which passes (0, 0, 0). On a screen
// canvas StartPoint ignores that value and uses the pointer; on a world canvas the coin starts at
// the world origin.
SB_REGISTER(CoinAnimationManager) {
  t.Field("markerTemplate", &CoinAnimationManager::markerTemplate,
          "the coin copied for each flying coin")
      .Field("_canvas", &CoinAnimationManager::_canvas, "the canvas the coins fly on")
      .Handler("SpawnCoins", &CoinAnimationManager::SpawnCoinsAtPointer);
}

void CoinAnimationManager::Awake() {
  instance = Ref<CoinAnimationManager>(this);
}

Vec2 CoinAnimationManager::StartPoint(const Vec3& pos) const {
  const Canvas* canvas = _canvas.Get();
  if (!canvas) return Vec2(pos);
  const Vec2 pointer = Input::mousePosition();
  switch (canvas->renderMode) {
    case RenderMode::ScreenSpaceOverlay:
    case RenderMode::ScreenSpaceCamera:
      return canvas->ScreenToCanvas(pointer);
    case RenderMode::WorldSpace:
      break;
  }
  // A world canvas is placed by its transform: pos in its plane, from the canvas's centre.
  const Vec3 local = canvas->transform().InverseTransformPoint(pos);
  return canvas->rect().center() + Vec2(local);
}

void CoinAnimationManager::SpawnCoins(const Vec3& pos) {
  const GameObject* marker = markerTemplate.Get();
  Canvas* canvas = _canvas.Get();
  if (!marker || !canvas) {
    Log::Warning("CoinAnimationManager: no marker template or canvas to fly a coin in");
    return;
  }
  // pos remains the world start on a world canvas, and also on a camera canvas whose camera can't
  // be found. A marker with a RectTransform is then placed again by its pivot.
  Vec3 worldStart = pos;
  const Vec2 pointer = Input::mousePosition();
  if (canvas->renderMode == RenderMode::ScreenSpaceOverlay) {
    worldStart = Vec3(pointer, 0.0f);
  } else if (canvas->renderMode == RenderMode::ScreenSpaceCamera) {
    const GameObject* cameraObject = canvas->worldCamera.Get();
    if (const Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr)
      worldStart = camera->ScreenToWorldPoint(Vec3(pointer, canvas->planeDistance));
  }
  GameObject& copy = Engine::Current().Instantiate(
      *marker, worldStart, Quat(1.0f, 0.0f, 0.0f, 0.0f), &canvas->transform());
  if (RectTransform* rect = copy.GetComponent<RectTransform>())
    rect->SetPivotPosition(StartPoint(pos));
  MoveCoins(copy);
}

namespace {

// A coin has reached the counter: the count shows it, its sound plays and is removed once it
// has played out, and the marker goes.
void CoinArrived(const Ref<GameObject>& marker, const Ref<AudioSource>& sound,
                 const Ref<CoinAnimationManager>& self) {
  if (MainMenuController* controller = MainMenuController::Instance()) controller->UpdateCoinUI();
  if (AudioSource* source = sound.Get()) {
    source->Play();
    if (CoinAnimationManager* manager = self.Get()) {
      // The delay counts from landing: a coin launched at 0 s lands at 1 s, and its source is
      // removed at 3 s.
      tween::DelayedCall(*manager, CoinAnimationManager::kSoundLifetimeSeconds, [sound] {
        if (AudioSource* s = sound.Get()) Engine::Current().Destroy(*s);
      });
    }
  }
  if (GameObject* m = marker.Get()) m->SetActive(false);
}

}  // namespace

void CoinAnimationManager::MoveCoins(GameObject& obj) {
  RectTransform* rect = obj.GetComponent<RectTransform>();
  // Read before the reparenting and written back after it, so the flight begins at the point the
  // marker was given.
  const Vec2 start = rect ? rect->pivotPosition() : Vec2(0.0f);
  obj.transform().SetParent(&transform(), true);
  if (rect) rect->SetPivotPosition(start);

  // A source on a child object is moved out of the marker, because CoinArrived deactivates the
  // marker right after Play and would silence a child with it.
  AudioSource* found = obj.GetComponentInChildren<AudioSource>(false);
  if (found && &found->gameObject() != &obj)
    found->gameObject().transform().SetParent(&transform(), true);

  // The callback runs about a second later, when these objects may be gone, so it holds Refs and
  // checks each one instead of keeping raw pointers.
  const Ref<GameObject> marker(&obj);
  const Ref<AudioSource> sound(found);
  const Ref<CoinAnimationManager> self(this);
  auto arrive = [marker, sound, self] { CoinArrived(marker, sound, self); };
  if (!rect) {
    arrive();  // nothing to fly: it has arrived
    return;
  }
  tween::AnchorPos(*rect, Vec2(0.0f), kFlightSeconds, false).OnComplete(std::move(arrive));
}

}  // namespace sb
