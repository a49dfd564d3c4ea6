#include "app/app.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <system_error>

#include "app/ad_overlay.h"
#include "app/asset_tree.h"
#include "app/autoplay.h"
#include "app/bake_navmesh.h"
#include "app/heap_return.h"
#include "app/scene_reporter.h"
#include "app/script_feed.h"
#include "app/script_runner.h"
#include "app/windowed.h"
#include "menus/frame_rate_counter.h"
#include "platform/audio/audio_system.h"
#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/build_list.h"
#include "platform/data/canonical_json.h"
#include "platform/data/check_assets.h"
#include "platform/data/describe.h"
#include "platform/data/field_codecs.h"
#include "platform/data/json_file.h"
#include "platform/data/scene_loader.h"
#include "platform/input/bindings.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/input/player_settings.h"
#include "platform/input/sdl_input.h"
#include "platform/input/touch_controls.h"
#include "platform/input/ui_navigator.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/font.h"
#include "platform/services/services.h"
#include "platform/store/sqlite_preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "vocabulary/identity.h"

namespace sb {
namespace {

// The scenes where the player steers a robot: the cursor stays hidden there until the game asks
// for it.
const std::vector<std::string> kGameplayScenes = {"GamePlay", "Level1", "OpenWorld"};

// How long after it began a headless run sees the analytics check complete (real seconds, on
// the virtual clock).
constexpr float kHeadlessAnalyticsSettleSeconds = 0.1f;

// The headless frame loop: a virtual clock that advances exactly 1/fps each frame.
class HeadlessHost final : public ScriptHost {
 public:
  HeadlessHost(Engine& engine, int fps) : engine_(engine), frame_(1.0 / fps) {}
  void RunFrames(int64_t frames) override {
    for (int64_t i = 0; i < frames; ++i) engine_.Step(frame_);
  }
  void Wait(double realSeconds) override { engine_.RunFor(realSeconds, frame_); }
  std::string Screenshot(const std::string&) override {
    return "screenshot: there is no window in a headless run";
  }

 private:
  Engine& engine_;
  const double frame_;
};

}  // namespace

// Everything installed process-wide, with what was installed before, to put back at the end.
struct App::Installed {
  std::unique_ptr<SqlitePreferenceStore> store;
  PreferenceStore* previousStore = nullptr;
  std::unique_ptr<Clock> clock;
  Clock* previousClock = nullptr;
  AppInfo appInfo = GameAppInfo();
  AppInfo* previousAppInfo = nullptr;
  std::unique_ptr<Device> device;
  Device* previousDevice = nullptr;
  std::unique_ptr<AdService> ads;
  AdService* previousAds = nullptr;
  std::unique_ptr<Analytics> analytics;
  Analytics* previousAnalytics = nullptr;
  std::unique_ptr<UrlOpener> urls;
  UrlOpener* previousUrls = nullptr;
  std::unique_ptr<LocalNotifications> notifications;
  LocalNotifications* previousNotifications = nullptr;
  PlayerSettings::Applier previousApplier;
};

App::App(AppOptions options, std::ostream& out)
    : options_(std::move(options)), output_(out), installed_(std::make_unique<Installed>()) {}

App::~App() {
  Shutdown();
}

void App::UseSceneSource(SceneSource* source, std::vector<std::string> buildList) {
  testSource_ = source;
  testBuildList_ = std::move(buildList);
}

int App::Start() {
  // Before the log goes to the output: a missing display is said on standard error.
  if (!options_.headless) {
    if (const int status = OpenWindow(); status != 0) return status;
  }
  started_ = true;
  InstallLog();
  engine_ = std::make_unique<Engine>();
  output_.SetTimeSource([this] { return RunTime(); });
  InstallStore();
  InstallClock();
  SeedRandom();
  AddSystems();
  if (window_) {
    std::string error;
    if (!window_->Attach(*engine_, engine_->GetSystem<InputSystem>()->state(), error)) {
      std::fprintf(stderr, "shiftbot: the window can't draw: %s\n", error.c_str());
      return 1;
    }
  }
  InstallBindings();
  InstallServices();
  if (window_) InstallAdOverlay();
  ShowDueNotifications();
  InstallScenes();
  InstallSettings();
  return engine_->scenes().LoadSceneNow(options_.scene) ? 0 : 1;  // a failure is logged
}

double App::RunTime() const {
  if (!engine_) return endTime_;
  if (realStart_)
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - *realStart_).count();
  return engine_->time().unscaledTimeAsDouble();
}

int App::OpenWindow() {
  realStart_ = std::chrono::steady_clock::now();
  WindowedDef def = DefaultWindowedDef();
  def.fontFile = options_.assetsDir / "fonts" / "DejaVuSans.ttf";
  def.window.iconFile = (options_.assetsDir / "icons" / "shiftbot_128.png").string();
  def.screenshotDir = options_.dataDir / "screenshots";
  std::string error;
  window_ = WindowedPlatform::Open(def, error);
  if (window_) return 0;
  std::fprintf(stderr, "shiftbot: %s\n", error.c_str());
  return 1;
}

void App::InstallLog() {
  logSink_ = std::make_unique<OutputLogSink>(output_);
  Log::AddSink(logSink_.get());
  // Standard output carries only output lines; the console sink would repeat them on stderr.
  Log::SetConsoleEnabled(false);
}

void App::InstallStore() {
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec)
    Log::Error("can't create the data directory " + options_.dataDir.string() + ": " +
               ec.message());
  installed_->store = std::make_unique<SqlitePreferenceStore>(options_.dataDir);
  installed_->previousStore = Services::Install(installed_->store.get());
}

void App::InstallClock() {
  const WallClockStart start = options_.now ? *options_.now : Clock::MachineNow();
  installed_->clock = std::make_unique<Clock>(start, [this] { return RunTime(); });
  installed_->previousClock = Services::Install(installed_->clock.get());
}

void App::SeedRandom() {
  uint64_t seed = 0;
  if (options_.seed) {
    seed = *options_.seed;
  } else {
    std::random_device device;
    seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    std::fprintf(stderr, "shiftbot: seed %llu\n", static_cast<unsigned long long>(seed));
  }
  Random::Global().Seed(seed);
}

void App::AddSystems() {
  engine_->AddSystem<SceneReporter>(output_);
  // The window's driver frees render targets and shader builds in the middle of the heap; a
  // headless run frees little there and would only pay the page faults.
  if (!options_.headless) engine_->AddSystem<HeapReturn>();
  // Before the input: it acts at the end of a frame, before the input clears that frame's keys.
  engine_->AddSystem<UiNavigator>(options_.platform != "android");
  engine_->AddSystem<InputSystem>();
  engine_->AddSystem<TweenEngine>();
  engine_->AddSystem<AudioSystem>();  // silent; the window puts the mixer in
  engine_->AddSystem<PhysicsWorld>();
  NavMeshSystemDef nav;
  nav.shippedDirectory = options_.assetsDir / "navmesh";
  nav.cacheDirectory = options_.dataDir / "navmesh";
  engine_->AddSystem<NavMeshSystem>(nav);
  engine_->AddSystem<CursorSystem>(kGameplayScenes);
}

// The controls: the assets' defaults with the player's saved changes on top; every feeder of
// gamepad buttons follows them.
void App::InstallBindings() {
  const std::filesystem::path file = options_.assetsDir / "bindings.json";
  std::optional<Bindings> bindings;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::string error;
    bindings = Bindings::LoadFile(file, error);
    if (!bindings) Log::Error(error + "; the controls keep their built-in keys only");
  }
  if (!bindings) bindings = Bindings();
  bindings->LoadOverrides(Services::prefs());
  InputState& input = engine_->GetSystem<InputSystem>()->state();
  auto& system = engine_->AddSystem<BindingsSystem>(std::move(*bindings), input);
  if (!window_) headlessPads_ = std::make_unique<SdlInput>(input);
  SdlInput* pads = PadFeed();
  system.OnChange([pads](const Bindings& b) { pads->SetPadBindings(b); });
  // A player's own gamepad mappings, in SDL's database format, add to SDL's built-in ones.
  const std::filesystem::path mappings = options_.dataDir / "gamecontrollerdb.txt";
  if (window_ && std::filesystem::exists(mappings, ec)) {
    const int added = SdlInput::AddMappings(mappings.string());
    if (added >= 0)
      Log::Info("Gamepad mappings: " + std::to_string(added) + " from " + mappings.string());
  }
}

void App::InstallSettings() {
  const bool android = options_.platform == "android";
  InputState& input = engine_->GetSystem<InputSystem>()->state();
  AudioSystem* audio = engine_->GetSystem<AudioSystem>();
  WindowedPlatform* window = window_.get();
  installed_->previousApplier =
      PlayerSettings::SetApplier([&input, audio, window, android](const PlayerSettings& s) {
        input.SetLookSettings(s.mouseSensitivity, s.invertY);
        TouchControls::SetAlwaysShown(android || s.touchControls);
        if (audio) audio->SetKindVolumes(s.musicVolume, s.effectsVolume);
        FrameRateCounter::SetShown(s.showFps);
        if (window && PlayerSettings::Saved(Services::prefs()))
          window->ApplyPlayerScreen(s.fullscreen, s.windowSize);
      });
  const PlayerSettings settings = PlayerSettings::Load(Services::prefs());
  // Said when the player changed anything, so a run shows what it started with.
  const PlayerSettings defaults;
  const bool changed = settings.musicVolume != defaults.musicVolume ||
                       settings.effectsVolume != defaults.effectsVolume ||
                       settings.mouseSensitivity != defaults.mouseSensitivity || settings.invertY ||
                       settings.touchControls || settings.fullscreen || settings.showFps ||
                       settings.windowSize != defaults.windowSize;
  if (changed)
    Log::Info("Settings: music=" + FormatNumber(settings.musicVolume) +
              " effects=" + FormatNumber(settings.effectsVolume) +
              " sensitivity=" + FormatNumber(settings.mouseSensitivity) +
              " invertY=" + (settings.invertY ? "1" : "0") +
              " touchControls=" + (settings.touchControls ? "1" : "0") +
              " fullscreen=" + (settings.fullscreen ? "1" : "0") +
              " window=" + std::to_string(settings.windowSize.x) + "x" +
              std::to_string(settings.windowSize.y) + " showFps=" + (settings.showFps ? "1" : "0"));
  PlayerSettings::Apply(settings);
  AddFrameRateCounter();
}

// Top left, over everything, in every scene.
void App::AddFrameRateCounter() {
  Scene& persistent = engine_->scenes().persistentScene();
  GameObject& root = persistent.CreateObject("FrameRate");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>().sortingOrder = 1000;
  GameObject& label = persistent.CreateObject("Counter", &root);
  auto& rect = label.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0.0f, 1.0f);
  rect.anchoredPosition = Vec2(8.0f, -4.0f);
  rect.sizeDelta = Vec2(160.0f, 28.0f);
  auto& text = label.AddComponent<Text>();
  text.fontSize = 20;
  text.color = Vec4(1.0f, 1.0f, 0.3f, 1.0f);
  text.raycastTarget = false;
  text.alignment = TextAnchor::UpperLeft;
  label.AddComponent<FrameRateCounter>();
}

SdlInput* App::PadFeed() {
  return window_ ? &window_->input() : headlessPads_.get();
}

void App::InstallServices() {
  Installed& s = *installed_;
  s.appInfo.platform =
      options_.platform == "android" ? RuntimePlatform::Android : RuntimePlatform::Desktop;
  s.previousAppInfo = Services::Install(&s.appInfo);
  // A phone shows its on-screen controls; a desktop only after a touch or when asked to.
  TouchControls::Reset();
  TouchControls::SetAlwaysShown(s.appInfo.platform == RuntimePlatform::Android);

  DeviceDef device = DefaultDeviceDef();
  device.memoryMb = options_.deviceMemoryMb;  // 0: the machine's
  s.device = std::make_unique<Device>(device);
  if (WindowedPlatform* window = window_.get())
    s.device->SetVibrationHook([window] { window->input().Rumble(); });
  s.previousDevice = Services::Install(s.device.get());

  s.ads = std::make_unique<AdService>();
  s.ads->SetOutput(&output_);
  s.previousAds = Services::Install(s.ads.get());

  AnalyticsDef analytics = DefaultAnalyticsDef(options_.dataDir.string());
  analytics.status = options_.analyticsStatus;
  Clock* clock = s.clock.get();
  analytics.clock = [clock] { return clock->NowUtc(); };
  // Headless, the check's outcome is seen a fixed time after it began, not whenever its thread
  // happens to finish, so a seeded run repeats exactly.
  if (options_.headless) analytics.settleSeconds = kHeadlessAnalyticsSettleSeconds;
  s.analytics = std::make_unique<Analytics>(analytics);
  s.analytics->SetOutput(&output_);
  s.previousAnalytics = Services::Install(s.analytics.get());

  // In the window links open; without one nobody could see a browser open, so the address is
  // only reported. Both print the "url" line.
  UrlOpenerDef urls = DefaultUrlOpenerDef();
  urls.mode = options_.headless ? UrlMode::Report : UrlMode::Spawn;
  urls.program = options_.urlProgram;
  s.urls = std::make_unique<UrlOpener>(urls);
  s.urls->SetOutput(&output_);
  s.previousUrls = Services::Install(s.urls.get());

  LocalNotificationsDef notifications{options_.dataDir, [clock] { return clock->NowUtc(); }};
  s.notifications = std::make_unique<LocalNotifications>(notifications);
  s.notifications->SetOutput(&output_);
  s.previousNotifications = Services::Install(s.notifications.get());
}

// In the window the simulated ads are drawn; they show our own games, as the house ads do.
void App::InstallAdOverlay() {
  const std::filesystem::path dir = options_.assetsDir / "textures" / "ads";
  AdOverlayDef def = DefaultAdOverlayDef();
  def.creatives = {
      {(dir / "robot_racer.png").string(), "Robot Racer", "Race your robot through the city."},
      {(dir / "jet_rush.png").string(), "Jet Rush", "Fly low, fly fast, dodge everything."},
  };
  AdOverlay::Install(*engine_, def);
}

// What became due while the game wasn't running is shown once, now.
void App::ShowDueNotifications() {
  for (const PendingNotification& p : installed_->notifications->TakeDue())
    output_.Line("notify show " + std::to_string(p.record.id) + " " + QuoteText(p.record.title) +
                 " " + QuoteText(p.record.message));
}

void App::InstallScenes() {
  if (testSource_) {
    engine_->scenes().SetBuildList(testBuildList_);
    engine_->scenes().SetSource(testSource_);
    return;
  }
  const BuildList list = ReadBuildList(options_.assetsDir);
  for (const std::string& e : list.errors) Log::Error(e);
  engine_->scenes().SetBuildList(list.scenes);
  ownSource_ = std::make_unique<JsonSceneSource>(*engine_, options_.assetsDir);
  engine_->scenes().SetSource(ownSource_.get());
}

int App::RunScript(std::istream& script) {
  if (!engine_) return 1;  // Start failed or never ran
  InputState& input = engine_->GetSystem<InputSystem>()->state();
  if (!window_) {
    HeadlessHost host(*engine_, options_.fps);
    ScriptRunner runner(*engine_, input, output_, host);
    runner.SetPadFeed(PadFeed());
    return runner.Run(script) == ScriptRunner::Outcome::Failed ? 2 : 0;
  }
  // A script's waits are measured, so a pause would only skew them: scripted runs don't pause.
  WindowedPlatform& window = *window_;
  window.SetPauseOnFocusLoss(false);
  WindowedHost host(window);
  ScriptFeed feed(
      script, &script == &std::cin, [&window] { window.Frame(); },
      [&window] { return window.quitRequested(); });
  ScriptRunner runner(*engine_, input, output_, host);
  runner.SetPadFeed(PadFeed());
  window.RestartFrameClock();
  return runner.Run(feed.stream()) == ScriptRunner::Outcome::Failed ? 2 : 0;
}

int App::RunWindow() {
  if (!engine_ || !window_) return 1;
  window_->RestartFrameClock();
  window_->RunUntilQuit();
  return 0;
}

void App::Shutdown() {
  if (!started_) return;
  started_ = false;
  // Scenes go first, while the services their components use are still there. Lines logged
  // from here on keep the run's last time.
  endTime_ = RunTime();
  engine_.reset();
  headlessPads_.reset();
  window_.reset();
  ownSource_.reset();
  Installed& s = *installed_;
  PlayerSettings::SetApplier(std::move(s.previousApplier));
  Services::Install(s.previousNotifications);
  s.notifications.reset();
  Services::Install(s.previousUrls);
  s.urls.reset();
  Services::Install(s.previousAnalytics);
  s.analytics.reset();  // joins the dependency check, which may still log
  Services::Install(s.previousAds);
  s.ads.reset();
  Services::Install(s.previousDevice);
  s.device.reset();
  Services::Install(s.previousAppInfo);
  Services::Install(s.previousClock);
  s.clock.reset();
  Services::Install(s.previousStore);
  s.store.reset();
  Log::RemoveSink(logSink_.get());
  Log::SetConsoleEnabled(true);
}

// The interface's fonts, which the scene checks don't reach: the window would read them.
void CheckFonts(const std::filesystem::path& assetsDir, std::vector<std::string>& problems) {
  std::error_code ec;
  const std::filesystem::path dir = assetsDir / "fonts";
  if (!std::filesystem::is_directory(dir, ec)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".ttf" || ext == ".TTF") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    const std::string shown = assetsDir.filename().string() + "/fonts/" + file.filename().string();
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::string why;
    if (!in.is_open())
      problems.push_back(shown + ": can't be opened");
    else if (!CheckTrueTypeData(bytes.data(), bytes.size(), why))
      problems.push_back(shown + ": not a usable TrueType font: " + why);
  }
}

int RunCheck(const AppOptions& options, std::ostream& out) {
  std::vector<std::string> problems = CheckAssets(options.assetsDir);
  CheckFonts(options.assetsDir, problems);
  // The controls' defaults, where the assets have them.
  const std::filesystem::path bindings = options.assetsDir / "bindings.json";
  std::error_code ec;
  std::string error;
  std::string text;
  if (std::filesystem::exists(bindings, ec) &&
      (!ReadTextFile(bindings, text) ||
       !Bindings::Parse(DisplayRoot(options.assetsDir) + "/bindings.json", text, error)))
    problems.push_back(error.empty() ? bindings.string() + ": can't be read" : error);
  std::sort(problems.begin(), problems.end());
  for (const std::string& p : problems) out << p << "\n";
  out.flush();
  return problems.empty() ? 0 : 1;
}

// A text from the data directory, quoted for the terminal: control characters (C0, DEL and
// C1, which a terminal acts on) shown as escapes instead of printed.
std::string QuoteForTerminal(std::string_view text) {
  std::string quoted = QuoteText(text), out;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const auto c = static_cast<unsigned char>(quoted[i]);
    const bool c1 = c == 0xC2 && i + 1 < quoted.size() &&
                    static_cast<unsigned char>(quoted[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(quoted[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      const unsigned code = c1 ? static_cast<unsigned char>(quoted[++i]) : c;
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", code);
      out += escape;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

int RunDumpTree(const AppOptions& options, std::ostream& out) {
  std::vector<std::string> problems;
  for (const std::string& line : DumpAssetTree(options.assetsDir, problems)) out << line << "\n";
  for (const std::string& p : problems) out << "error " << p << "\n";
  out.flush();
  return problems.empty() ? 0 : 1;
}

int RunListNotifications(const AppOptions& options, std::ostream& out) {
  const WallClockStart now = options.now ? *options.now : Clock::MachineNow();
  const LocalNotifications service({options.dataDir, [now] { return now.utc; }});
  if (service.Pending().empty()) out << "no pending notifications\n";
  for (const PendingNotification& p : service.Pending()) {
    out << p.record.id << " " << FormatIsoDateTime({p.dueUtc, now.utcOffset}) << " "
        << QuoteForTerminal(p.record.title) << " " << QuoteForTerminal(p.record.message)
        << (p.dueUtc <= now.utc ? " (due)" : "") << "\n";
  }
  out.flush();
  return 0;
}

int RunMain(int argc, char** argv) {
#ifdef __GLIBC__
  // glibc gives every thread that allocates its own arena; the GL driver's rasteriser threads
  // and the analytics worker would each keep one resident for a few small blocks.
  mallopt(M_ARENA_MAX, 2);
#endif
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  AppOptions options;
  if (const int status = ParseCommandLine(argc, argv, options, std::cout, std::cerr); status >= 0)
    return status;
  if (options.format) return FormatFiles(options.files, options.check, std::cout);
  if (options.describe) {
    std::cout << DescribeComponents();
    return 0;
  }
  if (options.schema) {
    std::cout << SchemaText(std::string(identity::kProductName) + " scene or prefab file",
                            "Generated by shiftbot --schema from the component registry; "
                            "docs/ASSETS.md has the format.");
    return 0;
  }
  if (options.dumpTree) return RunDumpTree(options, std::cout);
  if (options.check) return RunCheck(options, std::cout);
  if (options.bakeNavMesh) return RunBakeNavMesh(options, std::cout);
  if (options.notifications) return RunListNotifications(options, std::cout);
  std::ifstream file;
  std::istream* script = nullptr;
  if (options.script == "-") {
    script = &std::cin;
  } else if (!options.script.empty()) {
    file.open(options.script);
    script = &file;
  }
  App app(options, std::cout);
  if (const int status = app.Start(); status != 0) return status;
  if (options.autoplay) {
    // A script first prepares what the bot starts from (saved state, a scene).
    if (script)
      if (const int status = app.RunScript(*script); status != 0) return status;
    return RunAutoplay(app);
  }
  if (script) return app.RunScript(*script);
  // Headless without a script, the run ends once the start scene is up.
  return options.headless ? 0 : app.RunWindow();
}

}  // namespace sb
