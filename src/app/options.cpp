/*
 * Turns the command line into an AppOptions, or into an exit status with a message.
 * ParseCommandLine declares the options to CLI11, which writes simple values straight into the
 * struct and leaves those that need converting in local strings. Validate converts and checks
 * these, then come the rules between options, and the default folders are filled in last. A single
 * problem string runs through the checks: each later one is skipped once it is set, so the user
 * sees the first mistake.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <limits>
#include <system_error>

#include "app/paths.h"
#include "platform/data/scene_loader.h"
#include "platform/services/analytics.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// Checks what CLI11 can't; the message for the first bad value, or empty.
std::string Validate(AppOptions& o, const std::string& seed, const std::string& now,
                     const std::string& dataDir, const std::string& assets) {
  // An empty string means the option wasn't given; the caller has already refused one that was
  // given empty.
  if (!seed.empty()) {
    o.seed = ParseSeed(seed);
    if (!o.seed) return "--seed: '" + seed + "' is not a whole number from 0 to 2^64-1";
  }
  if (!now.empty()) {
    std::string error;
    o.now = ParseIsoDateTime(now, error);
    if (!o.now) return "--now: '" + now + "': " + error;
  }
  // Checked without asking whether the option was given, so the default scene name passes through
  // here too.
  if (!IsValidSceneName(o.scene))
    return "--scene: '" + o.scene + "' is not a scene name (letters, digits, _ and -)";
  if (!Analytics::IsValidStatusName(o.analyticsStatus))
    return "--analytics-status: '" + o.analyticsStatus +
           "' is not a status name (1 to 64 of letters, digits, _ . -)";
  std::error_code ec;
  // "-" stands for standard input, so there is no file to open.
  if (!o.script.empty() && o.script != "-") {
    std::ifstream file(o.script);
    // Opening a directory for reading can succeed on Linux, so the stream's state alone wouldn't
    // tell it from a file.
    if (!file || fs::is_directory(o.script, ec)) return "--script: can't read '" + o.script + "'";
  }
  if (!dataDir.empty()) {
    o.dataDir = dataDir;
    // A folder that doesn't exist yet is accepted; just an existing path of another kind is
    // refused.
    if (fs::exists(o.dataDir, ec) && !fs::is_directory(o.dataDir, ec))
      return "--data-dir: '" + dataDir + "' exists and is not a directory";
  }
  if (!assets.empty()) {
    o.assetsDir = assets;
    if (!IsAssetsDir(o.assetsDir)) return "--assets: '" + assets + "' holds no build.json";
  }
  return {};
}

}  // namespace

// Takes plain decimal digits and nothing else, so "-1", "+5" and " 7" all give no value.
std::optional<uint64_t> ParseSeed(const std::string& text) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits. A longer text is refused even
  // when the extra digits are leading zeros.
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently. With value at
    // 1844674407370955161 a last digit 5 gives a limit of 1844674407370955161 and passes; a 6
    // lowers the limit to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// CLI11 writes into o while it parses, so o may be partly filled when the result isn't -1.
int ParseCommandLine(int argc, const char* const* argv, AppOptions& o, std::ostream& out,
                     std::ostream& err) {
  CLI::App cli{"Shiftbot: a robot that turns into a car, a jet and an animal.", "shiftbot"};
  // Kept as text so that Validate can quote what was typed in its message, and so that a value
  // given empty can be told apart.
  std::string seed, now, dataDir, assets;
  cli.set_version_flag("--version", "shiftbot " SB_VERSION, "Print the version, then exit");
  cli.add_flag("--headless", o.headless, "Run without a window, on a virtual clock");
  cli.add_option("--script", o.script, "Automation script to run ('-' for standard input)")
      ->type_name("FILE");
  cli.add_flag("--check", o.check, "Validate every scene, prefab and clip file, then exit");
  cli.add_flag("--bake-navmesh", o.bakeNavMesh,
               "Bake every scene's navigation mesh into the assets folder, then exit");
  cli.add_flag("--format", o.format,
               "Rewrite the FILEs (scenes, prefabs, clips) in canonical form; with --check, "
               "only list those that aren't, then exit");
  // A positional option: it collects bare words even without --format, which is why that
  // combination is refused further down.
  cli.add_option("files", o.files, "With --format: the files")->type_name("FILE...");
  cli.add_flag("--describe", o.describe,
               "Print every component a file may use, with its fields and handlers, then exit");
  cli.add_flag("--schema", o.schema, "Print the JSON Schema of scene and prefab files, then exit");
  cli.add_flag("--dump-tree", o.dumpTree,
               "Print every scene, prefab and clip of the assets as loaded, then exit");
  cli.add_flag("--notifications", o.notifications,
               "List the pending notifications with their due local time, then exit");
  cli.add_option("--data-dir", dataDir,
                 "Saved state (default $XDG_DATA_HOME/shiftbot or ~/.local/share/shiftbot)")
      ->type_name("DIR");
  cli.add_option("--assets", assets, "The game's assets folder (default: found near the program)")
      ->type_name("DIR");
  cli.add_option("--scene", o.scene, "Start scene")->type_name("NAME")->capture_default_str();
  cli.add_option("--seed", seed, "Seed of the game's randomness (default: a fresh one)")
      ->type_name("N");
  // The empty description keeps CLI11 from adding the validator's own range text to the help line.
  cli.add_option("--fps", o.fps, "Headless frame rate")
      ->type_name("N")
      ->check(CLI::Range(1, 1000).description(""))
      ->capture_default_str();
  // The lower bound of 1 keeps out 0, which AppOptions uses to mean this machine's memory.
  cli.add_option("--device-memory", o.deviceMemoryMb, "Device memory (default: this machine's)")
      ->type_name("MB")
      ->check(CLI::Range(1, 1 << 24).description(""));
  cli.add_option("--platform", o.platform, "Platform behaviours (android: the back key)")
      ->type_name("desktop|android")
      ->check(CLI::IsMember({"desktop", "android"}).description(""))
      ->capture_default_str();
  cli.add_option("--now", now, "Wall clock at start, e.g. 2026-12-22T09:30:00+01:00")
      ->type_name("ISO-8601");
  cli.add_option("--analytics-status", o.analyticsStatus, "Outcome of the analytics check")
      ->type_name("NAME")
      ->capture_default_str();
  cli.add_flag("--autoplay", o.autoplay,
               "With --headless: a bot plays through the menus and levels (see below)");
  // The option is kept to ask later whether it was given: o.runs is 1 both by default and after
  // "--runs 1".
  auto* runs = cli.add_option("--runs", o.runs, "Runs of --autoplay")
                   ->type_name("N")
                   ->check(CLI::Range(1, 100000).description(""))
                   ->capture_default_str();
  std::string autoplayInput = "pointer";
  // Read as a name into a local, since AppOptions holds the enum; it is converted after parsing.
  auto* hands = cli.add_option("--autoplay-input", autoplayInput,
                               "How the bot plays: pointer, keys (keyboard only) or gamepad")
                    ->check(CLI::IsMember({"pointer", "keys", "gamepad"}).description(""))
                    ->capture_default_str();
  cli.footer(
      "--autoplay starts from the start scene (after the --script, if one is given). Run r\n"
      "plays shooting level r for r < 11, then ten transport runs, then the free mode, and so\n"
      "on, cycling; a level still locked is replaced by the highest open one, and after a\n"
      "completed level the end window's Next leads on within a mode. Each run\n"
      "prints 'autoplay MODE LEVEL complete|fail kills=K coins=C real=S game=S' and gives up\n"
      "(a fail) after 600 s of game time in its level. Exit status 0 when\n"
      "every run completed, 1 otherwise.");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help and --version by throwing, with exit code 0; those print their
    // text through cli.exit. Real errors get the program's own wording and status 2 in place of
    // CLI11's codes.
    if (e.get_exit_code() == 0) return cli.exit(e, out, err);
    err << "shiftbot: " << e.what() << "\nRun with --help for more information.\n";
    return 2;
  }
  std::string problem;
  // Given but empty is a mistake (an unset variable in a shell line), not "use the default":
  // an empty --data-dir would write into the player's own saved state.
  for (const char* name : {"--seed", "--now", "--data-dir", "--assets", "--script"}) {
    // The first empty option in the order of this list is reported, whatever the order on the
    // command line.
    const CLI::Option* option = cli.get_option(name);
    if (problem.empty() && option->count() > 0 && option->as<std::string>().empty())
      problem = std::string(name) + ": empty";
  }
  // Has to come after the loop above, because Validate takes an empty string for an option that
  // wasn't given.
  if (problem.empty()) problem = Validate(o, seed, now, dataDir, assets);
  if (problem.empty() && o.autoplay && !o.headless)
    problem = "--autoplay: the bot plays on the headless clock; add --headless";
  if (problem.empty() && o.format && o.files.empty())
    problem = "--format: name the files to format (shiftbot --format assets/scenes/*.json)";
  if (problem.empty() && !o.files.empty() && !o.format)
    problem = "'" + o.files.front() + "': files on the command line go with --format";
  // Runs even when a problem is already set. The dereference relies on IsMember having let through
  // just the three listed names, so a name added there must also be known to
  // AutoplayInputFromName.
  o.autoplayInput = *AutoplayInputFromName(autoplayInput);
  if (problem.empty() && hands->count() > 0 && !o.autoplay)
    problem = "--autoplay-input: says how --autoplay plays, which is not given";
  if (problem.empty() && runs->count() > 0 && !o.autoplay)
    problem = "--runs: counts the runs of --autoplay, which is not given";
  if (!problem.empty()) {
    err << "shiftbot: " << problem << "\n";
    return 2;
  }
  // Tried in turn: the folder given, the user's data folder, and with no home directory to be
  // found, .shiftbot under the working directory.
  if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
  if (o.dataDir.empty()) o.dataDir = fs::current_path() / ".shiftbot";
  // Formatting and describing need no assets folder.
  if (o.assetsDir.empty() && !o.format && !o.describe && !o.schema) {
    std::error_code ec;
    // argv[0] serves if the program's path can't be read from the system. If the working directory
    // can't be read, the path is empty and FindAssetsDir skips it.
    const auto found =
        FindAssetsDir(ExecutablePath(argc > 0 ? argv[0] : nullptr), fs::current_path(ec));
    if (!found) {
      err << "shiftbot: can't find the game's assets folder (assets/build.json) near the "
             "working directory or the program; pass --assets DIR\n";
      // Status 1, not 2: the command line was fine, but the folder isn't there.
      return 1;
    }
    o.assetsDir = *found;
  }
  return -1;
}

}  // namespace sb
