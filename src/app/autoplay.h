#pragma once
// `shiftbot --headless --autoplay [--runs N]`: a bot that plays the game as a player would,
// on the headless clock. It starts wherever the run starts (normally "MainMenu"), answers the
// consent, collects the bonuses, picks mode, level and robot with the menus' own buttons, and
// plays the level through the named input ("Horizontal", "Vertical", "Fire1", "Fire2", keys) and
// the heads-up buttons until the end window opens; then it leaves with that window's buttons.
//
// Runs. Run r plays the plan of PlanRun(r): shooting levels 0..10, then ten transport runs,
// then the free mode, and again from the start. A level the list still locks (an earlier run
// failed) can't be chosen; the bot then takes the highest open one, as a player would. After a
// completed level it takes the end window's Next when the next run stays in that mode (and, in
// the shooting list, Next leads to that run's level), else Home. Each run prints one output line:
//   autoplay MODE LEVEL complete|fail kills=K coins=C real=S game=S
// MODE is the mode name the menus store ("shootingMod", "transportMod", "freeMod"), LEVEL the
// level the gameplay scene ran (from 0), then the enemies killed, the coins the level paid, and
// the run's real (virtual) and the level's game seconds, with two decimals. A run gives up after
// kLevelGameSeconds of game time in the level, kRunRealSeconds of real time in all, or
// kMenuRealSeconds in screens that offer nothing to press; it then prints "fail" and says why on
// standard error. Run() returns 0 when every run completed.
//
// The bot's own choices (when to transform, which form) come from its own generator, seeded
// from --seed, so a run with a seed repeats exactly.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "actors/form_checkpoint.h"
#include "app/autoplay_controls.h"
#include "app/output.h"
#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/physics/physics_types.h"

namespace sb {

class Button;
class Collider;
class OnScreenButton;
class GameObject;
class PlayerController;
class Transform;
class GameplayController;

namespace autoplay {

enum class PlayMode { Shooting, Transport, Free };
enum class RunResult { Complete, Fail, Timeout };

inline constexpr int kShootingLevels = 11;
inline constexpr int kTransportLevels = 10;
inline constexpr double kLevelGameSeconds = 600.0;
inline constexpr double kRunRealSeconds = 1800.0;
inline constexpr double kMenuRealSeconds = 120.0;  // in menus that offer nothing to press

struct RunPlan {
  PlayMode mode = PlayMode::Shooting;
  int level = 0;  // the level button's index in its list (the free mode has one button)
};

// Run r: shooting r for r < 10, then transport r - 10, then the free mode, cycling.
RunPlan PlanRun(int run);
std::string_view ModeName(PlayMode mode);  // "shooting", "transport", "free"
std::string_view ModeKey(PlayMode mode);   // the mode names the menus store
std::string_view ResultName(RunResult result);

// The level button to press: the wanted one when it is open, else the highest open one; none
// when nothing is open.
std::optional<int> ChooseLevel(int wanted, const std::vector<bool>& open);

// The move axes for a character that walks relative to its camera: the horizontal direction to
// the target in the camera's frame, scaled to magnitude. Zero when the target is straight above.
Vec2 WalkAxes(const Vec3& cameraForward, const Vec3& toTarget, float magnitude);
// Signed angle in degrees from forward to the target about the vertical axis (positive: the
// target is to the right), on the horizontal plane.
float HeadingError(const Vec3& forward, const Vec3& toTarget);
// Steering for something that drives or flies forward: full throttle, steering proportional to
// the heading error up to full at 45 degrees. x: "Horizontal", y: "Vertical".
Vec2 DriveAxes(const Vec3& forward, const Vec3& toTarget);
// The jet: steering as above, "Vertical" climbing (positive) or diving toward `height` over the
// target, full at 10 metres off.
Vec2 FlyAxes(const Vec3& forward, const Vec3& toTarget, float height);

// Index of the point nearest to from; none for no points.
std::optional<std::size_t> Nearest(const Vec3& from, const std::vector<Vec3>& points);

// Where to go while no enemy is alive: a marker the spawner will use needs to lie farther than
// minRadius and within maxRadius of the player. Returns the marker to walk to, or none when one
// already lies in that band (stay and let the spawner use it) or when there is no marker.
std::optional<std::size_t> RoamMarker(const Vec3& player, const std::vector<Vec3>& markers,
                                      float minRadius, float maxRadius);

// A fail zone met on the way: how far ahead, and the way to turn from its centre (+1 right).
struct ZoneAhead {
  float distance = 0.0f;
  float turn = 0.0f;
};
// Whether a form going from position along direction (on the ground plane) comes within margin
// of one of the zones' ground footprints within lookAhead metres, where that footprint is open:
// bridged(point) says whether solid ground covers a point of a zone (a bridge over water).
std::optional<ZoneAhead> FailZoneAhead(const Vec3& position, const Vec3& direction, float lookAhead,
                                       const std::vector<Bounds>& zones, float margin,
                                       const std::function<bool(const Vec3&)>& bridged);

struct RunSummary {
  int run = 0;
  PlayMode mode = PlayMode::Shooting;
  int level = 0;
  RunResult result = RunResult::Timeout;
  int kills = 0;
  int coins = 0;
  double real = 0.0;       // the run: menus, loads and the level
  double game = 0.0;       // the level
  double levelReal = 0.0;  // the level, on the real clock (slow motion takes longer)
  std::string failure;     // a failed level: how it ended, and where the form was
};
std::string SummaryLine(const RunSummary& summary);

}  // namespace autoplay

struct AutoplayDef {
  int runs = 1;
  int firstRun = 0;  // the plan of the first run played (a benchmark plays one chosen level)
  uint64_t seed = 0;
  int fps = 60;
  double levelGameSeconds = autoplay::kLevelGameSeconds;  // before a level times out
  std::function<void()> onLevelStart;  // called as the level's clock starts (for benchmarks)
  AutoplayInput input = AutoplayInput::Pointer;  // --autoplay-input: the bot's hands
  SdlInput* pads = nullptr;                      // where a gamepad's events go
};

class Autoplay {
 public:
  Autoplay(Engine& engine, InputState& input, Output& output, AutoplayDef def);

  // Plays every run; 0 when each completed, 1 otherwise.
  int Run();
  const std::vector<autoplay::RunSummary>& summaries() const { return summaries_; }

 private:
  enum class Phase { Menus, Level, Leaving };

  autoplay::RunSummary PlayOne(int run);
  void StartLevel(const GameplayController& controller);
  // The level's end window is up, or the level ran out of time: the summary gets the result,
  // the pay and why it failed. False while the level goes on.
  bool LevelOver(const GameplayController& controller, int coinsAtStart,
                 autoplay::RunSummary& summary) const;
  std::string HowItFailed(const GameplayController& controller, int kills) const;
  void Frame();
  // Menus: one click toward the plan's level; false when nothing could be clicked.
  bool MenuStep(const autoplay::RunPlan& plan);
  // In the level: the player's input for this frame, in the steps below.
  void PlayStep(GameplayController& controller);
  // Where the form is headed: a checkpoint, an enemy, or a marker the spawner would use.
  struct Goal {
    Vec3 point{0.0f};
    bool enemy = false;
  };
  // The objective or the pause panel is up: read it and go on. False when neither is.
  bool AnswerLevelPanel(const GameplayController& controller);
  void FindEnemies(const PlayerController& form);  // into enemies_
  std::optional<Goal> ChooseGoal(const Vec3& position, std::optional<std::size_t> enemy);
  void FindFailZones();                      // into failZoneBounds_
  float MeasureSpeed(const Vec3& position);  // on the ground, since the last step
  Vec2 MoveAxes(const GameplayController& controller, const Transform& body, const Goal& goal,
                float speed);
  Vec2 WhenHeldUp(Vec2 axes, const Transform& body, const Vec3& to, bool meansToMove, bool walks);
  Vec2 AvoidFailZones(Vec2 axes, const Transform& body, float speed) const;
  void FireWhenAimed(const PlayerController& form, const Transform& body,
                     std::optional<std::size_t> enemy);
  void NowAndThen(const GameplayController& controller, const Transform& body);
  void ReleaseInput();
  void HoldFire(bool on);
  // Leaves the end window (or the level, after a timeout) toward the next run's plan.
  void Leave(GameplayController* controller, const autoplay::RunPlan& next, bool completed);

  // The clickable button bound to component.method (with that int argument, when given).
  Button* FindButton(std::string_view component, std::string_view method,
                     std::optional<HandlerArg> arg = std::nullopt) const;
  bool Click(Button* button);
  // A click that loads another scene; the menus wait for it.
  bool ClickToLoad(Button* button);
  double RealNow() const;
  double GameNow() const;

  Engine& engine_;
  InputState& input_;
  AutoplayControls controls_;
  bool pressed_ = false;  // the last Click pressed its button (not only moved the focus to it)
  Output& output_;
  AutoplayDef def_;
  std::mt19937_64 random_;
  double frame_;
  std::vector<autoplay::RunSummary> summaries_;
  double lastClick_ = -1.0;  // real time of the last menu click
  double nextTransform_ = 0.0;
  double nextMissile_ = 0.0;
  double nextJump_ = 0.0;
  double startClickable_ = -1.0;        // when the objective's button was first seen
  double bonusPanelSeen_ = -1.0;        // when a bonus panel with nothing to claim was first seen
  const Scene* loadingFrom_ = nullptr;  // the scene a loading click was made in
  double loadingUntil_ = 0.0;           // when the loading click stops waiting for its screen
  bool holdingFire_ = false;
  Ref<OnScreenButton> fireControl_;  // the heads-up fire control the bot holds down
  Vec3 progressFrom_{0.0f};          // where the form stood when it last made headway
  double progressSince_ = 0.0;
  int healthBefore_ = 0;  // the shared health a frame ago
  double unstickUntil_ = -1.0;
  float unstickSide_ = 1.0f;
  float unstickThrottle_ = -1.0f;  // a held-up car's way out: back, or forward after backing
  std::vector<Ref<FormCheckpoint>> checkpoints_;  // of the level being played
  std::vector<Ref<Collider>> markers_;            // the spawner's enemy markers, likewise
  std::vector<Ref<Collider>> failZones_;          // where a form loses the level at once
  // Each frame's positions of enemies, markers and checkpoints, kept to reuse their memory.
  std::vector<Vec3> enemies_, markerPositions_, checkpointPositions_;
  std::vector<Bounds> failZoneBounds_;
  Vec3 lastPosition_{0.0f};  // the form's position at the last step, for its speed
  double lastPositionTime_ = -1.0;
  double overturnedSince_ = -1.0;  // since when the car has been tipped over; -1 while upright
};

class App;

// `--autoplay`: the bot on a started headless app, with the app's options; the exit status.
int RunAutoplay(App& app);

}  // namespace sb
