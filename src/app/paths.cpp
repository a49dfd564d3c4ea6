/*
 * Finds the saved-state and assets folders from the environment, the user database and the
 * program's location; it creates nothing. ExecutablePath supplies the starting point that
 * FindAssetsDir searches from.
 */
#include "app/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace sb {

namespace fs = std::filesystem;

fs::path DefaultDataDir() {
  // Relative values of XDG_DATA_HOME are to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "shiftbot";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    // With HOME unset or relative, the user database is asked instead, and its entry too must be
    // absolute.
    const passwd* entry = getpwuid(getuid());
    home = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : nullptr;
  }
  if (!home) return {};
  return fs::path(home) / ".local" / "share" / "shiftbot";
}

bool IsAssetsDir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "build.json", ec);
}

fs::path InstalledAssetsFromProgram() {
  return SB_INSTALLED_ASSETS;
}

std::optional<fs::path> FindAssetsDir(const fs::path& executable, const fs::path& workingDir) {
  std::error_code ec;
  // Resolves symbolic links, so a link to the program leads to the folder of the real file.
  fs::path dir = fs::weakly_canonical(executable, ec).parent_path();
  if (!dir.empty()) {
    const fs::path installed = (dir / InstalledAssetsFromProgram()).lexically_normal();
    if (IsAssetsDir(installed)) return installed;
  }
  // Tries the program's folder and up to five above it: for /repo/build/bin that includes
  // /repo/assets on the third turn.
  for (int up = 0; up < 6 && !dir.empty(); ++up) {
    if (IsAssetsDir(dir / "assets")) return dir / "assets";
    // The root is its own parent, so going on would test it again.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  if (!workingDir.empty() && IsAssetsDir(workingDir / "assets")) return workingDir / "assets";
  return std::nullopt;
}

fs::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self;
  return argv0 ? fs::path(argv0) : fs::path();
}

}  // namespace sb
