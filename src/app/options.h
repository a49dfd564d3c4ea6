#pragma once
// The command line:
//   --headless              no window, virtual clock           --script FILE|-   the script to run
//   --check                 validate every asset file, exit    --data-dir DIR    saved state
//   --assets DIR            the designer data (assets/)        --scene NAME      start scene
//   --seed N                game randomness                    --fps N           headless frame
//   rate
//   --device-memory MB      --platform desktop|android         --now ISO-8601 with offset
//   --analytics-status NAME  --notifications (list pending, exit)     --help
//   --autoplay              with --headless: the bot plays (autoplay.h), after the script if any
//   --runs N                the bot's runs (default 1)
//   --autoplay-input pointer|keys|gamepad   the bot's hands (autoplay_controls.h)        --version
//   --bake-navmesh          bake the scenes' navigation meshes into assets/navmesh, exit
//   --format FILE...        rewrite designer files in canonical form; with --check, only report
//                           the files that aren't (canonical_json.h)
//   --describe              every registered component: fields, defaults, meanings, handlers
//   --schema                the JSON Schema of scene and prefab files, from the registry
//   --dump-tree             every scene, prefab and clip as loaded, one line a value
//                           (asset_tree.h), to compare two versions of assets/

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/autoplay_controls.h"
#include "platform/clock/clock.h"

namespace sb {

struct AppOptions {
  bool headless = false;
  std::string script;  // empty: none; "-": standard input
  bool check = false;
  bool bakeNavMesh = false;    // bake every scene's navigation mesh into assets/navmesh, exit
  bool notifications = false;  // list the pending notifications and exit
  bool format = false;         // with files: rewrite them canonically (or, with check, report)
  std::vector<std::string> files;
  bool describe = false;
  bool schema = false;
  bool dumpTree = false;
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  std::string scene = "MainMenu";
  std::optional<uint64_t> seed;  // none: a fresh one each run
  int fps = 60;
  int deviceMemoryMb = 0;  // 0: the machine's
  std::string platform = "desktop";
  std::optional<WallClockStart> now;  // none: the machine's clock
  std::string analyticsStatus = "Available";
  bool autoplay = false;
  int runs = 1;
  // The program that opens links in the window (not on the command line: tests put a recorder
  // here, so no browser starts).
  std::string urlProgram = "xdg-open";
  AutoplayInput autoplayInput = AutoplayInput::Pointer;
};

// Fills options; returns -1 to go on, else the exit status with its message already printed:
// 0 after --help or --version, 2 for a bad option or value, 1 when no assets folder can be found.
int ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::ostream& out,
                     std::ostream& err);

std::optional<uint64_t> ParseSeed(const std::string& text);

}  // namespace sb
