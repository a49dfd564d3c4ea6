/*
 * Stores a baked mesh as a fixed header followed by the data, and reads it back only if both hold
 * up. ReadNavCache checks from cheap to costly: header, version and key, size, length, then the
 * hash over the data. WriteNavCache fills the same header and swaps the finished file in by
 * renaming, so a reader finds the old file or the new one, not a half-written one.
 */
#include "platform/nav/nav_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/nav/nav_geometry.h"

namespace sb {
namespace {

constexpr char kMagic[8] = {'S', 'B', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raise this when Header or the serialized layout changes: older files then read as Stale and are
// baked again.
constexpr uint32_t kVersion = 1;
constexpr uint64_t kMaxDataBytes = 256ull << 20;

// Written as raw memory: 40 bytes with no padding between the fields, in the machine's byte order.
struct Header {
  char magic[8];
  uint32_t version;
  uint32_t headerSize;
  uint64_t key;
  uint64_t dataSize;
  uint64_t dataHash;
};

}  // namespace

std::filesystem::path NavCachePath(const std::filesystem::path& dir, const std::string& scene) {
  std::string safe;
  for (char c : scene) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    safe += ok ? c : '_';
  }
  // Different names can become the same text here, as "a b" and "a_b" do, or share their first 64
  // characters. The hash is taken from the full original name, so it tells them apart.
  if (safe.size() > 64) safe.resize(64);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%08x",
                static_cast<unsigned>(HashBytes(scene.data(), scene.size()) & 0xffffffffu));
  return dir / (safe + suffix + ".navmesh");
}

NavCacheRead ReadNavCache(const std::filesystem::path& file, uint64_t key,
                          std::vector<unsigned char>& data, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return NavCacheRead::Missing;
  Header h;
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
    why = "it is shorter than its header";
    return NavCacheRead::Damaged;
  }
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.headerSize != sizeof h) {
    why = "it is not a navigation mesh cache file";
    return NavCacheRead::Damaged;
  }
  // Another version, or another scene content: a normal rebuild, nothing to warn about.
  if (h.version != kVersion || h.key != key) return NavCacheRead::Stale;
  // Checked before the resize, so a damaged size field can't demand a huge allocation.
  if (h.dataSize == 0 || h.dataSize > kMaxDataBytes) {
    why = "its header gives a data size of " + std::to_string(h.dataSize) + " bytes";
    return NavCacheRead::Damaged;
  }
  data.resize(h.dataSize);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(h.dataSize)) ||
      in.peek() != std::ifstream::traits_type::eof()) {
    why = "its length doesn't match its header";
    data.clear();
    return NavCacheRead::Damaged;
  }
  if (HashBytes(data.data(), data.size()) != h.dataHash) {
    why = "its checksum doesn't match its data";
    data.clear();
    return NavCacheRead::Damaged;
  }
  return NavCacheRead::Hit;
}

bool WriteNavCache(const std::filesystem::path& file, uint64_t key,
                   const std::vector<unsigned char>& data, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    why = "can't create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  Header h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.headerSize = sizeof h;
  h.key = key;
  h.dataSize = data.size();
  h.dataHash = HashBytes(data.data(), data.size());
  std::filesystem::path temp = file;
  // The process id keeps two running copies from writing to the same temporary file. It sits
  // beside the target because a rename can't cross file systems.
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // A failed write leaves the stream in error, so this one test covers both writes and the
    // flush. The block closes the file before the rename.
    if (!out.flush()) {
      why = "can't write " + temp.string();
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    why = "can't replace " + file.string() + ": " + ec.message();
    // The message was taken above because this call overwrites ec.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace sb
