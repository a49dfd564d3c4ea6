/*
 * Checks how command-line arguments turn into an AppOptions and where the data and assets folders
 * are looked for. Parse builds an argv from a list of strings, resets the shared options and
 * streams, and calls ParseCommandLine; the cases then compare the return code, the options and the
 * captured text. A return of -1 goes with accepted settings, 0 with help or version text, and 2
 * with a rejected argument. The folder cases call DefaultDataDir and FindAssetsDir directly, after
 * setting environment variables or building a small tree in the temporary folder.
 */
#include "app/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "app/paths.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

class OptionsTest : public ::testing::Test {
 protected:
  // Lays out what the cases point at: an assets folder with a build.json, a readable script, and a
  // plain file that stands where --data-dir wants a folder.
  OptionsTest() {
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "assets" / "build.json") << "{\"scenes\": []}";
    std::ofstream(dir / "script.txt") << "quit\n";
    std::ofstream(dir / "a-file") << "x";
  }

  // Parses with --assets pointing at a folder of our own unless the case gives one.
  int Parse(std::vector<std::string> args) {
    std::vector<std::string> all = {"shiftbot"};
    bool hasAssets = false;
    for (const auto& a : args) hasAssets |= a == "--assets";
    // Goes in front of the other arguments, so an option tested without its value, such as a lone
    // "--fps", stays last and can't take "--assets" as its value.
    if (!hasAssets) args.insert(args.begin(), {"--assets", (dir / "assets").string()});
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, so all must be complete before this loop and
    // stay unchanged until ParseCommandLine returns.
    std::vector<const char*> argv;
    for (const auto& a : all) argv.push_back(a.c_str());
    // The streams and options are members and outlive one call. Resetting them lets a test parse
    // twice, or loop over cases, without seeing results of the call before.
    out.str("");
    err.str("");
    options = AppOptions{};
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, out, err);
  }

  // Must stay above dir: members are initialised in declaration order, and dir is taken from
  // temp.path().
  testing::TempDir temp{"sb-options"};
  fs::path dir = temp.path();
  AppOptions options;
  std::ostringstream out, err;
};

TEST_F(OptionsTest, Defaults) {
  ASSERT_EQ(Parse({}), -1) << err.str();
  EXPECT_FALSE(options.headless);
  EXPECT_FALSE(options.check);
  EXPECT_TRUE(options.script.empty());
  EXPECT_EQ(options.scene, "MainMenu");
  EXPECT_EQ(options.fps, 60);
  EXPECT_EQ(options.platform, "desktop");
  EXPECT_EQ(options.analyticsStatus, "Available");
  EXPECT_EQ(options.deviceMemoryMb, 0);
  EXPECT_FALSE(options.seed.has_value());
  EXPECT_FALSE(options.now.has_value());
  EXPECT_EQ(options.dataDir, DefaultDataDir());
  EXPECT_EQ(options.assetsDir, dir / "assets");
}

TEST_F(OptionsTest, EverySetting) {
  // The seed is 2^64-1, the largest value that fits. The data folder has not been created at this
  // point, so a path that doesn't exist yet has to be accepted.
  ASSERT_EQ(Parse({"--headless",
                   "--script",
                   (dir / "script.txt").string(),
                   "--check",
                   "--data-dir",
                   (dir / "data").string(),
                   "--scene",
                   "GamePlay",
                   "--seed",
                   "18446744073709551615",
                   "--fps",
                   "30",
                   "--device-memory",
                   "1024",
                   "--platform",
                   "android",
                   "--now",
                   "2026-12-22T09:30:00+01:00",
                   "--analytics-status",
                   "UnavailableMissing"}),
            -1)
      << err.str();
  EXPECT_TRUE(options.headless);
  EXPECT_TRUE(options.check);
  EXPECT_EQ(options.script, (dir / "script.txt").string());
  EXPECT_EQ(options.dataDir, dir / "data");
  EXPECT_EQ(options.scene, "GamePlay");
  EXPECT_EQ(options.seed, UINT64_MAX);
  EXPECT_EQ(options.fps, 30);
  EXPECT_EQ(options.deviceMemoryMb, 1024);
  EXPECT_EQ(options.platform, "android");
  ASSERT_TRUE(options.now.has_value());
  EXPECT_EQ(options.now->utcOffset, std::chrono::hours(1));
  EXPECT_EQ(options.analyticsStatus, "UnavailableMissing");
  // "-" is accepted although no such file was made, while a missing file name is an error in the
  // bad-value cases.
  ASSERT_EQ(Parse({"--script", "-"}), -1);
  EXPECT_EQ(options.script, "-");
}

TEST_F(OptionsTest, BadValuesExitWithStatusTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string file = (dir / "a-file").string();
  // Rows sit close to the limits where there is one: 18446744073709551616 is 2^64, one more than
  // the seed accepted above. February 30 has the right form but is no real day. The message is a
  // piece of the expected error, sometimes just the option's name.
  const Case cases[] = {
      {{"--fps", "0"}, "--fps"},
      {{"--fps", "1001"}, "--fps"},
      {{"--fps", "sixty"}, "--fps"},
      {{"--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 2^64-1"},
      {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not a whole"},
      {{"--seed", "12abc"}, "--seed: '12abc'"},
      {{"--now", "2026-12-22T09:30:00"}, "--now: '2026-12-22T09:30:00': missing UTC offset"},
      {{"--now", "2026-02-30T09:30:00Z"}, "--now: '2026-02-30T09:30:00Z': day 30 doesn't exist"},
      {{"--now", "tomorrow"}, "--now: 'tomorrow': expected YYYY-MM-DDTHH:MM:SS"},
      {{"--platform", "ios"}, "--platform"},
      {{"--device-memory", "0"}, "--device-memory"},
      {{"--scene", "../x"}, "--scene: '../x' is not a scene name"},
      {{"--analytics-status", "not ok"}, "--analytics-status: 'not ok' is not a status name"},
      {{"--script", (dir / "missing.txt").string()}, "--script: can't read"},
      {{"--script", dir.string()}, "--script: can't read"},
      {{"--data-dir", file}, "--data-dir: '" + file + "' exists and is not a directory"},
      {{"--assets", dir.string()}, "--assets: '" + dir.string() + "' holds no build.json"},
      {{"--autoplay"}, "--autoplay"},
      {{"--fps"}, "--fps"},
      {{"--data-dir", ""}, "--data-dir: empty"},
      {{"--now", ""}, "--now: empty"},
      {{"--seed", ""}, "--seed: empty"},
      {{"--assets", ""}, "--assets: empty"},
      {{"--script", ""}, "--script: empty"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(Parse(c.args), 2) << joined;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << joined << "-> " << err.str();
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test.
    EXPECT_EQ(err.str().rfind("shiftbot: ", 0), 0u) << err.str();
    EXPECT_TRUE(out.str().empty()) << joined;
  }
}

TEST_F(OptionsTest, HelpPrintsEveryOptionAndExitsZero) {
  EXPECT_EQ(Parse({"--help"}), 0);
  for (const char* option :
       {"--headless", "--script", "--check", "--data-dir", "--assets", "--scene", "--seed", "--fps",
        "--device-memory", "--platform", "--now", "--analytics-status"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may not survive the
  // setenv that follows. A null value removes the variable. The name is kept as a pointer, so it
  // has to outlive the object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that wasn't set before is removed again, not left behind as an empty one.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDir, FollowsXdgDataHomeThenHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    // The inner block ends this override before the next one is made, so each saves and restores
    // the surrounding value.
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(DefaultDataDir(), fs::path("/srv/data/shiftbot"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/data");  // ignored, as the convention says
    EXPECT_EQ(DefaultDataDir(), fs::path("/home/player/.local/share/shiftbot"));
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(DefaultDataDir(), fs::path("/home/player/.local/share/shiftbot"));
}

TEST_F(OptionsTest, AssetsAreFoundFromTheWorkingDirectoryOrAboveTheProgram) {
  fs::create_directories(dir / "build" / "x" / "src");
  // The program needn't exist. Starting in build/x/src, the search has to climb three folders to
  // reach dir, whose assets folder holds the build.json.
  EXPECT_EQ(FindAssetsDir(dir / "build" / "x" / "src" / "shiftbot", "/"), dir / "assets");
  EXPECT_EQ(FindAssetsDir("/nonexistent/bin/shiftbot", dir), dir / "assets");
  EXPECT_FALSE(FindAssetsDir("/nonexistent/bin/shiftbot", "/nonexistent").has_value());
}

TEST_F(OptionsTest, InstalledAssetsAreFoundFromTheProgramWhereverThePrefixIs) {
  EXPECT_TRUE(InstalledAssetsFromProgram().is_relative()) << InstalledAssetsFromProgram();
  // An unpacked copy: the prefix is anywhere, and it wins over the working directory's assets.
  const fs::path program = dir / "unpacked" / "usr" / "bin" / "shiftbot";
  // Joining works for a moved prefix because the right side is relative; an absolute one would
  // replace the program's folder. lexically_normal folds ".." by text alone, before the folders
  // exist.
  const fs::path installed =
      (program.parent_path() / InstalledAssetsFromProgram()).lexically_normal();
  fs::create_directories(program.parent_path());
  fs::create_directories(installed);
  EXPECT_NE(FindAssetsDir(program, dir), installed);  // no build.json there yet
  std::ofstream(installed / "build.json") << "{}";
  EXPECT_EQ(FindAssetsDir(program, dir), installed);
  // Through a symbolic link to the program, as from a launcher folder.
  fs::create_directories(dir / "links");
  // A link may be made before its target. The program file is written on the next line, so the
  // link resolves by the time it is searched.
  fs::create_symlink(program, dir / "links" / "shiftbot");
  std::ofstream(program) << "";
  // The link has to be followed first: climbing from the links folder itself would reach dir and
  // its own assets instead.
  EXPECT_EQ(FindAssetsDir(dir / "links" / "shiftbot", "/"), installed);
}

TEST_F(OptionsTest, VersionPrintsTheVersionAndExitsZero) {
  EXPECT_EQ(Parse({"--version"}), 0);
  EXPECT_EQ(out.str().rfind("shiftbot ", 0), 0u) << out.str();
  // Longer than the bare name and newline, so some version text must stand between them.
  EXPECT_GT(out.str().size(), std::string("shiftbot \n").size()) << out.str();
}

}  // namespace
}  // namespace sb
