#pragma once
// Where the game keeps its saved state and finds its designer data.

#include <filesystem>
#include <optional>
#include <string>

namespace sb {

// $XDG_DATA_HOME/shiftbot when it is set to an absolute path, else ~/.local/share/shiftbot.
// Empty when there is no home directory either.
std::filesystem::path DefaultDataDir();

// The folder holding build.json, first of: where the installed layout puts it next to the
// executable (InstalledAssetsFromProgram(), so an installed and an unpacked copy both work),
// an assets/ folder beside the executable or above it (a build tree inside the repository),
// then assets/ under the working directory.
std::optional<std::filesystem::path> FindAssetsDir(const std::filesystem::path& executable,
                                                   const std::filesystem::path& workingDir);
// The installed assets relative to the installed program's folder: "../share/shiftbot".
std::filesystem::path InstalledAssetsFromProgram();
bool IsAssetsDir(const std::filesystem::path& dir);  // holds build.json

// The running program's path (from /proc), or argv0 when that fails.
std::filesystem::path ExecutablePath(const char* argv0);

}  // namespace sb
