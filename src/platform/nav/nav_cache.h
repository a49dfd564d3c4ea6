#pragma once
// Internal: baked meshes kept on disk between runs, one file per scene. A file is used only when
// its header has our magic and version, the key of the geometry and settings it was baked from
// (a changed scene is a different key) and a checksum that matches its data; anything else is
// stale or damaged, and the caller bakes again and overwrites it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sb {

enum class NavCacheRead { Hit, Missing, Stale, Damaged };

// "GamePlay" -> DIR/GamePlay-1a2b3c4d.navmesh (the name made file-safe, plus a hash of it).
std::filesystem::path NavCachePath(const std::filesystem::path& dir, const std::string& scene);

// Damaged comes with the reason.
NavCacheRead ReadNavCache(const std::filesystem::path& file, uint64_t key,
                          std::vector<unsigned char>& data, std::string& why);
// Written to a temporary file and renamed over the old one; false with the reason.
bool WriteNavCache(const std::filesystem::path& file, uint64_t key,
                   const std::vector<unsigned char>& data, std::string& why);

}  // namespace sb
