#pragma once
// The game as a program: start-up (services, systems, scene files, the start scene), the
// headless frame loop driven by a script, the window (windowed.h) unless --headless, `--check`,
// and the entry point main() calls.
//
// A run prints only output lines (output.h) on its output stream; diagnostics go to standard
// error. Exit status: 0 when the script ends or quits, 2 after a script error or a bad option,
// 1 when start-up fails (no assets, a start scene that doesn't load, no display for the window).

#include <chrono>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/output.h"
#include "platform/core/engine.h"

namespace sb {

class SdlInput;
class WindowedPlatform;

class App {
 public:
  App(AppOptions options, std::ostream& out);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Installs everything and loads the start scene; 0, or the exit status when that failed.
  int Start();
  // Runs a script to its end, on the headless clock or in the window (a windowed run ends with
  // its script too, or when the window closes); the exit status.
  int RunScript(std::istream& script);
  // The player's run in the window, until it closes; the exit status.
  int RunWindow();

  Engine& engine() { return *engine_; }
  Output& output() { return output_; }
  WindowedPlatform* window() { return window_.get(); }  // null in a headless run
  const AppOptions& options() const { return options_; }
  SdlInput* PadFeed();  // the window's input, or the headless stand-in that scripts feed

  // Tests: scenes made in code instead of the assets folder; call before Start.
  void UseSceneSource(SceneSource* source, std::vector<std::string> buildList);

 private:
  struct Installed;
  int OpenWindow();
  void InstallLog();
  void InstallStore();
  void InstallClock();
  void SeedRandom();
  void AddSystems();
  void InstallServices();
  void InstallAdOverlay();
  void ShowDueNotifications();
  void InstallScenes();
  void InstallBindings();
  void InstallSettings();  // the player's settings, applied now and whenever they change
  void AddFrameRateCounter();
  void Shutdown();
  double RunTime() const;  // real seconds since start; the output's and the clock's time

  AppOptions options_;
  Output output_;
  std::unique_ptr<LogSink> logSink_;
  std::unique_ptr<Installed> installed_;
  std::unique_ptr<WindowedPlatform> window_;  // before the engine: goes after it
  std::optional<std::chrono::steady_clock::time_point> realStart_;  // windowed: the real clock
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<SdlInput> headlessPads_;  // SDL events that scripts make up, without a window
  std::unique_ptr<SceneSource> ownSource_;
  SceneSource* testSource_ = nullptr;
  std::vector<std::string> testBuildList_;
  double endTime_ = 0.0;
  bool started_ = false;
};

// `--check`: prints every problem of the asset files, one a line; 1 if there is any.
int RunCheck(const AppOptions& options, std::ostream& out);
// --dump-tree: every scene, prefab and clip as loaded (asset_tree.h); 1 when one fails to load.
int RunDumpTree(const AppOptions& options, std::ostream& out);

// `--notifications`: the pending notifications, one a line, by due time.
int RunListNotifications(const AppOptions& options, std::ostream& out);

// The program.
int RunMain(int argc, char** argv);

}  // namespace sb
