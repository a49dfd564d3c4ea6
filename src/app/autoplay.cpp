#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "actors/form_checkpoint.h"
#include "actors/level_fail_trigger.h"
#include "actors/patrol.h"
#include "actors/player_controller.h"
#include "app/app.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/spawn_controller.h"
#include "menus/main_menu.h"
#include "platform/core/random.h"
#include "platform/input/on_screen_controls.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "vocabulary/game_constant.h"
#include "vocabulary/player_type.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace autoplay {
namespace {

constexpr int kCycle = kShootingLevels + kTransportLevels + 1;

Vec3 Flat(const Vec3& v) {
  return {v.x, 0.0f, v.z};
}

}  // namespace

RunPlan PlanRun(int run) {
  const int r = run % kCycle;
  if (r < kShootingLevels) return {PlayMode::Shooting, r};
  if (r < kShootingLevels + kTransportLevels) return {PlayMode::Transport, r - kShootingLevels};
  return {PlayMode::Free, 0};
}

std::string_view ModeName(PlayMode mode) {
  switch (mode) {
    case PlayMode::Shooting:
      return "shooting";
    case PlayMode::Transport:
      return "transport";
    case PlayMode::Free:
      return "free";
  }
  return "";
}

std::string_view ModeKey(PlayMode mode) {
  switch (mode) {
    case PlayMode::Shooting:
      return GameConstant::ShootingMod;
    case PlayMode::Transport:
      return GameConstant::TransportMod;
    case PlayMode::Free:
      return GameConstant::FreeMod;
  }
  return "";
}

std::string_view ResultName(RunResult result) {
  switch (result) {
    case RunResult::Complete:
      return "complete";
    case RunResult::Fail:
      return "fail";
    case RunResult::Timeout:
      return "timeout";
  }
  return "";
}

std::optional<int> ChooseLevel(int wanted, const std::vector<bool>& open) {
  if (wanted >= 0 && static_cast<std::size_t>(wanted) < open.size() &&
      open[static_cast<std::size_t>(wanted)])
    return wanted;
  for (std::size_t i = open.size(); i-- > 0;)
    if (open[i]) return static_cast<int>(i);
  return std::nullopt;
}

Vec2 WalkAxes(const Vec3& cameraForward, const Vec3& toTarget, float magnitude) {
  const Vec3 to = Flat(toTarget);
  Vec3 forward = Flat(cameraForward);
  if (glm::length(to) < 1e-4f) return Vec2(0.0f);
  if (glm::length(forward) < 1e-4f) forward = Vec3(0, 0, 1);  // a camera looking straight down
  forward = glm::normalize(forward);
  const Vec3 right(forward.z, 0.0f, -forward.x);  // the camera's right on the ground
  const Vec3 dir = glm::normalize(to);
  return Vec2(glm::dot(dir, right), glm::dot(dir, forward)) * magnitude;
}

float HeadingError(const Vec3& forward, const Vec3& toTarget) {
  const Vec3 f = Flat(forward), t = Flat(toTarget);
  if (glm::length(f) < 1e-4f || glm::length(t) < 1e-4f) return 0.0f;
  const Vec3 right(f.z, 0.0f, -f.x);
  return glm::degrees(std::atan2(glm::dot(t, right), glm::dot(t, f)));
}

Vec2 DriveAxes(const Vec3& forward, const Vec3& toTarget) {
  return Vec2(std::clamp(HeadingError(forward, toTarget) / 45.0f, -1.0f, 1.0f), 1.0f);
}

Vec2 FlyAxes(const Vec3& forward, const Vec3& toTarget, float height) {
  const float climb = (toTarget.y + height) / 10.0f;
  return Vec2(DriveAxes(forward, toTarget).x, std::clamp(climb, -1.0f, 1.0f));
}

std::optional<std::size_t> Nearest(const Vec3& from, const std::vector<Vec3>& points) {
  std::optional<std::size_t> best;
  float bestDistance = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const float d = glm::distance(from, points[i]);
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

std::optional<std::size_t> RoamMarker(const Vec3& player, const std::vector<Vec3>& markers,
                                      float minRadius, float maxRadius) {
  std::optional<std::size_t> best;
  float bestDistance = 0.0f;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const float d = glm::distance(player, markers[i]);
    if (d > minRadius && d <= maxRadius) return std::nullopt;  // the spawner can use this one
    // Walking to a marker nearer than minRadius would never bring it into the band.
    if (d <= minRadius) continue;
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

std::optional<ZoneAhead> FailZoneAhead(const Vec3& position, const Vec3& direction, float lookAhead,
                                       const std::vector<Bounds>& zones, float margin,
                                       const std::function<bool(const Vec3&)>& bridged) {
  const Vec3 dir = Flat(direction);
  if (glm::length(dir) < 1e-4f) return std::nullopt;
  const Vec3 step = glm::normalize(dir);
  // Along the way in one-metre steps; the first zone met is the one to turn from.
  for (float d = 0.0f; d <= lookAhead; d += 1.0f) {
    const Vec3 p = position + step * d;
    for (const Bounds& z : zones) {
      if (p.x < z.min.x - margin || p.x > z.max.x + margin || p.z < z.min.z - margin ||
          p.z > z.max.z + margin)
        continue;
      // The zone's own point nearest to p, a little inside its edge.
      const float inset = 0.5f;
      const Vec3 q(
          std::clamp(p.x, std::min(z.min.x + inset, z.max.x), std::max(z.max.x - inset, z.min.x)),
          z.max.y,
          std::clamp(p.z, std::min(z.min.z + inset, z.max.z), std::max(z.max.z - inset, z.min.z)));
      if (bridged(q)) continue;
      const Vec3 centre = (z.min + z.max) * 0.5f;
      return ZoneAhead{d, HeadingError(step, centre - position) > 0.0f ? -1.0f : 1.0f};
    }
  }
  return std::nullopt;
}

std::string SummaryLine(const RunSummary& s) {
  char times[64];
  std::snprintf(times, sizeof times, "real=%.2f game=%.2f", s.real, s.game);
  // A run that ran out of time did not complete: it reads as a failure (stderr says why).
  const std::string_view result = s.result == RunResult::Complete ? "complete" : "fail";
  return "autoplay " + std::string(ModeKey(s.mode)) + " " + std::to_string(s.level) + " " +
         std::string(result) + " kills=" + std::to_string(s.kills) +
         " coins=" + std::to_string(s.coins) + " " + times;
}

}  // namespace autoplay

using namespace autoplay;

namespace {

constexpr double kClickGap = 0.4;        // real seconds between two menu clicks
constexpr double kReadObjective = 1.0;   // real seconds the bot "reads" the objective
constexpr double kDailyBonusWait = 3.0;  // before closing a bonus panel that offers nothing
constexpr double kLoadWait = 8.0;        // for the screen a click loads
constexpr float kApproachDistance = 12.0f;
constexpr float kFireDistance = 60.0f;
constexpr float kBackOffDistance = 8.0f;  // nearer than this, a car reverses to face an enemy
constexpr float kFireCone = 20.0f;        // degrees off the form's heading
constexpr float kFlyHeight = 10.0f;       // over the target, inside the launchers' lock cone
constexpr float kStuckDistance = 1.0f;    // metres a moving form makes in kStuckSeconds
constexpr double kStuckSeconds = 4.0;
constexpr double kUnstickSeconds = 1.5;
constexpr float kZoneMargin = 4.0f;       // metres kept between a form and a fail zone
constexpr float kDriveLookAhead = 14.0f;  // how far ahead a car watches for a fail zone
constexpr float kOverturnedUp = 0.9f;     // a car's up axis this low: tipped over 25 degrees
constexpr double kOverturnedSeconds = 2.0;
constexpr float kWalkLookAhead = 4.0f;  // how far ahead a walking form watches, likewise
constexpr float kZoneSeconds = 1.5f;    // of a car's way watched for a fail zone

bool IsPlay(const GameplayController& c) {
  return c.gameplayModel && !c.isLevelEnd && !c.isPlayerDead;
}

bool Active(const Ref<GameObject>& o) {
  return o && o.Get()->activeInHierarchy();
}

// Over a zone, anything solid just above its top is ground to drive on.
bool Bridged(const Vec3& point) {
  return Physics::Raycast(point + Vec3(0.0f, 3.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 3.0f, kAllLayers,
                          false)
      .has_value();
}

}  // namespace

Autoplay::Autoplay(Engine& engine, InputState& input, Output& output, AutoplayDef def)
    : engine_(engine),
      input_(input),
      controls_(engine, input, def.pads, def.input),
      output_(output),
      def_(def),
      random_(def.seed),
      frame_(1.0 / std::max(1, def.fps)) {}

double Autoplay::RealNow() const {
  return engine_.time().unscaledTimeAsDouble();
}
double Autoplay::GameNow() const {
  return engine_.time().timeAsDouble();
}

void Autoplay::Frame() {
  engine_.Step(frame_);
}

int Autoplay::Run() {
  bool allComplete = true;
  const int end = def_.firstRun + def_.runs;
  for (int run = def_.firstRun; run < end; ++run) {
    const RunSummary summary = PlayOne(run);
    summaries_.push_back(summary);
    output_.Line(SummaryLine(summary));
    if (summary.result == RunResult::Timeout)
      std::fprintf(stderr, "autoplay: run %d gave up: the level did not end in time (%s)\n", run,
                   summary.failure.c_str());
    else if (summary.result == RunResult::Fail && !summary.failure.empty())
      std::fprintf(stderr, "autoplay run %d failed: %s\n", run, summary.failure.c_str());
    allComplete &= summary.result == RunResult::Complete;
    GameplayController* controller = GameplayController::Instance();
    if (run + 1 < end) Leave(controller, PlanRun(run + 1), summary.result == RunResult::Complete);
  }
  ReleaseInput();
  return allComplete ? 0 : 1;
}

RunSummary Autoplay::PlayOne(int run) {
  RunSummary s;
  s.run = run;
  const RunPlan plan = PlanRun(run);
  s.mode = plan.mode;
  s.level = plan.level;
  const double runStart = RealNow();
  double menuProgress = runStart;  // when the menus last offered something to do
  double levelStart = 0.0;
  double levelRealStart = 0.0;
  int coinsAtStart = 0;
  Ref<GameplayController> playing;
  while (true) {
    GameplayController* controller = GameplayController::Instance();
    if (controller && controller->gameplayModel) {
      if (playing.Get() != controller) {
        // A level has just loaded: its clock and its pay start now.
        playing = Ref<GameplayController>(controller);
        levelStart = GameNow();
        levelRealStart = RealNow();
        if (def_.onLevelStart) def_.onLevelStart();
        coinsAtStart = Services::prefs().GetInt(pref_keys::kCoins, 0);
        StartLevel(*controller);
      }
      s.level = controller->currentLevelID;
      s.kills = controller->currentTargetKilled;
      s.game = GameNow() - levelStart;
      s.levelReal = RealNow() - levelRealStart;
      if (LevelOver(*controller, coinsAtStart, s)) break;
      if (controller->currentHealth > 0) healthBefore_ = controller->currentHealth;
      PlayStep(*controller);
    } else {
      ReleaseInput();
      if (MenuStep(plan)) {
        menuProgress = RealNow();
      } else if (RealNow() - menuProgress > kMenuRealSeconds) {
        std::fprintf(stderr, "autoplay: run %d: no way on from scene %s\n", run,
                     engine_.scenes().GetActiveScene().name().c_str());
        break;
      }
    }
    if (RealNow() - runStart > kRunRealSeconds) break;
    Frame();
  }
  s.real = RealNow() - runStart;
  ReleaseInput();
  return s;
}

// A level has just loaded: the bot starts afresh in it and finds what it watches there.
void Autoplay::StartLevel(const GameplayController& controller) {
  startClickable_ = -1.0;
  nextTransform_ = GameNow() + std::uniform_real_distribution<double>(40.0, 70.0)(random_);
  nextJump_ = GameNow() + 5.0;
  nextMissile_ = GameNow();
  progressFrom_ = Vec3(1e9f);
  lastPositionTime_ = -1.0;
  overturnedSince_ = -1.0;
  progressSince_ = GameNow();
  healthBefore_ = controller.currentHealth;
  unstickUntil_ = -1.0;
  checkpoints_.clear();
  engine_.scenes().ForEachObject(true, [&](GameObject& o) {
    for (FormCheckpoint* cp : o.GetComponents<FormCheckpoint>()) checkpoints_.emplace_back(cp);
    return true;
  });
  failZones_.clear();
  engine_.scenes().ForEachObject(true, [&](GameObject& o) {
    if (o.GetComponent<LevelFailTrigger>())
      if (Collider* collider = o.GetComponent<Collider>()) failZones_.emplace_back(collider);
    return true;
  });
  markers_.clear();
  if (const SpawnController* spawner = SpawnController::Instance())
    for (const auto& m : spawner->gameObject().children())
      if (Collider* collider = m->GetComponent<Collider>()) markers_.emplace_back(collider);
}

bool Autoplay::LevelOver(const GameplayController& controller, int coinsAtStart,
                         RunSummary& s) const {
  const GameplayModel& model = *controller.gameplayModel.Get();
  const bool over = Active(model.UILevelComplete) || Active(model.UILevelFail);
  if (!over && s.game <= def_.levelGameSeconds) return false;
  // The pay is read from the saved coins once, when the level is over.
  s.coins = Services::prefs().GetInt(pref_keys::kCoins, 0) - coinsAtStart;
  if (over) s.result = Active(model.UILevelComplete) ? RunResult::Complete : RunResult::Fail;
  if (s.result != RunResult::Complete) s.failure = HowItFailed(controller, s.kills);
  return true;
}

// Why, for the tally of failed runs: a bot's weakness or a level that can't be won.
std::string Autoplay::HowItFailed(const GameplayController& controller, int kills) const {
  char where[160] = "";
  if (const PlayerController* form = controller.currentPlayerController.Get()) {
    const Vec3 p = form->transform().position();
    std::snprintf(where, sizeof where, " as the %s at (%.1f, %.1f, %.1f)",
                  std::string(ToString(controller.currentPlayerType)).c_str(), p.x, p.y, p.z);
  }
  // All the health at once is a fail zone or the world's floor; bit by bit, the enemies.
  const std::string how =
      controller.currentHealth > 0 ? std::string("failed alive")
      : healthBefore_ >= 50
          ? "lost " + std::to_string(healthBefore_) + " health at once (a fail zone)"
          : "worn down by damage (last " + std::to_string(healthBefore_) + ")";
  return how + where + ", " + std::to_string(kills) + " kills";
}

Button* Autoplay::FindButton(std::string_view component, std::string_view method,
                             std::optional<HandlerArg> arg) const {
  Button* found = nullptr;
  engine_.scenes().ForEachObject(false, [&](GameObject& o) {
    for (Button* b : o.GetComponents<Button>()) {
      if (!b->IsInteractable()) continue;
      for (const HandlerBinding& binding : b->onClick) {
        if (binding.component != component || binding.method != method) continue;
        if (arg && binding.arg != *arg) continue;
        found = b;
        return false;
      }
    }
    return true;
  });
  return found;
}

// With keys or a pad a click is a walk of the menu focus to the button, then its press.
bool Autoplay::Click(Button* button) {
  pressed_ = false;
  if (!button || !button->BlockReason().empty()) return false;
  lastClick_ = RealNow();
  if (controls_.mode() == AutoplayInput::Pointer) return pressed_ = button->Press();
  pressed_ = controls_.Press(*button) == AutoplayControls::Step::Pressed;
  return true;
}

bool Autoplay::ClickToLoad(Button* button) {
  Scene* before = &engine_.scenes().GetActiveScene();
  if (!Click(button)) return false;
  if (!pressed_) return true;
  loadingFrom_ = before;
  loadingUntil_ = RealNow() + kLoadWait;
  return true;
}

bool Autoplay::MenuStep(const RunPlan& plan) {
  if (lastClick_ >= 0.0 && RealNow() - lastClick_ < kClickGap) return true;  // still reacting
  // A click that loads another screen: the player waits for it rather than pressing again.
  if (loadingFrom_) {
    if (&engine_.scenes().GetActiveScene() == loadingFrom_ && RealNow() < loadingUntil_)
      return true;
    loadingFrom_ = nullptr;
  }
  // The start screen.
  if (Click(FindButton("ConsentScript", "Yes"))) return true;
  for (int day = 0; day < 7; ++day)
    if (Click(FindButton("DailyBonus", "GiveBonus", HandlerArg(day)))) return true;
  if (Button* close = FindButton("DailyBonus", "ClosePanel")) {
    // A panel that shows no claimable day yet may still light one up in a moment.
    if (bonusPanelSeen_ < 0.0) bonusPanelSeen_ = RealNow();
    if (RealNow() - bonusPanelSeen_ < kDailyBonusWait) return true;
    bonusPanelSeen_ = -1.0;
    return Click(close);
  }
  if (Click(FindButton("MainMenu", "WelcomeBonusOff"))) return true;
  if (MainMenu* menu = MainMenu::mainMenu.Get(); menu && menu->welcomePending()) return true;
  if (ClickToLoad(FindButton("MainMenu", "PlayBtn"))) return true;
  if (ClickToLoad(FindButton("TaptoPlayScript", "LoadMenuScene"))) return true;

  // Mode and level lists.
  const bool shooting = plan.mode == PlayMode::Shooting;
  const char* listMethod = shooting ? "PlayLevelShooting" : "PlayLevel";
  const int count = shooting ? kShootingLevels : kTransportLevels;
  if (plan.mode != PlayMode::Free) {
    std::vector<bool> open(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      open[static_cast<std::size_t>(i)] =
          FindButton("LevelSelect", listMethod, HandlerArg(i)) != nullptr;
    if (const std::optional<int> level = ChooseLevel(plan.level, open))
      return ClickToLoad(FindButton("LevelSelect", listMethod, HandlerArg(*level)));
    if (Click(FindButton("ModeSelection", shooting ? "ShootingMode" : "TransportMode")))
      return true;
  } else if (ClickToLoad(FindButton("LevelSelect", "PlayLevelFreeMod"))) {
    return true;
  }
  // The other mode's list is open: back to the modes.
  if (FindButton("LevelSelect", shooting ? "PlayLevel" : "PlayLevelShooting") ||
      plan.mode == PlayMode::Free)
    if (Click(FindButton("LevelSelect", "BackBtn"))) return true;

  // The robot shop: play the robot on show when it is owned, else look at the previous one.
  if (ClickToLoad(FindButton("BusSelection", "SelectVehicle"))) return true;
  if (Click(FindButton("BusSelection", "CloseNotEnoughCoins"))) return true;
  if (Click(FindButton("BusSelection", "LeftFun"))) return true;
  return false;
}

void Autoplay::ReleaseInput() {
  controls_.Axes(Vec2(0.0f));
  if (holdingFire_) HoldFire(false);
}

// The heads-up fire control is held like a finger holds it: it feeds "Fire1" and switches the
// controller's hold-to-fire. A scene without one gets "Fire1" alone.
void Autoplay::HoldFire(bool on) {
  holdingFire_ = on;
  if (controls_.mode() != AutoplayInput::Pointer) {
    controls_.Fire(on);
    return;
  }
  if (!on) {
    if (OnScreenButton* held = fireControl_.Get())
      held->OnPointerUp(Vec2(0.0f));
    else
      input_.SetButton("Fire1", false);
    fireControl_ = Ref<OnScreenButton>();
    return;
  }
  OnScreenButton* control = nullptr;
  engine_.scenes().ForEachObject(false, [&](GameObject& o) {
    for (OnScreenButton* b : o.GetComponents<OnScreenButton>()) {
      if (!b->enabled()) continue;
      for (const HandlerBinding& binding : b->onPress)
        if (binding.component == "GameplayController" && binding.method == "Fire" &&
            binding.arg == HandlerArg(true))
          control = b;
      if (control) return false;
    }
    return true;
  });
  if (control) {
    control->OnPointerDown(Vec2(0.0f));
    if (control->isHeld()) {
      fireControl_ = Ref<OnScreenButton>(control);
      return;
    }
  }
  input_.SetButton("Fire1", true);
}

void Autoplay::PlayStep(GameplayController& c) {
  if (AnswerLevelPanel(c)) return;
  PlayerController* form = c.currentPlayerController.Get();
  if (!IsPlay(c) || !form || c.isTransforming || c.isFinished ||
      !form->gameObject().activeInHierarchy()) {
    ReleaseInput();
    return;
  }
  const Transform& body = form->gameObject().transform();
  const Vec3 position = body.position();
  FindEnemies(*form);
  const std::optional<std::size_t> enemy = Nearest(position, enemies_);
  const std::optional<Goal> goal = ChooseGoal(position, enemy);
  FindFailZones();
  const float speed = MeasureSpeed(position);
  controls_.Axes(goal ? MoveAxes(c, body, *goal, speed) : Vec2(0.0f));
  FireWhenAimed(*form, body, enemy);
  NowAndThen(c, body);
}

bool Autoplay::AnswerLevelPanel(const GameplayController& c) {
  const GameplayModel& model = *c.gameplayModel.Get();
  if (Active(model.UIObjective)) {
    ReleaseInput();
    Button* start = FindButton("GameplayController", "StartGame");
    if (!start) return true;
    if (startClickable_ < 0.0) startClickable_ = RealNow();
    if (RealNow() - startClickable_ >= kReadObjective) Click(start);
    return true;
  }
  if (Active(model.UIPause)) {
    ReleaseInput();
    Click(FindButton("GameplayController", "Resume"));
    return true;
  }
  return false;
}

// The enemies a launcher of this form would lock on to.
void Autoplay::FindEnemies(const PlayerController& form) {
  std::set<std::string> tags;
  for (const Ref<Launcher>& l : form.Weapons)
    if (l && !l.Get()->targetTag.empty()) tags.insert(l.Get()->targetTag);
  std::vector<Vec3>& enemies = enemies_;
  enemies.clear();
  const SpawnController* spawner = SpawnController::Instance();
  if (!spawner || !spawner->spawnModel || !spawner->spawnModel.Get()->EnemyParent) return;
  // Spawned templates may hold their enemy deeper down (a squad with its waypoints).
  const GameObject& parent = spawner->spawnModel.Get()->EnemyParent.Get()->gameObject();
  auto add = [&](const Patrol& p) {
    // A killed enemy is marked dead and untagged at once, though it lingers a while.
    const GameObject& e = p.gameObject();
    if (p.isDead || e.CompareTag("Untagged")) return;
    if (!tags.empty() && !tags.count(e.tag())) return;
    enemies.push_back(e.transform().position());
  };
  if (tags.empty()) {
    for (const Patrol* p : parent.GetComponentsInChildren<Patrol>()) add(*p);
  } else {
    for (const std::string& tag : tags)
      for (GameObject* o : engine_.scenes().FindGameObjectsWithTag(tag))
        if (const Patrol* p = o->GetComponent<Patrol>();
            p && o->transform().IsChildOf(parent.transform()))
          add(*p);
  }
}

std::optional<Autoplay::Goal> Autoplay::ChooseGoal(const Vec3& position,
                                                   std::optional<std::size_t> enemy) {
  // Checkpoints still armed move a transport level on; they go first.
  std::vector<Vec3>& checkpoints = checkpointPositions_;
  checkpoints.clear();
  for (const Ref<FormCheckpoint>& cp : checkpoints_)
    if (const FormCheckpoint* p = cp.Get(); p && p->isActiveAndEnabled())
      checkpoints.push_back(p->gameObject().transform().position());
  if (const auto i = Nearest(position, checkpoints)) return Goal{checkpoints[*i], false};
  if (enemy) return Goal{enemies_[*enemy], true};
  const SpawnController* spawner = SpawnController::Instance();
  if (!spawner) return std::nullopt;
  // With no enemy about, toward a marker where the spawner would bring one in.
  std::vector<Vec3>& markers = markerPositions_;
  markers.clear();
  for (const Ref<Collider>& m : markers_)
    if (const Collider* collider = m.Get(); collider && collider->enabled())
      markers.push_back(collider->transform().position());
  if (const auto m = RoamMarker(position, markers, static_cast<float>(spawner->minimumRadius),
                                static_cast<float>(spawner->maximumRadius)))
    return Goal{markers[*m], false};
  return std::nullopt;
}

void Autoplay::FindFailZones() {
  std::vector<Bounds>& zones = failZoneBounds_;
  zones.clear();
  for (const Ref<Collider>& z : failZones_)
    if (const Collider* collider = z.Get(); collider && collider->isActiveAndEnabled())
      zones.push_back(collider->bounds());
}

float Autoplay::MeasureSpeed(const Vec3& position) {
  const double now = GameNow();
  const float speed = lastPositionTime_ >= 0.0 && now > lastPositionTime_
                          ? glm::length(Flat(position - lastPosition_)) /
                                static_cast<float>(now - lastPositionTime_)
                          : 0.0f;
  lastPosition_ = position;
  lastPositionTime_ = now;
  return speed;
}

// Move: walking forms move relative to their camera, the others steer.
Vec2 Autoplay::MoveAxes(const GameplayController& c, const Transform& body, const Goal& goal,
                        float speed) {
  const Vec3 position = body.position();
  const Vec3 to = goal.point - position;
  const float distance = glm::length(Flat(to));
  const bool walks =
      c.currentPlayerType == PlayerType::Robot || c.currentPlayerType == PlayerType::Animal;
  Vec2 axes(0.0f);
  if (walks) {
    const Transform* camera = c.GetCurrentCameraTransform(c.currentPlayerType);
    const Vec3 cameraForward = camera ? camera->forward() : body.forward();
    // Close to an enemy the form only edges on, which keeps it turned to the target.
    const float magnitude = !goal.enemy || distance > kApproachDistance ? 1.0f : 0.25f;
    Vec3 way = to;
    // A fail zone on the way: walk round it, square to the way on the side away from it.
    if (const auto zone =
            FailZoneAhead(position, way, kWalkLookAhead, failZoneBounds_, kZoneMargin, Bridged))
      way = zone->turn > 0.0f ? Vec3(way.z, 0.0f, -way.x) : Vec3(-way.z, 0.0f, way.x);
    axes = WalkAxes(cameraForward, way, magnitude);
  } else if (c.currentPlayerType == PlayerType::Flying) {
    axes = FlyAxes(body.forward(), to, kFlyHeight);
  } else {
    axes = DriveAxes(body.forward(), to);
    // An enemy close beside the car is out of its guns' reach: back off to face it.
    if (goal.enemy && distance < kBackOffDistance &&
        std::abs(HeadingError(body.forward(), to)) > kFireCone)
      axes = Vec2(-axes.x, -1.0f);
  }
  // A car or a jet is always under throttle, so one that stays put is held up even beside an
  // enemy.
  const bool meansToMove = !walks || !goal.enemy || distance > kApproachDistance;
  axes = WhenHeldUp(axes, body, to, meansToMove, walks);
  if (c.currentPlayerType == PlayerType::Car) axes = AvoidFailZones(axes, body, speed);
  return axes;
}

// Held up by something in the way: jump and go round it for a moment.
Vec2 Autoplay::WhenHeldUp(Vec2 axes, const Transform& body, const Vec3& to, bool meansToMove,
                          bool walks) {
  const Vec3 position = body.position();
  const float distance = glm::length(Flat(to));
  if (!meansToMove || glm::distance(position, progressFrom_) > kStuckDistance) {
    progressFrom_ = position;
    progressSince_ = GameNow();
  } else if (GameNow() - progressSince_ > kStuckSeconds) {
    unstickUntil_ = GameNow() + kUnstickSeconds;
    unstickSide_ = std::uniform_int_distribution<int>(0, 1)(random_) ? 1.0f : -1.0f;
    // A car backing off into something drives out forward instead, and either way turns
    // its nose toward a goal within its guns' reach as it goes.
    unstickThrottle_ = axes.y < 0.0f ? 1.0f : -1.0f;
    if (!walks && distance < kFireDistance) {
      const float turn = HeadingError(body.forward(), to) < 0.0f ? -1.0f : 1.0f;
      unstickSide_ = unstickThrottle_ > 0.0f ? turn : -turn;
    }
    progressFrom_ = position;
    progressSince_ = unstickUntil_;
    controls_.Jump();
  }
  if (GameNow() < unstickUntil_)
    return walks ? Vec2(unstickSide_, 0.3f) : Vec2(unstickSide_, unstickThrottle_);
  return axes;
}

// A car heading for a fail zone turns away from it (backing, the wheel turns the other way).
// It looks as far ahead as it goes in kZoneSeconds, and brakes when the zone is close.
Vec2 Autoplay::AvoidFailZones(Vec2 axes, const Transform& body, float speed) const {
  const float way = axes.y < 0.0f ? -1.0f : 1.0f;
  const float lookAhead = std::max(kDriveLookAhead, speed * kZoneSeconds);
  if (const auto zone = FailZoneAhead(body.position(), body.forward() * way, lookAhead,
                                      failZoneBounds_, kZoneMargin, Bridged)) {
    axes.x = zone->turn * way;
    if (zone->distance < speed * kZoneSeconds * 0.5f) axes.y = -way;
  }
  return axes;
}

// Fire while an enemy is ahead and in reach.
void Autoplay::FireWhenAimed(const PlayerController& form, const Transform& body,
                             std::optional<std::size_t> enemy) {
  const Vec3 position = body.position();
  const bool aimed =
      enemy && glm::distance(enemies_[*enemy], position) < kFireDistance &&
      std::abs(HeadingError(body.forward(), enemies_[*enemy] - position)) < kFireCone;
  if (aimed != holdingFire_) HoldFire(aimed);
  if (aimed && GameNow() >= nextMissile_) {
    if (controls_.mode() != AutoplayInput::Pointer)
      controls_.Missile();
    else
      for (int i = 0; i < static_cast<int>(form.Weapons.size()); ++i)
        if (Click(FindButton("GameplayController", "Fire", HandlerArg(i)))) break;
    nextMissile_ = GameNow() + 3.5;
  }
}

// Now and then: a jump (the slam), a new weapon for the jet, another form.
void Autoplay::NowAndThen(const GameplayController& c, const Transform& body) {
  if (GameNow() >= nextJump_) {
    controls_.Jump();
    if (c.currentPlayerType == PlayerType::Flying) controls_.NextWeapon();
    nextJump_ = GameNow() + std::uniform_real_distribution<double>(8.0, 14.0)(random_);
  }
  // A car tipped well over (on its tail after a fall, its side, its roof) barely steers: the
  // player changes form, which stands the new one upright.
  if (c.currentPlayerType == PlayerType::Car && body.up().y < kOverturnedUp) {
    if (overturnedSince_ < 0.0) overturnedSince_ = GameNow();
  } else {
    overturnedSince_ = -1.0;
  }
  if (overturnedSince_ >= 0.0 && GameNow() - overturnedSince_ > kOverturnedSeconds) {
    const char* const methods[] = {"MakeMeARobot", "MakeMeAnAnimal", "MakeMeAJet"};
    const int types[] = {0, 3, 2};
    for (int i = 0; i < 3; ++i)
      if (Button* b = FindButton("GameplayController", methods[i])) {
        if (controls_.mode() == AutoplayInput::Pointer)
          Click(b);
        else
          controls_.Form(types[i]);
        break;
      }
    overturnedSince_ = -1.0;
  }
  if (GameNow() >= nextTransform_) {
    std::vector<Button*> forms;
    std::vector<int> types;
    const char* const methods[] = {"MakeMeARobot", "MakeMeACar", "MakeMeAJet", "MakeMeAnAnimal"};
    for (int type = 0; type < 4; ++type)
      if (Button* b = FindButton("GameplayController", methods[type])) {
        forms.push_back(b);
        types.push_back(type);
      }
    if (!forms.empty()) {
      const std::size_t pick =
          std::uniform_int_distribution<std::size_t>(0, forms.size() - 1)(random_);
      if (controls_.mode() == AutoplayInput::Pointer)
        Click(forms[pick]);
      else
        controls_.Form(types[pick]);
    }
    nextTransform_ = GameNow() + std::uniform_real_distribution<double>(40.0, 70.0)(random_);
  }
}

void Autoplay::Leave(GameplayController* controller, const RunPlan& next, bool completed) {
  ReleaseInput();
  if (!controller) return;  // the next run starts from the menus it is in
  const Ref<GameplayController> old(controller);
  // Next when the next run stays in this mode (in the shooting list, when it leads to that
  // run's level), else home and through the menus. The transport list opens only its first
  // level, so Next is the player's way on to the others there.
  const RunPlan current = PlanRun(summaries_.back().run);
  const bool nextLevel =
      completed && next.mode == current.mode &&
      (next.mode != PlayMode::Shooting || next.level == controller->currentLevelID + 1);
  const double start = RealNow();
  double escaped = -1.0;
  bool clicked = false;
  while (old.Alive() && RealNow() - start < 10.0) {
    if (!clicked) {
      // With keys or a pad a click may only move the focus: it counts once it presses.
      if (nextLevel) clicked = Click(FindButton("GameplayController", "Next")) && pressed_;
      if (!clicked && !(nextLevel && FindButton("GameplayController", "Next")))
        clicked = Click(FindButton("GameplayController", "Home")) && pressed_;
      // After a timeout no window is up: pause first, then home from the pause panel.
      const GameplayModel* model = old.Get()->gameplayModel.Get();
      if (!clicked && model && !Active(model->UIPause) &&
          (escaped < 0.0 || RealNow() - escaped > 1.0)) {
        controls_.Pause();
        escaped = RealNow();
      }
    }
    Frame();
  }
  if (old.Alive()) {
    std::fprintf(stderr, "autoplay: no button leads out of the level; loading build position 0\n");
    engine_.scenes().LoadScene(0);
    Frame();
  }
}

int RunAutoplay(App& app) {
  const AppOptions& options = app.options();
  AutoplayDef def;
  def.runs = options.runs;
  def.fps = options.fps;
  // Without --seed the game drew a fresh seed; the bot's choices follow the game's generator.
  def.seed =
      options.seed ? *options.seed : static_cast<uint64_t>(Random::Global().Range(0, 1 << 30));
  def.input = options.autoplayInput;
  def.pads = app.PadFeed();
  InputState& input = app.engine().GetSystem<InputSystem>()->state();
  Autoplay bot(app.engine(), input, app.output(), def);
  return bot.Run();
}

}  // namespace sb
