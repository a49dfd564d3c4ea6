#pragma once
// Where the game keeps its saved state and finds its designer data.

#include <filesystem>
#include <optional>
#include <string>

namespace sb {

// $XDG_DATA_HOME/shiftbot when it is set to an absolute path, else ~/.local/share/shiftbot.
// Empty when there is no home directory either.
std::filesystem::path DefaultDataDir();

// The assets/ folder holding build.json: under the working directory, else in the folder of
// the executable or one of the folders above it (a build tree inside the repository).
std::optional<std::filesystem::path> FindAssetsDir(const std::filesystem::path& executable,
                                                   const std::filesystem::path& workingDir);
bool IsAssetsDir(const std::filesystem::path& dir);  // holds build.json

// The running program's path (from /proc), or argv0 when that fails.
std::filesystem::path ExecutablePath(const char* argv0);

}  // namespace sb
