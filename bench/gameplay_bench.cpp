// Gameplay as the player meets it, headless: a frame of a busy level, whole levels played by
// the bot, and the peak memory of a run of the real program.
//
// Frame benchmarks report the median frame ("median_us") besides the mean: the machine is
// shared, and a stray slow frame should not hide the typical one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "actors/patrol.h"
#include "app/app.h"
#include "app/autoplay.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/spawn_controller.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

constexpr double kFrame = 1.0 / 60;

std::filesystem::path AssetsDir() {
  for (auto dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::exists(dir / "assets" / "build.json")) return dir / "assets";
    if (dir == dir.parent_path()) break;
  }
  return "assets";
}

struct GameRun {
  // fresh: a new install's empty data folder; else the folder as an earlier run left it (with
  // its baked navigation meshes).
  GameRun(const std::string& scene, const std::string& name, bool fresh = true) {
    AppOptions options;
    options.headless = true;
    options.dataDir = std::filesystem::temp_directory_path() / ("shiftbot-gameplay-bench-" + name);
    if (fresh) std::filesystem::remove_all(options.dataDir);
    options.assetsDir = AssetsDir();
    options.scene = scene;
    options.seed = 1;
    app = std::make_unique<App>(options, out);
    if (app->Start() != 0) throw std::runtime_error(scene + " didn't start");
  }
  Engine& engine() { return app->engine(); }
  std::ostringstream out;
  std::unique_ptr<App> app;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Steps frames one by one, timing each; the median goes to a counter.
void TimeFrames(benchmark::State& state, Engine& engine) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.Step(kFrame);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  state.counters["median_us"] = Median(std::move(micros));
}

// Loads a gameplay scene at a chosen level and starts play past the objective, with a player
// who can't die (the frames measured must stay frames of play, not of the fail window).
GameplayController& StartLevel(GameRun& run, const std::string& scene, int level) {
  Services::prefs().SetInt(pref_keys::kModeId, 0);
  Services::prefs().SetInt(pref_keys::kSelectedLevel, level);
  if (!run.engine().scenes().LoadSceneNow(scene)) throw std::runtime_error(scene + " load failed");
  run.engine().RunFrames(2, kFrame);
  GameplayController* controller = GameplayController::Instance();
  if (!controller) throw std::runtime_error(scene + " has no GameplayController");
  if (controller->currentLevelID != level) throw std::runtime_error("level not selected");
  controller->StartGame();
  controller->maxHealth = INT_MAX / 2;
  controller->currentHealth = INT_MAX / 2;
  controller->SetHealth();
  return *controller;
}

Transform* EnemyParent() {
  SpawnController* spawner = SpawnController::Instance();
  const SpawnModel* model = spawner ? spawner->spawnModel.Get() : nullptr;
  return model ? model->EnemyParent.Get() : nullptr;
}

// Enemies closing in on the player or firing at them.
int EngagedEnemies() {
  const Transform* parent = EnemyParent();
  if (!parent) return 0;
  int engaged = 0;
  for (const Patrol* patrol : parent->gameObject().GetComponentsInChildren<Patrol>())
    if (patrol->AIState == State::Chase || patrol->AIState == State::Attack) ++engaged;
  return engaged;
}

int LiveEnemies() {
  const Transform* parent = EnemyParent();
  if (!parent) return 0;
  int alive = 0;
  for (const Patrol* patrol : parent->gameObject().GetComponentsInChildren<Patrol>())
    if (patrol->health > 0) ++alive;
  return alive;
}

// The test level with 20 enemies alive at once: copies of the scene's enemy templates at the
// spawner's markers nearest the player (beyond arm's length), the spawner itself held back.
void BM_GamePlayFrame20Enemies(benchmark::State& state) {
  GameRun run("MainMenu", "twenty");
  GameplayController& controller = StartLevel(run, "GamePlay", 0);
  SpawnController* spawner = SpawnController::Instance();
  const GameplayModel* model = controller.gameplayModel.Get();
  const PlayerController* form = controller.currentPlayerController.Get();
  if (!spawner || !model || model->Enemies.empty() || !form) {
    state.SkipWithError("no spawner, enemy templates or player");
    return;
  }
  spawner->maxEnemyAtATime = 0;
  spawner->maximumEnemies = 0;

  const Vec3 player = form->transform().position();
  std::vector<Transform*> markers;
  for (int i = 0; i < spawner->transform().childCount(); ++i) {
    Transform* child = spawner->transform().GetChild(i);
    if (glm::distance(child->position(), player) > 6.0f) markers.push_back(child);
  }
  std::sort(markers.begin(), markers.end(), [&](const Transform* a, const Transform* b) {
    return glm::distance(a->position(), player) < glm::distance(b->position(), player);
  });
  if (markers.empty()) {
    state.SkipWithError("no spawn markers");
    return;
  }
  constexpr int kEnemies = 20;
  for (int i = 0; i < kEnemies; ++i) {
    // More enemies than markers: the extra ones stand a few metres beside a marker.
    const Transform& marker = *markers[static_cast<std::size_t>(i) % markers.size()];
    const float ring = static_cast<float>(static_cast<std::size_t>(i) / markers.size());
    const Vec3 at = marker.position() + Vec3(2.5f * ring, 0.0f, -2.5f * ring);
    const GameObject* enemy =
        model->Enemies[static_cast<std::size_t>(i) % model->Enemies.size()].Get();
    if (!enemy) continue;
    GameObject& copy = run.engine().Instantiate(*enemy, at, marker.rotation(), EnemyParent());
    if (Patrol* patrol = copy.GetComponentInChildren<Patrol>(true)) patrol->health = 1 << 20;
  }
  run.engine().RunFrames(120, kFrame);  // let them wake, find the player and start shooting
  state.counters["enemies_start"] = LiveEnemies();
  TimeFrames(state, run.engine());
  state.counters["enemies_end"] = LiveEnemies();
  state.counters["engaged_end"] = EngagedEnemies();
  state.counters["player_dead"] = controller.isPlayerDead ? 1 : 0;
}
BENCHMARK(BM_GamePlayFrame20Enemies)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The busiest level of the three scenes: the open world's last level, its enemies all spawned,
// with the city's traffic and pedestrians.
void BM_BusiestLevelFrame(benchmark::State& state) {
  GameRun run("MainMenu", "busiest");
  GameplayController& controller = StartLevel(run, "OpenWorld", 9);
  // The spawner works in real seconds; give it time to bring the level's enemies in.
  run.engine().RunFrames(60 * 20, kFrame);
  state.counters["enemies_start"] = LiveEnemies();
  TimeFrames(state, run.engine());
  state.counters["enemies_end"] = LiveEnemies();
  state.counters["player_dead"] = controller.isPlayerDead ? 1 : 0;
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// A whole level played by the bot from the main menu, fresh install (the navigation meshes are
// the shipped ones). Argument: the bot's run plan (autoplay.h): 0 and 10 the first and last
// shooting levels, 11 the first transport route, 21 the open world. Each is played 5 times; the
// medians are what to quote. BM_AutoplayTransportRoutes below plays every route.
void BM_AutoplayLevel(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int plan = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GameRun run("MainMenu", "autoplay", true);
    // Earlier levels count as done, so the lists open the chosen one.
    const autoplay::RunPlan chosen = autoplay::PlanRun(plan);
    if (chosen.mode == autoplay::PlayMode::Shooting)
      Services::prefs().SetInt(pref_keys::kLevelShootingUnlocked, chosen.level);
    else if (chosen.mode == autoplay::PlayMode::Transport)
      Services::prefs().SetInt(pref_keys::kLevelTransportUnlocked, chosen.level + 1);
    InputState& input = run.engine().GetSystem<InputSystem>()->state();
    AutoplayDef def;
    def.seed = 1;
    def.firstRun = plan;
    Clock::time_point levelStart{};
    def.onLevelStart = [&] { levelStart = Clock::now(); };
    Autoplay bot(run.engine(), input, run.app->output(), def);
    const int framesBefore = run.engine().time().frameCount();
    state.ResumeTiming();
    const auto start = Clock::now();
    bot.Run();
    const auto end = Clock::now();
    state.PauseTiming();
    const double wall = std::chrono::duration<double>(end - start).count();
    const double levelWall = std::chrono::duration<double>(end - levelStart).count();
    const autoplay::RunSummary& summary = bot.summaries().front();
    // Transport routes are numbered from 1 in the summary, as the game shows them.
    const int shown = chosen.level + (chosen.mode == autoplay::PlayMode::Transport ? 1 : 0);
    if (summary.mode != chosen.mode ||
        (chosen.mode != autoplay::PlayMode::Free && summary.level != shown))
      state.SkipWithError("the bot played another level");
    else if (summary.result != autoplay::RunResult::Complete)
      state.SkipWithError("level not completed");
    if (state.error_occurred()) break;
    // The level alone, from its scene being up to its end window, against its game and its real
    // clock; and the whole run (menus and scene loads too) against the run's real clock.
    state.counters["level_game_s"] = summary.game;
    state.counters["level_wall_s"] = levelWall;
    state.counters["level_x_game"] = levelWall > 0.0 ? summary.game / levelWall : 0.0;
    state.counters["level_x_real"] = levelWall > 0.0 ? summary.levelReal / levelWall : 0.0;
    state.counters["run_wall_s"] = wall;
    state.counters["run_x_real"] = wall > 0.0 ? summary.real / wall : 0.0;
    const int frames = run.engine().time().frameCount() - framesBefore;
    state.counters["frame_us"] = frames > 0 ? wall * 1e6 / frames : 0.0;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AutoplayLevel)
    ->Arg(0)
    ->Arg(10)
    ->Arg(11)
    ->Arg(21)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Every transport route, as a session plays them: from a fresh install the bot plays the first
// route, and each end window's Next leads on to the following one, until the bot's cycle of
// transport runs is over (the routes come round again once the scene's last is done). The
// whole of it, menus and loads too, against the runs' real clock; 5 times. Counters route_N_x:
// each route's plays, from its level's start to the next one's (Next's scene load included),
// against their real clock: the routes differ in what moves on them.
void BM_AutoplayTransportRoutes(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kFirstTransportPlan = 11;
  constexpr int kRoutes = 10;  // the bot's transport runs in one cycle
  for (auto _ : state) {
    state.PauseTiming();
    GameRun run("MainMenu", "autoplay-routes", true);
    InputState& input = run.engine().GetSystem<InputSystem>()->state();
    AutoplayDef def;
    def.seed = 1;
    def.firstRun = kFirstTransportPlan;
    def.runs = kRoutes;
    std::vector<Clock::time_point> levelStarts;
    def.onLevelStart = [&] { levelStarts.push_back(Clock::now()); };
    Autoplay bot(run.engine(), input, run.app->output(), def);
    state.ResumeTiming();
    const auto start = Clock::now();
    bot.Run();
    const auto end = Clock::now();
    state.PauseTiming();
    levelStarts.push_back(end);
    double real = 0.0, game = 0.0;
    std::map<int, std::pair<double, double>> byRoute;  // its levels' real time, and wall time
    const std::vector<autoplay::RunSummary>& runs = bot.summaries();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const autoplay::RunSummary& s = runs[i];
      if (s.mode != autoplay::PlayMode::Transport) state.SkipWithError("the bot left transport");
      if (s.result != autoplay::RunResult::Complete) state.SkipWithError("a route not completed");
      real += s.real;
      game += s.game;
      if (i + 1 < levelStarts.size()) {
        byRoute[s.level].first += s.levelReal;
        byRoute[s.level].second +=
            std::chrono::duration<double>(levelStarts[i + 1] - levelStarts[i]).count();
      }
    }
    if (state.error_occurred()) break;
    for (const auto& [route, times] : byRoute)
      state.counters["route_" + std::to_string(route) + "_x"] =
          times.second > 0.0 ? times.first / times.second : 0.0;
    const double wall = std::chrono::duration<double>(end - start).count();
    state.counters["runs"] = static_cast<double>(bot.summaries().size());
    state.counters["routes"] = static_cast<double>(byRoute.size());
    state.counters["game_s"] = game;
    state.counters["run_wall_s"] = wall;
    state.counters["run_x_real"] = wall > 0.0 ? real / wall : 0.0;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AutoplayTransportRoutes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A shipped gameplay scene loaded as a fresh install's game starts in it: files read and built,
// every object's Awake and OnEnable, the navigation mesh (the shipped one) and the physics
// world set up, then the first frame with the Start calls and the first fixed steps. The
// game's own start (services, store) is in it too, and is small beside the scene.
const char* const kShippedScenes[] = {"GamePlay", "Level1", "OpenWorld"};

void BM_SceneLoadAndFirstFrame(benchmark::State& state) {
  const std::string scene = kShippedScenes[state.range(0)];
  state.SetLabel(scene);
  for (auto _ : state) {
    GameRun run(scene, "scene-load", true);
    run.engine().RunFrames(1, kFrame);
    state.PauseTiming();
    run.app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoadAndFirstFrame)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::filesystem::path ShiftbotBinary() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  for (const auto& candidate : {self.parent_path().parent_path() / "src" / "app" / "shiftbot",
                                self.parent_path().parent_path() / "src" / "shiftbot"})
    if (std::filesystem::exists(candidate)) return candidate;
  return {};
}

// Peak resident memory of the real program playing a whole session, the bot's 23 runs (every
// level of every mode, and the first two again), in a child process so this benchmark's own
// memory doesn't count.
void BM_HeadlessRunPeakMemory(benchmark::State& state) {
  const std::filesystem::path binary = ShiftbotBinary();
  if (binary.empty()) {
    state.SkipWithError("shiftbot not built next to the benchmarks");
    return;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "shiftbot-rss-bench";
  const std::string assets = AssetsDir().string();
  std::vector<double> peaks;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    const std::string dataArg = data.string();
    const std::string binaryArg = binary.string();
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execl(binaryArg.c_str(), binaryArg.c_str(), "--headless", "--autoplay", "--runs", "23",
            "--seed", "1", "--data-dir", dataArg.c_str(), "--assets", assets.c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
      state.SkipWithError("could not run shiftbot");
      return;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("shiftbot's session did not complete every level");
      return;
    }
    peaks.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);  // kilobytes on Linux
  }
  state.counters["peak_rss_mb"] = Median(std::move(peaks));
}
BENCHMARK(BM_HeadlessRunPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();
